#include "key_log.h"

#include <cstdint>
#include <cstdlib>

namespace keyboard_tester {

namespace {

// One unsigned decimal field; false when it is empty, not a number or too large.
bool ParseField(const std::string& s, uint64_t limit, uint64_t& value) {
    if (s.empty() || s.size() > 19) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value <= limit;
}

}  // namespace

std::string TimingLogText(const KeyGaps& gaps) {
    std::string out = std::string(kTimingLogHeader) + "\r\n";
    const int count = gaps.stampCount();
    if (count == 0) return out;
    const int64_t first = gaps.Stamp(0).ticks;
    const int64_t frequency = gaps.frequency();
    int key = 1;
    for (int i = 0; i < count; ++i) {
        const PressStamp s = gaps.Stamp(i);
        // The key column says only "the key pressed before" or "another".
        if (i > 0 && (s.flags & kPressSameKey) == 0) key = 3 - key;
        // Rounded to the nearest microsecond; 128-bit free: a session of
        // days at 10 MHz stays far inside 63 bits once multiplied by 10^6
        // only after the division's whole part is taken.
        const int64_t ticks = s.ticks - first;
        const int64_t us = ticks / frequency * 1000000 + (ticks % frequency * 1000000 + frequency / 2) / frequency;
        out += std::to_string(us) + "," + std::to_string(key) + "," + std::to_string(s.held) + "\r\n";
    }
    return out;
}

bool LoadTimingLog(const std::string& text, KeyGaps& gaps, std::string* error) {
    gaps.Reset();
    auto fail = [&](size_t line, const std::string& what) {
        gaps.Reset();
        if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    const int64_t frequency = gaps.frequency();
    size_t at = 0, line = 0;
    uint64_t lastUs = 0;
    bool header = false;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(at, end - at);
        at = end + 1;
        ++line;
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (line == 1 && row.size() >= 3 && row.compare(0, 3, "\xEF\xBB\xBF") == 0) row.erase(0, 3);
        if (!header) {
            if (row != kTimingLogHeader) return fail(line, std::string("not \"") + kTimingLogHeader + "\"");
            header = true;
            continue;
        }
        if (row.empty()) continue;
        const size_t c1 = row.find(','), c2 = c1 == std::string::npos ? c1 : row.find(',', c1 + 1);
        if (c2 == std::string::npos || row.find(',', c2 + 1) != std::string::npos) {
            return fail(line, "not three fields");
        }
        uint64_t us = 0, key = 0, held = 0;
        // Up to about 11 days of microseconds, keys 1 to 65535, up to 255 others held.
        if (!ParseField(row.substr(0, c1), uint64_t{1} << 40, us)) return fail(line, "press_us is no time");
        if (!ParseField(row.substr(c1 + 1, c2 - c1 - 1), 65535, key) || key == 0) return fail(line, "key is no key");
        if (!ParseField(row.substr(c2 + 1), 255, held)) return fail(line, "held is no count");
        if (us < lastUs) return fail(line, "press_us goes back in time");
        lastUs = us;
        const auto ticks = static_cast<int64_t>(us / 1000000) * frequency +
                           static_cast<int64_t>(us % 1000000) * frequency / 1000000;
        gaps.OnPress(static_cast<int>(key), ticks, 0, static_cast<int>(held));
    }
    if (!header) return fail(1, "empty");
    return true;
}

}  // namespace keyboard_tester
