// The keyboard tester core: test start and stop, the hook's handling of one
// key event, the key display and count, the lock-key snapshot and the guards.
// Portable; reaches the window only through KeyboardHost.
#pragma once

#include <cstdint>
#include <string>

#include "key_dispatch.h"
#include "keyboard_host.h"
#include "tester_ids.h"

namespace keyboard_tester {

// Verdict (chain, pass, swallow) is declared in key_dispatch.h.

// The window's fields, in declaration order (handles stay in the Win32 layer).
struct KeyboardTestFields {
    bool numLockShown = false, capsLockShown = false, scrollLockShown = false;
    bool numLockSaved = false, capsLockSaved = false, scrollLockSaved = false;
    bool testRunning = false;
    bool restartArmed = false, ctrlDown = false, spaceDown = false;
    uint32_t countColor = 0;  // 0x00BBGGRR, like COLORREF
    int32_t layoutIndex = 0;
    int32_t autoLayout = 1;
    int32_t soundOn = 1;
    // Bound to the status line; the hook keeps it equal to the text it wrote,
    // so that an exchange to the controls shows the last event's codes.
    std::string statusText;
    int32_t ctrlSpaceRestart = 1;
};

class KeyTiming;
struct KeySet;
struct KeyProfile;

class KeyboardTester {
public:
    // The status text's room is taken here, once, so that the hook's copy of
    // each event's codes never allocates.
    explicit KeyboardTester(KeyboardHost& host) : host_(host) { fields_.statusText.reserve(sizeof(StatusText::text)); }

    // Key timing: fed every key event, cleared by each start and restart,
    // and asked which keys get the chatter frame. Optional.
    void AttachTiming(KeyTiming* timing) { timing_ = timing; }
    // Key profiles: keys outside `profile` are drawn dimmed while a test
    // runs. Optional; the profile is read, never changed.
    void AttachProfile(const KeyProfile* profile) { profile_ = profile; }

    // Window initialisation after the framework's part, the system menu, the
    // icons, the combo selection and the US picture: fills the key table
    // (seeded with `seed`), starts the test, hides the keys the US picture
    // lacks, exchanges to the controls, takes the snapshot, localises the
    // captions, marks the test running and sets the count colour.
    void Initialize(uint32_t seed);

    void StartTest();
    void StopTest();

    // One call of the low-level keyboard hook. The Win32 hook procedure calls
    // CallNextHookEx only when this returns Verdict::Chain. `ticks`: the
    // performance counter read at hook entry, `systemMs` the event's own
    // stamp, for the key timing.
    Verdict OnKeyboardHook(int32_t nCode, uintptr_t wParam, uint32_t vkCode, uint32_t scanCode,
                           uint32_t flags, int64_t ticks = 0, uint32_t systemMs = 0);

    // Whether keys go to another window of this program: a box that takes
    // text has the focus in the Key timing window, or a modal box or dialog
    // is up (KeyRouting decides). While they do, the hook leaves them to the
    // chain and neither draws nor counts them, except the release of a key
    // that went down in the test. When keys are test keys again, the keys
    // that went down meanwhile may be released in the test: their releases
    // are no phantoms.
    void SetOtherOwnWindowInFront(bool inFront);
    bool otherOwnWindowInFront() const { return otherOwnWindowInFront_; }

    void ApplySelectedLayout();  // selection change of the layout combo
    void SwitchLayout(int32_t L);
    void PaintKey(int i, bool pressed);
    void RefreshLockLamps();
    void SaveLockStates();
    void RestoreLockStates();

    void OnPaint();          // paint handler, without the minimised-window step
    void OnTimer(int id);    // WM_TIMER
    // WM_DESTROY, after the framework's own processing: the hook goes first,
    // then the lock keys are put back and left Shift and left Ctrl released.
    void OnDestroy();

    // Guards; they do not depend on the test state.
    static intptr_t OnPowerBroadcast(uintptr_t eventCode);  // WM_POWERBROADCAST
    static intptr_t OnQueryEndSession() { return 0; }       // WM_QUERYENDSESSION
    // True when pre-translation consumes the message (WM_KEYDOWN of VK_LAUNCH_APP1).
    static bool PreTranslateConsumes(uint32_t message, uintptr_t wParam);
    // 100 when the system default locale is 1028, else 0.
    static int CaptionStringOffset(uint32_t lcid);

    KeyboardTestFields& fields() { return fields_; }
    const KeyboardTestFields& fields() const { return fields_; }
    int32_t testedCount() const { return testedCount_; }
    // The tested flag of the key beyond the table, which has no record.
    bool beyondTableTested() const { return beyondTableTested_; }

private:
    // Copies key i's rectangle from `band` of the picture sheet to the window.
    void DrawKey(int i, Band band);
    void DrawWholePicture();                  // rows 0..349 of the idle band
    // Key profiles: the stipple over key i when it lies outside the profile.
    void DimIfOutsideProfile(int i);
    void DimKeysOutsideProfile();
    void DrawLamp(int lamp, bool on);         // 0 Num, 1 Caps, 2 Scroll
    void ClearTestedFlags();
    // PaintKey of the key beyond the table (the ABNT2 keypad's second period).
    void CountKeyBeyondTable(bool pressed);
    void ShowCount();
    void ReadToggles(bool (&state)[3]);
    void StartOwnTimer(int id, int milliseconds);
    void StopOwnTimer(int id);
    // Ends the KR keys' timers, so that none draws on the picture of a new
    // start or of a stop.
    void StopKrTimers();
    // One hook call of a key event that belongs to the test.
    Verdict OnTestKeyEvent(int32_t nCode, uintptr_t wParam, uint32_t vkCode, uint32_t scanCode,
                           uint32_t flags, int64_t ticks, uint32_t systemMs);
    // The keys that are down now, as key records; read outside the hook.
    KeySet KeysDownNow();
    // A key-up of a key that went down in the test.
    bool ReleasesHeldKey(int32_t nCode, uintptr_t wParam, uint32_t vkCode, uint32_t scanCode,
                         uint32_t flags) const;

    KeyboardHost& host_;
    KeyboardTestFields fields_;
    int32_t testedCount_ = 0;
    unsigned pendingTimers_ = 0;  // bit id: timer id started and not yet ended
    KeyTiming* timing_ = nullptr;  // key timing, when attached
    const KeyProfile* profile_ = nullptr;  // key profile, when attached
    bool otherOwnWindowInFront_ = false;
    // The tested flag of the key beyond the table, which has no record.
    bool beyondTableTested_ = false;
    FakeShiftFilter fakeShifts_;
};

}  // namespace keyboard_tester
