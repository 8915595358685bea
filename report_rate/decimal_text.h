// Plain decimal numbers as a person types them or a log writes them: the
// CSV log's time column, the range boxes and the pass distance read them
// through this one parser. Portable.
#pragma once

#include <cstdint>
#include <string_view>

namespace mouse_tester {

// value = digits / 10^decimals, exactly as written.
struct DecimalText {
    int64_t digits = 0;
    int decimals = 0;
    double value() const;
    // The value in units of 10^-decimals (4: ten-thousandths), rounded half up.
    int64_t Scaled(int decimals) const;
};

// Digits with at most one decimal point or decimal comma (a decimal-comma
// locale types "3,5"), at least one digit: no sign, exponent, space, "inf"
// or "nan". Up to 18 significant digits are kept; decimals beyond them are
// dropped. False for anything else.
bool ParseDecimal(std::string_view text, DecimalText& out);

}  // namespace mouse_tester
