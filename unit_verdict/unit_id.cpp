#include "unit_id.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace unit_verdict {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// One code point from `text` at `at`, which moves past it; kInvalid for a
// byte that does not start a well-formed sequence (overlong forms, surrogates
// and values above U+10FFFF included), which is skipped alone.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int length = 0;
    char32_t value = 0, minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++at;
        return kInvalid;
    }
    // Checked before the loop below, which would otherwise read past the end of a sequence cut
    // short.
    if (at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return kInvalid;
    }
    for (int i = 1; i < length; ++i) {
        const uint8_t next = byte(at + static_cast<std::size_t>(i));
        // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3
        // 41 gives kInvalid, then 'A'.
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kInvalid;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return kInvalid;
    }
    at += static_cast<std::size_t>(length);
    return value;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsSpace(char32_t c) {
    return c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::string CleanUnitId(std::string_view typed) {
    std::vector<char32_t> kept;
    for (std::size_t at = 0; at < typed.size();) {
        const char32_t c = NextCodePoint(typed, at);
        if (c == kInvalid || IsControl(c)) continue;
        if (kept.empty() && IsSpace(c)) continue;  // leading white space
        kept.push_back(c);
    }
    while (!kept.empty() && IsSpace(kept.back())) kept.pop_back();
    // Counts code points, not bytes, so the cut can't split a UTF-8 sequence; the result may take
    // up to 256 bytes.
    if (kept.size() > kMaxUnitIdChars) kept.resize(kMaxUnitIdChars);
    while (!kept.empty() && IsSpace(kept.back())) kept.pop_back();  // a cut may end in a space
    std::string id;
    for (char32_t c : kept) AppendUtf8(id, c);
    return id;
}

void UnitIdFlow::BoxChanged(std::string_view typed, bool unitTested, int64_t ticks) {
    // The pace. A change types when it adds characters, or leaves one where
    // there were more (a scan's first character replaces the box's selected
    // text); a deletion ends a scan. Each change a scanner makes is one
    // character; a paste adds many at once.
    const std::size_t chars = CodePointCount(typed);
    const bool typedSome = chars > boxChars_ || (chars == 1 && boxChars_ > 1);
    const bool quick = scanChars_ > 0 && ticks - lastChangeTicks_ <= kScanGapMs * ticksPerMs_;
    if (!quick) scanChars_ = 0;
    scanChars_ = typedSome ? scanChars_ + static_cast<int>(std::max<std::size_t>(1, chars > boxChars_ ? chars - boxChars_ : 1)) : 0;
    lastChangeTicks_ = ticks;
    boxChars_ = chars;

    box_ = CleanUnitId(typed);
    boxIsUnits_ = !Frozen(unitTested);
    if (!boxIsUnits_) {
        frozen_ = true;  // tested with its ID: the box is the next unit's from now on
        return;
    }
    if (unitTested) late_ = true;
    unit_ = asEntered_ = box_;
}

void UnitIdFlow::Complete() {
    if (unit_.empty() || !late_) return;
    frozen_ = true;
    late_ = false;
}

bool UnitIdFlow::Poll(int64_t ticks) {
    if (!boxIsUnits_ || !late_ || scanChars_ < kScanMinChars) return false;
    if (ticks - lastChangeTicks_ < kScanPauseMs * ticksPerMs_) return false;
    scanChars_ = 0;
    Complete();
    return frozen_;
}

void UnitIdFlow::Correct(std::string_view typed) {
    const std::string id = CleanUnitId(typed);
    if (id.empty()) return;
    unit_ = id;
    frozen_ = true;
    late_ = false;
}

std::string UnitIdFlow::EndUnit() {
    ended_ = unit_;
    endedAsEntered_ = asEntered_;
    unit_ = asEntered_ = box_;
    late_ = frozen_ = false;
    boxIsUnits_ = true;
    scanChars_ = 0;
    return ended_;
}

}  // namespace unit_verdict
