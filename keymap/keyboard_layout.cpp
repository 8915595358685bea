#include "keyboard_layout.h"

#include "key_table.h"

namespace keymap {

// Each row: key index, then its rectangle in US, UK, KR and JP.
const LayoutDependentKey kLayoutDependentKeys[kLayoutDependentCount] = {
    {26, {{515, 110, 34, 34}, {480, 110, 69, 34}, {515, 110, 34, 34}, {515, 110, 34, 34}}},  // Backspace
    {40, {{480, 110, 34, 34}, {469, 180, 34, 34}, {480, 110, 34, 34}, {469, 180, 34, 34}}},  // Backslash (key of scan code 43)
    {53, {{496, 145, 53, 69}, {504, 145, 45, 69}, {496, 145, 53, 69}, {504, 145, 45, 69}}},  // Enter
    {54, {{25, 215, 76, 34}, {25, 215, 41, 34}, {25, 215, 76, 34}, {25, 215, 76, 34}}},  // Left Shift
    {55, {{67, 215, 0, 0}, {67, 215, 34, 34}, {67, 215, 0, 0}, {67, 215, 0, 0}}},  // ISO extra key
    {66, {{452, 215, 97, 34}, {452, 215, 97, 34}, {452, 215, 97, 34}, {487, 215, 62, 34}}},  // Right Shift
    {68, {{72, 250, 46, 34}, {72, 250, 46, 34}, {72, 250, 34, 34}, {72, 250, 43, 34}}},  // Left Windows
    {69, {{119, 250, 46, 34}, {119, 250, 46, 34}, {107, 250, 34, 34}, {116, 250, 43, 34}}},  // Left Alt
    {70, {{166, 250, 195, 34}, {166, 250, 195, 34}, {177, 250, 185, 34}, {207, 250, 102, 34}}},  // Space
    {71, {{409, 250, 46, 34}, {409, 250, 46, 34}, {433, 250, 34, 34}, {433, 250, 34, 34}}},  // Right Windows
    {72, {{362, 250, 46, 34}, {362, 250, 46, 34}, {398, 250, 34, 34}, {398, 250, 34, 34}}},  // Right Alt
    {73, {{456, 250, 46, 34}, {456, 250, 46, 34}, {468, 250, 34, 34}, {468, 250, 34, 34}}},  // Application (menu)
    {124, {{142, 250, 0, 0}, {142, 250, 0, 0}, {142, 250, 34, 34}, {142, 250, 0, 0}}},  // Hanja
    {125, {{363, 250, 0, 0}, {363, 250, 0, 0}, {363, 250, 34, 34}, {363, 250, 0, 0}}},  // Han/Yeong
    {126, {{480, 110, 0, 0}, {480, 110, 0, 0}, {480, 110, 0, 0}, {480, 110, 34, 34}}},  // Yen
    {127, {{310, 250, 0, 0}, {310, 250, 0, 0}, {310, 250, 0, 0}, {310, 250, 46, 34}}},  // Henkan
    {128, {{160, 250, 0, 0}, {160, 250, 0, 0}, {160, 250, 0, 0}, {160, 250, 46, 34}}},  // Muhenkan
    {129, {{452, 215, 0, 0}, {452, 215, 0, 0}, {452, 215, 0, 0}, {452, 215, 34, 34}}},  // Ro
    {130, {{354, 250, 0, 0}, {354, 250, 0, 0}, {354, 250, 0, 0}, {354, 250, 46, 34}}},  // Katakana/Hiragana
    {134, {{469, 180, 34, 34}, {496, 145, 13, 34}, {469, 180, 34, 34}, {496, 145, 13, 34}}},  // Enter, second rectangle
};

// Every row is written on each call, absent keys included, so no rectangle of the previous layout
// survives a switch. Only the four geometry fields change; the rest of each record is kept.
void ApplyLayoutGeometry(int32_t L) {
    if (L < 0 || L >= kLayoutCount) return;
    for (const LayoutDependentKey& key : kLayoutDependentKeys) {
        // The index is not checked: KeyTable must reach at least index 134, the largest in the
        // rows.
        KeyRecord& record = KeyTable[key.keyIndex];
        const KeyRect& rect = key.rect[L];
        record.left = rect.left;
        record.top = rect.top;
        record.width = rect.width;
        record.height = rect.height;
    }
}

bool LayoutShowsKey(int32_t L, int keyIndex) {
    // No picture draws the keys beyond the table.
    if (L < 0 || L >= kLayoutCount || keyIndex < 0 || keyIndex >= kKeyCount) return false;
    for (const LayoutDependentKey& key : kLayoutDependentKeys) {
        if (key.keyIndex == keyIndex) return key.rect[L].width != 0 && key.rect[L].height != 0;
    }
    const KeyRecord& initial = InitialKeyRecord(keyIndex);
    return initial.width != 0 && initial.height != 0;
}

bool LayoutHasKey(int32_t L, int key) {
    if (L == kLayoutBr) return key == kKeyRo || key == kKeyAbnt2KeypadPeriod || LayoutShowsKey(kLayoutUk, key);
    return key >= 0 && key <= kKeyLastKey && LayoutShowsKey(L, key);
}

}  // namespace keymap
