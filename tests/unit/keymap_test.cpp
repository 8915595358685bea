// The key table and the four layouts' geometry.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "key_table.h"
#include "keyboard_layout.h"
#include "sheet_geometry.h"

namespace {

using keymap::KeyRecord;
using keymap::KeyTable;
using keymap::kKeyCount;

using Table = std::array<KeyRecord, kKeyCount>;

// Copies the whole global table by bytes, so a test can change layouts and still compare with the
// earlier state. This needs KeyTable to stay an array of kKeyCount trivially copyable records; for
// a pointer, sizeof would give only the pointer's size.
Table Snapshot() {
    Table t;
    std::memcpy(t.data(), KeyTable, sizeof KeyTable);
    return t;
}

// Compares field by field. A field added to KeyRecord has to be added here as well, or the
// snapshot comparisons below would miss changes to it.
bool SameRecord(const KeyRecord& a, const KeyRecord& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.vk == b.vk && a.scan == b.scan && a.altScan == b.altScan && a.tested == b.tested &&
           a.soundId == b.soundId;
}

// Index of the first record that differs, or -1.
int FirstDifference(const Table& a, const Table& b) {
    for (int i = 0; i < kKeyCount; ++i) {
        if (!SameRecord(a[i], b[i])) return i;
    }
    return -1;
}

// A hidden key keeps its left and top and loses only its size, so the size alone tells whether it
// is shown.
bool Shown(const KeyRecord& r) {
    return r.width != 0 && r.height != 0;
}

// The table as window initialisation leaves it.
class KeyTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // InitKeyTable does not touch the tested flags, so without this clearing a flag set by one
        // test would still be set in the next.
        std::memset(KeyTable, 0, sizeof KeyTable);
        keymap::InitKeyTable(7);
        // Has to follow InitKeyTable, which fills in the rectangles that this call empties.
        keymap::HideKeysAbsentFromUs();
    }
};

TEST(KeyTableGenerator, FirstDrawsOfKnownSeeds) {
    struct Case {
        uint32_t seed;
        int esc, f1, f2;
    };
    const Case cases[] = {{0, 175, 191, 205}, {1, 178, 208, 193}};
    for (const Case& c : cases) {
        keymap::InitKeyTable(c.seed);
        EXPECT_EQ(KeyTable[0].soundId, c.esc) << "seed " << c.seed;
        EXPECT_EQ(KeyTable[1].soundId, c.f1) << "seed " << c.seed;
        EXPECT_EQ(KeyTable[2].soundId, c.f2) << "seed " << c.seed;
    }
}

TEST(KeyTableGenerator, SoundsLieInTheShippedRangeAndRepeatForTheSameSeed) {
    for (uint32_t seed : {0u, 1u, 1765800000u, 0xFFFFFFFFu}) {
        keymap::InitKeyTable(seed);
        const Table first = Snapshot();
        // Collects the distinct ids. Even draws would leave about 62 different ones, so the bound
        // of 40 below has ample room.
        std::set<int> ids;
        for (const KeyRecord& r : first) {
            EXPECT_GE(r.soundId, 137) << "seed " << seed;
            EXPECT_LE(r.soundId, 209) << "seed " << seed;
            ids.insert(r.soundId);
        }
        // 135 draws over 73 sounds: keys share, but the draws are not stuck.
        EXPECT_GT(ids.size(), 40u) << "seed " << seed;
        keymap::InitKeyTable(seed);
        EXPECT_EQ(FirstDifference(first, Snapshot()), -1) << "seed " << seed;
    }
}

TEST_F(KeyTableTest, InitLeavesTestedFlagsAlone) {
    KeyTable[42].tested = 1;
    keymap::InitKeyTable(3);
    EXPECT_EQ(KeyTable[42].tested, 1);
}

TEST_F(KeyTableTest, HidingEmptiesOnlyTheKeysTheUsPictureLacks) {
    for (int i = 0; i < kKeyCount; ++i) {
        const KeyRecord& initial = keymap::InitialKeyRecord(i);
        const KeyRecord& r = KeyTable[i];
        const bool hidden = i == 55 || (i >= 124 && i <= 130);
        EXPECT_EQ(r.left, initial.left) << i;
        EXPECT_EQ(r.top, initial.top) << i;
        EXPECT_EQ(r.width, hidden ? 0 : initial.width) << i;
        EXPECT_EQ(r.height, hidden ? 0 : initial.height) << i;
        EXPECT_EQ(r.vk, initial.vk) << i;
        EXPECT_EQ(r.scan, initial.scan) << i;
        EXPECT_EQ(r.altScan, initial.altScan) << i;
        // The initial record has a size even for the hidden keys, so the zero sizes above can only
        // come from hiding.
        EXPECT_TRUE(Shown(initial)) << i;
    }
}

