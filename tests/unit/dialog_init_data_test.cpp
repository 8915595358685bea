// The dialog initialisation data parser of the dialog framework.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../dialogkit/dialog_init_data.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds initialisation data byte by byte and checks what ParseDialogInitData makes of it.
// PutEntry writes one little-endian entry of id, message, length and text, and ComboItems chains
// such entries and closes them with a terminator. The length is passed apart from the text so that
// a test can state a false one.
void PutEntry(Bytes& out, uint16_t id, uint16_t message, const std::string& data, uint32_t length) {
    out.push_back(id & 0xFF);
    out.push_back(id >> 8);
    out.push_back(message & 0xFF);
    out.push_back(message >> 8);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(length >> shift));
    out.insert(out.end(), data.begin(), data.end());
}

Bytes ComboItems(const std::vector<std::string>& items) {
    Bytes out;
    for (const std::string& item : items) {
        // The stored length counts the closing NUL, so "US" has length 3 and its entry takes 8 + 3
        // = 11 bytes.
        PutEntry(out, 1005, dialogkit::kInitComboAddString, item + '\0', static_cast<uint32_t>(item.size() + 1));
    }
    // Two zero bytes, read where the next control id would stand, end the list.
    out.push_back(0);
    out.push_back(0);
    return out;
}

TEST(DialogInitData, ReadsItemsInOrderUpToTheTerminator) {
    Bytes data = ComboItems({"US", "UK", "KR", "JP"});
    // These bytes would start another entry for control 1005 (0x03ED), so a parser that ran on
    // past the terminator would be noticed.
    data.insert(data.end(), {0xED, 0x03, 0x03, 0x04});  // bytes after the terminator are not entries
    const auto entries = dialogkit::ParseDialogInitData(data.data(), data.size());
    ASSERT_EQ(entries.size(), 4u);
    const char* expected[] = {"US", "UK", "KR", "JP"};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].controlId, 1005);
        EXPECT_EQ(entries[i].message, dialogkit::kInitComboAddString);
        EXPECT_EQ(entries[i].text, expected[i]);
    }
}

TEST(DialogInitData, DamagedDataKeepsTheWholeEntriesBeforeTheDamage) {
    struct Case {
        const char* name;
        Bytes data;
        size_t entries;
    };
    Bytes overlong;
    // The explicit size keeps the NUL, which a plain literal would lose.
    PutEntry(overlong, 1019, dialogkit::kInitComboAddString, std::string("1\0", 2), 2);
    PutEntry(overlong, 1019, dialogkit::kInitComboAddString, "2", 4000);  // length past the end
    Bytes truncatedHeader = ComboItems({"1"});
    // Removes the terminator and adds 3 bytes, fewer than the 8 an entry header needs.
    truncatedHeader.resize(truncatedHeader.size() - 2);
    truncatedHeader.insert(truncatedHeader.end(), {0xFB, 0x03, 0x03});
    Bytes noTerminator = ComboItems({"1", "2"});
    noTerminator.resize(noTerminator.size() - 2);
    Bytes unterminatedText;
    PutEntry(unterminatedText, 1019, dialogkit::kInitComboAddString, "AB", 2);

    const Case cases[] = {
        {"empty", {}, 0},
        {"only a terminator", {0, 0}, 0},
        {"length past the end", overlong, 1},
        {"header cut short", truncatedHeader, 1},
        {"end without terminator", noTerminator, 2},
        {"text without NUL", unterminatedText, 1},
    };
    for (const Case& c : cases) {
        const auto entries = dialogkit::ParseDialogInitData(c.data.data(), c.data.size());
        EXPECT_EQ(entries.size(), c.entries) << c.name;
    }
    EXPECT_EQ(dialogkit::ParseDialogInitData(unterminatedText.data(), unterminatedText.size())[0].text, "AB");
    // A null pointer gives no entries even when the size claims 10 bytes.
    EXPECT_TRUE(dialogkit::ParseDialogInitData(nullptr, 10).empty());
}

}  // namespace
