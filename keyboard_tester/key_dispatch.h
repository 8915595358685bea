// The part of the low-level keyboard hook that needs no platform: the message
// kind, the virtual-key normalisation, the key search, the status text and the
// decision of what one hook call does. Reads the key table, changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keyboard_tester {

// What the hook procedure returns for one event.
//   Chain:   CallNextHookEx's result, the event goes on as if unseen.
//   Pass:    0 without CallNextHookEx, the system delivers the event.
//   Swallow: 1 without CallNextHookEx, the system discards the event.
enum class Verdict { Chain, Pass, Swallow };

// Codes as the platform writes them; core headers do not include <windows.h>.
inline constexpr int32_t kHcAction = 0;
inline constexpr uintptr_t kWmKeyDown = 256;
inline constexpr uintptr_t kWmKeyUp = 257;
inline constexpr uintptr_t kWmSysKeyDown = 260;
inline constexpr uintptr_t kWmSysKeyUp = 261;
inline constexpr uint32_t kLlkhfExtended = 0x01;

inline constexpr uint32_t kVkClear = 12;
inline constexpr uint32_t kVkReturn = 13;
inline constexpr uint32_t kVkPause = 19;
inline constexpr uint32_t kVkCapital = 20;
inline constexpr uint32_t kVkPrior = 33;
inline constexpr uint32_t kVkNext = 34;
inline constexpr uint32_t kVkEnd = 35;
inline constexpr uint32_t kVkHome = 36;
inline constexpr uint32_t kVkLeft = 37;
inline constexpr uint32_t kVkUp = 38;
inline constexpr uint32_t kVkRight = 39;
inline constexpr uint32_t kVkDown = 40;
inline constexpr uint32_t kVkInsert = 45;
inline constexpr uint32_t kVkDelete = 46;
inline constexpr uint32_t kVkNumpad0 = 96;
inline constexpr uint32_t kVkNumpad1 = 97;
inline constexpr uint32_t kVkNumpad2 = 98;
inline constexpr uint32_t kVkNumpad3 = 99;
inline constexpr uint32_t kVkNumpad4 = 100;
inline constexpr uint32_t kVkNumpad5 = 101;
inline constexpr uint32_t kVkNumpad6 = 102;
inline constexpr uint32_t kVkNumpad7 = 103;
inline constexpr uint32_t kVkNumpad8 = 104;
inline constexpr uint32_t kVkNumpad9 = 105;
inline constexpr uint32_t kVkDecimal = 110;
// No standard name: the keypad Enter's record carries it.
inline constexpr uint32_t kVkKeypadEnter = 143;
inline constexpr uint32_t kVkNumLock = 144;
inline constexpr uint32_t kVkScroll = 145;
inline constexpr uint32_t kVkLShift = 160;
inline constexpr uint32_t kVkLControl = 162;
inline constexpr uint32_t kVkLMenu = 164;
inline constexpr uint32_t kVkRMenu = 165;
inline constexpr uint32_t kVkLaunchApp1 = 182;

enum class MessageKind { KeyDown, KeyUp, Other };

// WM_KEYDOWN and WM_SYSKEYDOWN are key-downs, WM_KEYUP and WM_SYSKEYUP key-ups.
MessageKind ClassifyMessage(uintptr_t wParam);

// The code the key table is searched with. Keypad Enter arrives as VK_RETURN
// with the extended flag, Num Lock as an extended VK_PAUSE; with Num Lock off
// the keypad reports navigation codes without the extended flag, which are
// turned back into the keypad's codes. Every other code stays as reported.
uint32_t NormalizeKeyCode(uint32_t vkCode, uint32_t flags);

// The codes that arrive for a key record's code: the code itself and, for
// the codes that normalisation produces, those reported (keypad Enter:
// VK_RETURN; keypad 7: VK_NUMPAD7 and, with Num Lock off, VK_HOME). Returns
// how many of `codes` it filled (1 or 2).
inline constexpr std::size_t kMaxReportedCodes = 2;
std::size_t ReportedCodes(uint32_t recordVk, uint32_t (&codes)[kMaxReportedCodes]);