TEST_F(KeyTableTest, NoTwoKeysShareBothCodes) {
    for (int i = 0; i < kKeyCount; ++i) {
        for (int j = i + 1; j < kKeyCount; ++j) {
            // Skips a pair only when both records lie past 130, so a lamp cell that repeated a
            // real key's two codes would still fail.
            if (i >= 131 && j >= 131) continue;  // the lamp cells and Enter's second rectangle
            EXPECT_FALSE(KeyTable[i].vk == KeyTable[j].vk && KeyTable[i].scan == KeyTable[j].scan)
                << i << " and " << j;
        }
    }
}

TEST_F(KeyTableTest, KeysSharingAScanCodeAreExactlyTheKnownPairs) {
    // Enter/keypad Enter, the slashes, Print Screen/keypad asterisk, Num Lock/
    // Pause, the Ctrls, the Alts, each navigation key and the keypad key
    // under it, keypad 5 under its two codes.
    const std::set<std::pair<int, int>> expected = {
        {53, 100}, {65, 85}, {86, 121}, {84, 123}, {67, 74}, {69, 72}, {75, 98}, {76, 88}, {77, 90},
        {78, 97},  {79, 95}, {80, 89},  {81, 92},  {82, 96}, {83, 94}, {99, 119}, {93, 120}};
    std::set<std::pair<int, int>> found;
    for (int i = 0; i <= 130; ++i) {
        for (int j = i + 1; j <= 130; ++j) {
            // Zero is left out because the 18 media records 101 to 118 all have it and would add
            // 153 pairs of their own. With j above i, each pair is stored lower index first, as in
            // the expected set.
            if (KeyTable[i].scan != 0 && KeyTable[i].scan == KeyTable[j].scan) found.insert({i, j});
        }
    }
    EXPECT_EQ(found, expected);
}

TEST_F(KeyTableTest, OnlyTheMediaRowHasASecondScanCode) {
    for (int i = 0; i < kKeyCount; ++i) {
        const bool media = i >= 101 && i <= 118;
        EXPECT_EQ(KeyTable[i].altScan != 0, media) << i;
        if (media) {
            EXPECT_EQ(KeyTable[i].scan, 0) << i;
        }
    }
}

TEST_F(KeyTableTest, OnlyEnterCarriesVkReturn) {
    // Both sides are bools, so this fails when record 53 lacks the code and also when another
    // record has it. Keypad Enter shares the scan code of 53, which leaves vk to tell them apart.
    for (int i = 0; i < kKeyCount; ++i) EXPECT_EQ(KeyTable[i].vk == 13, i == 53) << i;
}

// Geometry, layout by layout.
struct LayoutCase {
    int32_t layout;
    // For layout 0 this is 123: the 131 records 0 to 130 less the eight that hiding empties.
    int keysShown;  // of the key records 0..130
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase; it names the layout in failure messages.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "layout " << c.layout;
}

// Inherits SetUp from KeyTableTest, so each layout is applied to a freshly initialised table and
// not on top of the previous parameter's.
class LayoutGeometryTest : public KeyTableTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutGeometryTest, KeyCountsSharedRectanglesAndBands) {
    const LayoutCase c = GetParam();
    keymap::ApplyLayoutGeometry(c.layout);
    int shown = 0;
    for (int i = 0; i <= 130; ++i) {
        const KeyRecord& r = KeyTable[i];
        if (!Shown(r)) continue;
        ++shown;
        EXPECT_EQ(keymap::LayoutShowsKey(c.layout, i), true) << i;
        // Idle images lie in rows 25..283: the pressed band starts below the
        // shown picture and the tested band ends inside the sheet.
        EXPECT_GE(r.top + keymap::kBandPressed, keymap::kShownHeight) << i;
        EXPECT_LE(r.top + keymap::kBandTested + r.height, keymap::kSheetHeight - 1) << i;
        EXPECT_LE(r.left + r.width, keymap::kSheetWidth) << i;
    }
    EXPECT_EQ(shown, c.keysShown);

    const KeyRecord& kp5 = KeyTable[93];
    const KeyRecord& clear = KeyTable[120];
    EXPECT_EQ(std::vector<int>({kp5.left, kp5.top, kp5.width, kp5.height}),
              std::vector<int>({clear.left, clear.top, clear.width, clear.height}));

    // Enter's two rectangles overlap.
    const KeyRecord& a = KeyTable[53];
    const KeyRecord& b = KeyTable[134];
    EXPECT_TRUE(a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
                b.top < a.top + a.height);

