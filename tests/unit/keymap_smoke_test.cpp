/*
 * Checks that filling the key table from seed 0 and then from seed 1 yields the expected first
 * three sound ids.
 */
#include <gtest/gtest.h>

#include "key_table.h"

TEST(KeyTableGenerator, KnownDraws) {
    keymap::InitKeyTable(0);
    EXPECT_EQ(keymap::KeyTable[0].soundId, 175);
    EXPECT_EQ(keymap::KeyTable[1].soundId, 191);
    EXPECT_EQ(keymap::KeyTable[2].soundId, 205);
    keymap::InitKeyTable(1);
    EXPECT_EQ(keymap::KeyTable[0].soundId, 178);
    EXPECT_EQ(keymap::KeyTable[1].soundId, 208);
    EXPECT_EQ(keymap::KeyTable[2].soundId, 193);
}