// First key record (0 to 130), in key-index order, with this vk whose scan or
// altScan equals scanCode (the record's 16-bit fields widened without sign);
// 135 when none.
int FindKeyIndex(uint32_t vk, uint32_t scanCode);

// The key of an event as reported (a record 0..130, or a key beyond the
// table): found by where it is on the keyboard (its
// scan code with the extended flag), whatever the input layout made of its
// virtual-key code; the keys whose scan code is missing or shared (the media
// row, Print Screen, Pause, and any event of scan code 0) are found by
// NormalizeKeyCode and FindKeyIndex. Under a US input layout both ways give
// the same key. 135 when none.
int FindKey(uint32_t vkCode, uint32_t scanCode, uint32_t flags);

// "VK: 0x41  SC: 0x1E  Flags: 0x80", from the codes as reported. Large enough
// for three full 32-bit values.
inline constexpr std::size_t kStatusTextCapacity = 64;
struct StatusText {
    char text[kStatusTextCapacity];
};
// Writes into `out` without allocating; returns the text's length.
std::size_t FormatStatusText(StatusText& out, uint32_t vkCode, uint32_t scanCode, uint32_t flags);

// "%d" of the tested-key count, for the count display.
inline constexpr std::size_t kCountTextCapacity = 16;
struct CountText {
    char text[kCountTextCapacity];
};
std::size_t FormatCountText(CountText& out, int32_t count);

struct KeyEvent {
    uint32_t vkCode = 0;
    uint32_t scanCode = 0;
    uint32_t flags = 0;
};

struct HookOptions {
    int32_t soundOn = 1;
    int32_t autoLayout = 1;
};

inline constexpr int32_t kNoLayoutSwitch = -1;
inline constexpr int kNoSound = 0;

// Everything one hook call does, in this order: status text; sound; a layout
// switch before the paint (key-down); the paint; a layout switch after the
// paint (key-up); the lamp refresh; the verdict.
struct HookDecision {
    bool writeStatus = false;
    int keyIndex = 135;              // 135 also when the call is no key event; may be beyond the table
    int soundId = kNoSound;          // kNoSound: nothing is played
    int32_t switchTo = kNoLayoutSwitch;
    bool switchBeforePaint = false;  // key-down: switch, then paint
    bool paint = false;              // PaintKey(keyIndex, pressed)
    bool pressed = false;
    bool refreshLamps = false;
    Verdict verdict = Verdict::Chain;

    bool SwitchesBeforePaint() const { return switchTo != kNoLayoutSwitch && switchBeforePaint; }
    bool SwitchesAfterPaint() const { return switchTo != kNoLayoutSwitch && !switchBeforePaint; }
};

// The decision for one hook call. Reads the key table (key search, sound id);
// changes nothing. `fakeShift`: the event is a shift the keyboard made up
// (FakeShiftFilter), which is no key.
HookDecision DecideHookCall(int32_t nCode, MessageKind kind, const KeyEvent& event,
                            const HookOptions& options, int32_t layoutIndex, bool fakeShift = false);

// Tells the shifts that a keyboard makes up around Print Screen, keypad
// slash and the navigation keys (extended scan codes 0x2A and 0x36) from a
// real Right Shift that a driver reports with the extended flag. Fed every
// key event in order; a few flags, no allocation.
class FakeShiftFilter {
public:
    // True when this key-down or key-up is a made-up shift.
    bool IsFake(MessageKind kind, const KeyEvent& event);

private:
    bool rightShiftDownPlain_ = false;     // Right Shift held, pressed without the flag
    bool rightShiftDownExtended_ = false;  // Right Shift held, pressed with it
    bool afterWrappedKeyUp_ = false;       // the last key event: a wrapped key's release
};

}  // namespace keyboard_tester
