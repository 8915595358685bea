#include "key_dispatch.h"

#include <cstdio>

#include "key_position.h"
#include "key_table.h"
#include "keyboard_layout.h"

namespace keyboard_tester {

namespace {

struct Replacement {
    uint32_t reported;
    uint32_t used;
};

// Extended VK_RETURN is keypad Enter; extended VK_PAUSE is Num Lock.
constexpr Replacement kExtendedReplacements[] = {
    {kVkReturn, kVkKeypadEnter},
    {kVkPause, kVkNumLock},
};

// With Num Lock off the keypad reports the navigation codes, without the
// extended flag that the navigation block's own keys carry.
constexpr Replacement kKeypadReplacements[] = {
    {kVkClear, kVkNumpad5}, {kVkPrior, kVkNumpad9}, {kVkNext, kVkNumpad3},
    {kVkEnd, kVkNumpad1},   {kVkHome, kVkNumpad7},  {kVkLeft, kVkNumpad4},
    {kVkUp, kVkNumpad8},    {kVkRight, kVkNumpad6}, {kVkDown, kVkNumpad2},
    {kVkInsert, kVkNumpad0}, {kVkDelete, kVkDecimal},
};

template <std::size_t N>
uint32_t Replace(const Replacement (&table)[N], uint32_t vkCode) {
    for (const Replacement& r : table) {
        if (r.reported == vkCode) return r.used;
    }
    return vkCode;
}

// The reported code that the table turns into `used`; 0 when none.
template <std::size_t N>
uint32_t Unreplace(const Replacement (&table)[N], uint32_t used) {
    for (const Replacement& r : table) {
        if (r.used == used) return r.reported;
    }
    return 0;
}

bool IsLockKey(uint32_t vkCode) {
    return vkCode == kVkNumLock || vkCode == kVkCapital || vkCode == kVkScroll;
}

bool IsAltKey(uint32_t vkCode) {
    return vkCode == kVkLMenu || vkCode == kVkRMenu;
}

bool IsKrKey(int i) {
    return i == keymap::kKeyHanja || i == keymap::kKeyHanYeong;
}

// Keys that no JP or KR keyboard has and the US picture lacks: the ISO key
// left of Z and the ABNT2 keypad's second period; the UK picture stands for
// their keyboards.
bool IsIsoOnlyKey(int i) {
    return i == keymap::kKeyIsoExtra || i == keymap::kKeyAbnt2KeypadPeriod;
}

// The sound of a key: its record's; the ABNT2 keypad's second period, which
// has no record, sounds like the keypad's first.
constexpr int kKeypadPeriod = 99;
int SoundOfKey(int i) {
    return keymap::KeyTable[keymap::IsBeyondTable(i) ? kKeypadPeriod : i].soundId;
}

// The keys a keyboard wraps in made-up shifts (the extended scan codes):
// Print Screen, keypad slash, and the navigation block (Insert, Delete,
// Home, End, Page Up, Page Down and the arrows).
bool IsWrappedInFakeShifts(uint32_t scanCode) {
    return scanCode == 0x37 || scanCode == 0x35 || (scanCode >= 0x47 && scanCode <= 0x53);
}

constexpr uint32_t kScanLeftShift = 0x2A, kScanRightShift = 0x36;

}  // namespace

MessageKind ClassifyMessage(uintptr_t wParam) {
    if (wParam == kWmKeyDown || wParam == kWmSysKeyDown) return MessageKind::KeyDown;
    if (wParam == kWmKeyUp || wParam == kWmSysKeyUp) return MessageKind::KeyUp;
    return MessageKind::Other;
}

uint32_t NormalizeKeyCode(uint32_t vkCode, uint32_t flags) {
    if (flags & kLlkhfExtended) return Replace(kExtendedReplacements, vkCode);
    return Replace(kKeypadReplacements, vkCode);
}

std::size_t ReportedCodes(uint32_t recordVk, uint32_t (&codes)[kMaxReportedCodes]) {
    std::size_t n = 0;
    codes[n++] = recordVk;
    // No code is produced by both tables, nor twice by one.
    if (const uint32_t reported = Unreplace(kExtendedReplacements, recordVk)) codes[n++] = reported;
    if (const uint32_t reported = Unreplace(kKeypadReplacements, recordVk)) codes[n++] = reported;
    return n;
}

int FindKeyIndex(uint32_t vk, uint32_t scanCode) {
    // Records 131 to 134 are the lamp cells and Enter's second rectangle, not
    // keys: they carry code 0, and an event of code 0 and scan 0 must not
    // find them.
    for (int i = 0; i <= keymap::kKeyLastKey; ++i) {
        const keymap::KeyRecord& record = keymap::KeyTable[i];
        if (uint32_t{record.vk} != vk) continue;
        if (uint32_t{record.scan} == scanCode || uint32_t{record.altScan} == scanCode) return i;
    }
    return keymap::kKeyNotFound;
}

int FindKey(uint32_t vkCode, uint32_t scanCode, uint32_t flags) {
    const int atPosition = keymap::KeyAtPosition(scanCode, (flags & kLlkhfExtended) != 0);
    if (atPosition != keymap::kKeyNotFound) return atPosition;
    return FindKeyIndex(NormalizeKeyCode(vkCode, flags), scanCode);
}

std::size_t FormatStatusText(StatusText& out, uint32_t vkCode, uint32_t scanCode, uint32_t flags) {
    const int n = std::snprintf(out.text, sizeof out.text, "VK: 0x%.02X  SC: 0x%.02X  Flags: 0x%.02X",
                                static_cast<unsigned>(vkCode), static_cast<unsigned>(scanCode),
                                static_cast<unsigned>(flags));
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

std::size_t FormatCountText(CountText& out, int32_t count) {
    const int n = std::snprintf(out.text, sizeof out.text, "%d", static_cast<int>(count));
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

bool FakeShiftFilter::IsFake(MessageKind kind, const KeyEvent& event) {
    if (kind == MessageKind::Other) return false;
    const bool down = kind == MessageKind::KeyDown;
    const bool extended = (event.flags & kLlkhfExtended) != 0;
    const bool shiftScan = event.scanCode == kScanLeftShift || event.scanCode == kScanRightShift;
    if (!extended || !shiftScan) {
        if (event.scanCode == kScanRightShift) rightShiftDownPlain_ = down;
        afterWrappedKeyUp_ = !down && extended && IsWrappedInFakeShifts(event.scanCode);
        return false;
    }
    // The keyboard's own shifts carry the extended prefix (E0 2A, E0 AA, E0 36,
    // E0 B6): it sends them around Print Screen, keypad slash and the
    // navigation block, to make the system see the key as it would unshifted
    // (Num Lock on: a shift down before the key, up after it; a shift held: that
    // shift up before the key, down again after it). Left Shift itself is never
    // an extended key. Several of them may follow each other, so they leave
    // the memory of the key before them alone.
    if (event.scanCode == kScanLeftShift) return true;
    // Some drivers send the real Right Shift with the extended flag. The
    // keyboard's made-up Right Shift comes only while the real one is held:
    // an up while it is held without the flag, or a down right after the
    // release of a wrapped key.
    if (down) {
        if (afterWrappedKeyUp_ || rightShiftDownPlain_) return true;
        rightShiftDownExtended_ = true;
        return false;
    }
    if (rightShiftDownExtended_ && !rightShiftDownPlain_) {
        rightShiftDownExtended_ = false;
        return false;
    }
    return true;
}

HookDecision DecideHookCall(int32_t nCode, MessageKind kind, const KeyEvent& event,
                            const HookOptions& options, int32_t layoutIndex, bool fakeShift) {
    HookDecision d;
    // Any code other than HC_ACTION, negative or positive, goes down the chain untouched.
    if (nCode != kHcAction) return d;
    d.writeStatus = true;
    if (kind == MessageKind::Other) return d;

    // A shift the keyboard made up is nobody's key: no press, no release.
    const int i = fakeShift ? keymap::kKeyNotFound : FindKey(event.vkCode, event.scanCode, event.flags);
    const bool found = keymap::IsKey(i);
    d.keyIndex = i;
    d.paint = found;

    if (kind == MessageKind::KeyDown) {
        d.pressed = true;
        // An event that is in no record plays nothing: there is no sound to take.
        if (options.soundOn && found) d.soundId = SoundOfKey(i);
        // A key that only one kind of keyboard has selects its picture. Ro's
        // place is JP's and ABNT2's (shown on the UK picture): it selects UK
        // only away from US, so that a JP keyboard ends on JP whatever order
        // its keys come in.
        if (options.autoLayout) {
            if ((IsIsoOnlyKey(i) && layoutIndex != keymap::kLayoutUk) ||
                (i == keymap::kKeyRo && layoutIndex == keymap::kLayoutUs)) {
                d.switchTo = keymap::kLayoutUk;
            } else if (IsKrKey(i)) {
                // Reloaded on every such key-down, also when KR is already shown.
                d.switchTo = keymap::kLayoutKr;
            } else if (keymap::IsJpOnlyKey(i) && layoutIndex != keymap::kLayoutJp) {
                d.switchTo = keymap::kLayoutJp;
            }
        }
        d.switchBeforePaint = true;
        // The verdict looks at the code as reported, not as normalised.
        if (IsLockKey(event.vkCode)) {
            d.refreshLamps = true;
            d.verdict = Verdict::Pass;
        } else {
            d.verdict = Verdict::Swallow;
        }
        return d;
    }

    d.pressed = false;
    if (IsLockKey(event.vkCode)) {
        d.refreshLamps = true;
        d.verdict = Verdict::Pass;
    } else if (IsAltKey(event.vkCode)) {
        d.verdict = Verdict::Pass;
    } else {
        // The KR keys' release selects KR whatever the automatic switching says.
        if (IsKrKey(i) && layoutIndex != keymap::kLayoutKr) d.switchTo = keymap::kLayoutKr;
        d.verdict = Verdict::Swallow;
    }
    return d;
}

}  // namespace keyboard_tester