    // The lamp cells are the same everywhere.
    for (int k = 0; k < keymap::kLampCount; ++k) {
        const KeyRecord& lamp = KeyTable[131 + k];
        const keymap::LampCell& cell = keymap::kLampCells[k];
        EXPECT_EQ(std::vector<int>({lamp.left, lamp.top, lamp.width, lamp.height}),
                  std::vector<int>({cell.left, cell.top, cell.width, cell.height}));
    }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, LayoutGeometryTest,
                         ::testing::Values(LayoutCase{0, 123}, LayoutCase{1, 124}, LayoutCase{2, 125},
                                           LayoutCase{3, 128}));

TEST_F(KeyTableTest, UsGeometryIsTheTableOfWindowInitialisation) {
    // Taken after hiding, so applying layout 0 must neither bring back a hidden key nor move a
    // shown one.
    const Table init = Snapshot();
    keymap::ApplyLayoutGeometry(0);
    EXPECT_EQ(FirstDifference(init, Snapshot()), -1);
}

TEST_F(KeyTableTest, GeometryDependsOnTheLastLayoutAlone) {
    KeyTable[70].tested = 1;
    // Record 124 is hidden by SetUp and gains a size in layout 2, so this flag sits on a record
    // whose rectangle really changes.
    KeyTable[124].tested = 1;
    const Table init = Snapshot();
    std::array<Table, 4> alone;
    for (int L = 0; L < 4; ++L) {
        keymap::ApplyLayoutGeometry(L);
        alone[L] = Snapshot();
        // Rectangles of the 20 layout-dependent records only.
        for (int i = 0; i < kKeyCount; ++i) {
            const KeyRecord& r = alone[L][i];
            EXPECT_EQ(r.vk, init[i].vk);
            EXPECT_EQ(r.scan, init[i].scan);
            EXPECT_EQ(r.altScan, init[i].altScan);
            EXPECT_EQ(r.tested, init[i].tested);
            EXPECT_EQ(r.soundId, init[i].soundId);
        }
    }
    // Runs all 16 ordered pairs, including a layout applied twice. Going from 2 to 0, for example,
    // has to hide record 124 again.
    for (int from = 0; from < 4; ++from) {
        for (int to = 0; to < 4; ++to) {
            keymap::ApplyLayoutGeometry(from);
            keymap::ApplyLayoutGeometry(to);
            EXPECT_EQ(FirstDifference(alone[to], Snapshot()), -1) << from << " then " << to;
        }
    }
}

TEST_F(KeyTableTest, LayoutsOutsideTheFourChangeNothing) {
    // With layout 3 in place, a fallback to the US geometry would show as a difference; from
    // layout 0 it would go unnoticed.
    keymap::ApplyLayoutGeometry(3);
    const Table jp = Snapshot();
    for (int32_t L : {4, -1, 100, INT32_MIN}) {
        keymap::ApplyLayoutGeometry(L);
        EXPECT_EQ(FirstDifference(jp, Snapshot()), -1) << L;
    }
}

TEST_F(KeyTableTest, LayoutSpecificKeys) {
    struct Case {
        int32_t layout;
        int key;
        int left, top, width, height;
    };
    // In layout 1 record 54 spans 25 to 66 and record 55 starts at 67, one pixel on. Where 54 is
    // 76 wide it ends at 101, exactly where 55 ends in layout 1 (67 + 34). A hidden record is
    // listed with its left and top and a zero size.
    const Case cases[] = {
        {1, 55, 67, 215, 34, 34},   {1, 54, 25, 215, 41, 34},   {0, 54, 25, 215, 76, 34},
        {2, 54, 25, 215, 76, 34},   {3, 54, 25, 215, 76, 34},   {0, 55, 67, 215, 0, 0},
        {3, 70, 207, 250, 102, 34}, {3, 66, 487, 215, 62, 34},  {3, 129, 452, 215, 34, 34},
        {2, 124, 142, 250, 34, 34}, {2, 125, 363, 250, 34, 34}, {2, 68, 72, 250, 34, 34},
        {2, 69, 107, 250, 34, 34},  {2, 71, 433, 250, 34, 34},  {2, 72, 398, 250, 34, 34},
        {2, 73, 468, 250, 34, 34},  {1, 134, 496, 145, 13, 34}, {1, 26, 480, 110, 69, 34},
    };
    for (const Case& c : cases) {
        keymap::ApplyLayoutGeometry(c.layout);
        const KeyRecord& r = KeyTable[c.key];
        EXPECT_EQ(std::vector<int>({r.left, r.top, r.width, r.height}),
                  std::vector<int>({c.left, c.top, c.width, c.height}))
            << "layout " << c.layout << " key " << c.key;
    }
}

}  // namespace
