/*
 * Turns decimal text into a whole number and a count of decimals, so that no binary rounding
 * enters before value() or Scaled() converts it.
 */
#include "decimal_text.h"

namespace mouse_tester {

namespace {

constexpr int kMaxDigits = 18;  // an int64_t holds them all

int64_t PowerOfTen(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

}  // namespace

double DecimalText::value() const { return static_cast<double>(digits) / static_cast<double>(PowerOfTen(decimals)); }

int64_t DecimalText::Scaled(int to) const {
    if (to >= decimals) return digits * PowerOfTen(to - decimals);
    // Adding half the divisor before the division rounds half up: 3.14159 is held as 314159 with 5
    // decimals, so Scaled(4) gives (314159 + 5) / 10 = 31416.
    const int64_t divisor = PowerOfTen(decimals - to);
    return (digits + divisor / 2) / divisor;
}

bool ParseDecimal(std::string_view text, DecimalText& out) {
    DecimalText parsed;
    bool digit = false, point = false;
    int kept = 0;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (point) return false;
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
            if (parsed.digits == 0 && c == '0' && !point) continue;  // leading zeros carry nothing
            if (kept == kMaxDigits) {
                if (!point) return false;  // a whole part too long to hold
                continue;                  // decimals beyond what is kept
            }
            // Zeros after the point do count: 0.05 ends as digits 5 with decimals 2.
            parsed.digits = parsed.digits * 10 + (c - '0');
            ++kept;
            if (point) ++parsed.decimals;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    // Written only on success, so a refused text leaves the caller's value as it was.
    out = parsed;
    return true;
}

}  // namespace mouse_tester
