// Dialog initialisation data: a resource of type 240 named like its dialog
// template, holding the initial items of the template's list and combo boxes.
// Neither the resource compiler nor the dialog manager applies it; the
// framework reads it at dialog initialisation. Portable, so it can be tested
// without Windows.
//
// Layout, little-endian, repeated until a control id of 0:
//   uint16 controlId, uint16 message, uint32 length, length bytes of data
// The message is the 16-bit era's add-string code (0x0403 for a combo box,
// 0x0401 for a list box); the data is the item's text, NUL-terminated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dialogkit {

inline constexpr uint16_t kResourceTypeDialogInit = 240;
inline constexpr uint16_t kInitComboAddString = 0x0403;
inline constexpr uint16_t kInitListAddString = 0x0401;

struct DialogInitEntry {
    uint16_t controlId;
    uint16_t message;
    std::string text;  // the data up to its first NUL
};

// Parses the entries up to the terminating control id 0 or the end of the
// data. An entry whose length runs past the end stops the parse; the entries
// before it are kept.
inline std::vector<DialogInitEntry> ParseDialogInitData(const void* data, size_t size) {
    std::vector<DialogInitEntry> entries;
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto u16 = [bytes](size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
    size_t at = 0;
    while (bytes != nullptr && at + 2 <= size) {
        const uint16_t controlId = u16(at);
        if (controlId == 0) break;
        if (at + 8 > size) break;
        const uint16_t message = u16(at + 2);
        const uint32_t length = static_cast<uint32_t>(u16(at + 4)) | (static_cast<uint32_t>(u16(at + 6)) << 16);
        at += 8;
        if (length > size - at) break;
        const char* text = reinterpret_cast<const char*>(bytes + at);
        size_t textLength = 0;
        while (textLength < length && text[textLength] != '\0') ++textLength;
        entries.push_back({controlId, message, std::string(text, textLength)});
        at += length;
    }
    return entries;
}

}  // namespace dialogkit
