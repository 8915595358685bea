#include "key_position.h"

#include <array>

namespace keymap {

namespace {

// Keys found by their virtual-key code instead: the media row, Print Screen
// and Pause.
constexpr bool FoundByCode(int keyIndex) {
    return (keyIndex >= 101 && keyIndex <= 118) || keyIndex == 121 || keyIndex == 123;
}

// Keys whose make code carries the extended prefix: the Windows and
// Application keys, right Alt and right Ctrl, the navigation block with
// Delete, Num Lock (the system reports it with the extended flag), keypad
// slash and keypad Enter, and keypad 5 under its second code.
constexpr int kExtendedKeys[] = {68, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 100, 119, 120};

constexpr bool IsExtendedKey(int keyIndex) {
    for (int k : kExtendedKeys) {
        if (k == keyIndex) return true;
    }
    return false;
}

constexpr uint32_t kScanAbnt2KeypadPeriod = 0x7E;

// Scan codes in the table lie below 0x80.
constexpr uint32_t kScanCodes = 0x80;
constexpr uint32_t kPositions = 2 * kScanCodes;

struct PositionTable {
    std::array<uint16_t, kLastKeyIndex + 1> positionOfKey{};
    std::array<int16_t, kPositions> keyAt{};
};

constexpr uint32_t Slot(uint32_t position) {
    return (position & 0x7F) | ((position & kExtendedPosition) != 0 ? kScanCodes : 0u);
}

PositionTable BuildPositions() {
    PositionTable table;
    table.keyAt.fill(static_cast<int16_t>(kKeyNotFound));
    for (int key = 0; key <= kKeyLastKey; ++key) {
        const uint16_t scan = InitialKeyRecord(key).scan;
        if (scan == 0 || scan >= kScanCodes || FoundByCode(key)) continue;
        const uint32_t position = Position(scan, IsExtendedKey(key));
        table.positionOfKey[static_cast<std::size_t>(key)] = static_cast<uint16_t>(position);
        table.keyAt[Slot(position)] = static_cast<int16_t>(key);
    }
    // The ABNT2 keypad's second period has no record: its position is its own.
    const uint32_t abnt2Period = Position(kScanAbnt2KeypadPeriod, false);
    table.positionOfKey[kKeyAbnt2KeypadPeriod] = static_cast<uint16_t>(abnt2Period);
    table.keyAt[Slot(abnt2Period)] = static_cast<int16_t>(kKeyAbnt2KeypadPeriod);
    return table;
}

// Built before main: the initial table is constant data, initialised before
// any code runs, so the hook never waits for this one.
const PositionTable kPositionTable = BuildPositions();

const PositionTable& Positions() { return kPositionTable; }

}  // namespace

int KeyAtPosition(uint32_t scanCode, bool extended) {
    if (scanCode == 0 || scanCode >= kScanCodes) return kKeyNotFound;
    return Positions().keyAt[Slot(Position(scanCode, extended))];
}

uint32_t PositionOfKey(int keyIndex) {
    if (!IsKey(keyIndex)) return 0;
    return Positions().positionOfKey[static_cast<std::size_t>(keyIndex)];
}

}  // namespace keymap
