#include "keyboard_tester.h"

#include "key_profile.h"
#include "key_table.h"
#include "key_timing.h"
#include "keyboard_layout.h"
#include "sheet_geometry.h"

namespace keyboard_tester {

namespace {

using keymap::KeyTable;

// One drawing step: the window's context (GetDC, or BeginPaint for WM_PAINT),
// a memory context with the picture sheet selected into it; all of it given
// back, in reverse order, when the step ends.
class DrawingFrame {
public:
    enum Source { WindowDC, PaintDC };

    DrawingFrame(KeyboardHost& host, Source source) : host_(host), source_(source) {
        if (source_ == PaintDC) {
            host_.BeginPaint();
        } else {
            host_.AcquireWindowDC();
        }
        host_.CreateMemoryDC();
        host_.SelectPicture();
    }
    ~DrawingFrame() {
        host_.RestoreSelection();
        host_.DeleteMemoryDC();
        if (source_ == PaintDC) {
            host_.EndPaint();
        } else {
            host_.ReleaseWindowDC();
        }
    }
    DrawingFrame(const DrawingFrame&) = delete;
    DrawingFrame& operator=(const DrawingFrame&) = delete;

private:
    KeyboardHost& host_;
    Source source_;
};

// Toggle states and lamps, always in the order Num, Caps, Scroll.
constexpr int kLockVk[keymap::kLampCount] = {static_cast<int>(kVkNumLock),
                                             static_cast<int>(kVkCapital),
                                             static_cast<int>(kVkScroll)};

bool IsEnter(int i) {
    return KeyTable[i].vk == kVkReturn;
}

bool IsKeyIndex(int i) {
    return i >= 0 && i < keymap::kKeyCount;
}

}  // namespace

void KeyboardTester::DrawKey(int i, Band band) {
    const keymap::KeyRecord& r = KeyTable[i];
    host_.BlitFromSheet(r.left, r.top, r.width, r.height, band);
    // Key timing: a key that chattered keeps its red frame over any band.
    if (timing_ != nullptr && timing_->Chattered(i)) host_.FrameKey(r.left, r.top, r.width, r.height);
    DimIfOutsideProfile(i);
}

void KeyboardTester::DimIfOutsideProfile(int i) {
    if (profile_ == nullptr || !fields_.testRunning || !profile_->ShownOutside(i, fields_.layoutIndex)) return;
    const keymap::KeyRecord& r = KeyTable[i];
    host_.DimKey(r.left, r.top, r.width, r.height);
}

void KeyboardTester::DimKeysOutsideProfile() {
    // Keypad 5's second code shares its rectangle: one stipple is enough.
    for (int i = 0; i <= keymap::kKeyLastKey; ++i) {
        if (keymap::KeyOf(i) == i) DimIfOutsideProfile(i);
    }
    DimIfOutsideProfile(keymap::kKeyEnterSecond);
}

void KeyboardTester::DrawWholePicture() {
    host_.BlitFromSheet(0, 0, keymap::kShownWidth, keymap::kShownHeight, Band::Idle);
}

void KeyboardTester::DrawLamp(int lamp, bool on) {
    const keymap::LampCell& cell = keymap::kLampCells[lamp];
    // A lit lamp is the same cell in the pressed band.
    host_.BlitFromSheet(cell.left, cell.top, cell.width, cell.height, on ? Band::Pressed : Band::Idle);
}

void KeyboardTester::ClearTestedFlags() {
    for (keymap::KeyRecord& r : KeyTable) r.tested = 0;
    beyondTableTested_ = false;
}

void KeyboardTester::ShowCount() {
    CountText text;
    FormatCountText(text, testedCount_);
    host_.SetCountText(text.text);
}

void KeyboardTester::ReadToggles(bool (&state)[keymap::kLampCount]) {
    for (int k = 0; k < keymap::kLampCount; ++k) state[k] = host_.IsToggled(kLockVk[k]);
}

void KeyboardTester::StartOwnTimer(int id, int milliseconds) {
    host_.StartTimer(id, milliseconds);
    pendingTimers_ |= 1u << id;
}

void KeyboardTester::StopOwnTimer(int id) {
    host_.StopTimer(id);
    pendingTimers_ &= ~(1u << id);
}

void KeyboardTester::StopKrTimers() {
    for (int id : {kTimerHanja, kTimerHanYeong}) {
        if (pendingTimers_ & (1u << id)) StopOwnTimer(id);
    }
}

KeySet KeyboardTester::KeysDownNow() {
    KeySet down;
    for (int i = 0; i <= keymap::kKeyLastKey; ++i) {
        uint32_t codes[kMaxReportedCodes];
        const std::size_t n = ReportedCodes(KeyTable[i].vk, codes);
        for (std::size_t c = 0; c < n; ++c) {
            if (codes[c] != 0 && host_.IsKeyDown(static_cast<int>(codes[c]))) {
                down.Set(keymap::KeyOf(i));
                break;
            }
        }
    }
    return down;
}

bool KeyboardTester::ReleasesHeldKey(int32_t nCode, uintptr_t wParam, uint32_t vkCode, uint32_t scanCode,
                                     uint32_t flags) const {
    if (timing_ == nullptr || nCode != kHcAction || ClassifyMessage(wParam) != MessageKind::KeyUp) return false;
    const int i = FindKey(vkCode, scanCode, flags);
    return (IsKeyIndex(i) || keymap::IsBeyondTable(i)) && timing_->heldKeys().Has(keymap::KeyOf(i));
}

void KeyboardTester::SetOtherOwnWindowInFront(bool inFront) {
    if (inFront == otherOwnWindowInFront_) return;
    otherOwnWindowInFront_ = inFront;
    if (inFront || !fields_.testRunning) return;
    if (timing_ != nullptr) timing_->MarkDownUnseen(KeysDownNow());
    // Lock keys typed into the other window went by unseen.
    RefreshLockLamps();
}

void KeyboardTester::Initialize(uint32_t seed) {
    keymap::InitKeyTable(seed);
    StartTest();
    // The US picture has no ISO extra key and none of the KR and JP keys.
    keymap::HideKeysAbsentFromUs();
    fields_.layoutIndex = keymap::kLayoutUs;
    host_.ExchangeToControls();
    // A unit layout set on the command line is shown from the start.
    if (profile_ != nullptr && profile_->LayoutSet()) SwitchLayout(keymap::PictureOf(profile_->unitLayout));
    SaveLockStates();
    const int offset = CaptionStringOffset(host_.SystemDefaultLcid());
    int stringId = kFirstCaptionString + offset;
    for (int controlId : kCaptionControls) host_.SetCaptionFromString(controlId, stringId++);
    fields_.testRunning = true;
    fields_.restartArmed = fields_.ctrlDown = fields_.spaceDown = false;
    fields_.countColor = (150u << 16) | (50u << 8) | 200u;  // red 200, green 50, blue 150
}

void KeyboardTester::StartTest() {
    if (!host_.HookInstalled() && !host_.InstallHook()) host_.ShowHookFailure();
    StopKrTimers();
    // The unit tested so far ends here (nothing tested: the host writes no row).
    host_.UnitEnding();
    // Key timing starts over with the test; a restart keeps the keys held now.
    // A start takes as possibly down the keys held when the test stopped and
    // those the system has down now (the Enter that started the program).
    if (timing_ != nullptr && fields_.testRunning) timing_->Reset(/*keepHeld=*/true);
    if (timing_ != nullptr && !fields_.testRunning) {
        KeySet downUnseen = timing_->heldKeys();
        downUnseen.Add(KeysDownNow());
        timing_->Reset(/*keepHeld=*/false);
        timing_->MarkDownUnseen(downUnseen);
    }
    ClearTestedFlags();
    {
        DrawingFrame frame(host_, DrawingFrame::WindowDC);
        DrawWholePicture();
        bool state[keymap::kLampCount];
        ReadToggles(state);
        for (int k = 0; k < keymap::kLampCount; ++k) DrawLamp(k, state[k]);
    }
    testedCount_ = 0;
    ShowCount();
    // A restart keeps the snapshot taken when the test began.
    if (!fields_.testRunning) {
        SaveLockStates();
        RefreshLockLamps();
        fields_.testRunning = true;
        host_.EnableStopButton(true);
    }
    if (profile_ != nullptr) {
        DrawingFrame frame(host_, DrawingFrame::WindowDC);
        DimKeysOutsideProfile();
    }
}

void KeyboardTester::StopTest() {
    host_.RemoveHook();
    StopKrTimers();
    if (pendingTimers_ & (1u << kTimerLockLamps)) StopOwnTimer(kTimerLockLamps);
    {
        DrawingFrame frame(host_, DrawingFrame::WindowDC);
        DrawWholePicture();
    }
    ClearTestedFlags();
    fields_.testRunning = false;
    RestoreLockStates();
    host_.EnableStopButton(false);
}

Verdict KeyboardTester::OnKeyboardHook(int32_t nCode, uintptr_t wParam, uint32_t vkCode,
                                       uint32_t scanCode, uint32_t flags, int64_t ticks, uint32_t systemMs) {
    if (!otherOwnWindowInFront_) return OnTestKeyEvent(nCode, wParam, vkCode, scanCode, flags, ticks, systemMs);
    // Keys go to our window in front. The release of a key that went down in
    // the test ends it there too.
    if (ReleasesHeldKey(nCode, wParam, vkCode, scanCode, flags)) {
        OnTestKeyEvent(nCode, wParam, vkCode, scanCode, flags, ticks, systemMs);
    }
    return Verdict::Chain;
}

Verdict KeyboardTester::OnTestKeyEvent(int32_t nCode, uintptr_t wParam, uint32_t vkCode, uint32_t scanCode,
                                       uint32_t flags, int64_t ticks, uint32_t systemMs) {
    const KeyEvent event{vkCode, scanCode, flags};
    const bool fakeShift = nCode == kHcAction && fakeShifts_.IsFake(ClassifyMessage(wParam), event);
    const HookDecision d = DecideHookCall(nCode, ClassifyMessage(wParam), event,
                                          HookOptions{fields_.soundOn, fields_.autoLayout},
                                          fields_.layoutIndex, fakeShift);
    // Key timing sees the event before it is drawn, so that a restart inside
    // PaintKey clears the statistics after this event, not before it.
    if (timing_ != nullptr && nCode == kHcAction) {
        const MessageKind kind = ClassifyMessage(wParam);
        if (kind != MessageKind::Other) {
            timing_->OnKeyEvent(d.keyIndex, kind == MessageKind::KeyDown, flags, ticks, systemMs);
        }
    }
    if (d.writeStatus) {
        StatusText text;
        FormatStatusText(text, vkCode, scanCode, flags);
        host_.SetStatusText(text.text);
        // A layout switch below exchanges the bound text into the status line.
        fields_.statusText.assign(text.text);
    }
    if (d.soundId != kNoSound) host_.PlayKeySound(d.soundId);
    // A key-down is drawn with the geometry of the layout it selects.
    if (d.SwitchesBeforePaint()) SwitchLayout(d.switchTo);
    if (d.paint) PaintKey(d.keyIndex, d.pressed);
    if (d.SwitchesAfterPaint()) SwitchLayout(d.switchTo);
    if (d.refreshLamps) {
        RefreshLockLamps();
        // Read once more when the input has settled (restarted by each lock
        // key event), so that the lamps end up true after a fast burst too.
        StartOwnTimer(kTimerLockLamps, kLockLampSettleMs);
    }
    return d.verdict;
}

void KeyboardTester::SwitchLayout(int32_t L) {
    fields_.layoutIndex = L;
    host_.ExchangeToControls();
    ApplySelectedLayout();
}

void KeyboardTester::ApplySelectedLayout() {
    host_.ExchangeFromControls();
    const int32_t L = fields_.layoutIndex;
    // Without a layout selected the picture and geometry shown stay as they are.
    if (L < 0 || L >= keymap::kLayoutCount) return;
    if (!host_.DeletePicture()) host_.PostDeletePictureFailure();
    host_.LoadPicture(keymap::kLayouts[L].sheetResourceId);
    keymap::ApplyLayoutGeometry(L);
    host_.InvalidateWindow();
}

void KeyboardTester::PaintKey(int i, bool pressed) {
    if (keymap::IsBeyondTable(i)) {
        CountKeyBeyondTable(pressed);
        return;
    }
    if (!IsKeyIndex(i)) return;
    {
        DrawingFrame frame(host_, DrawingFrame::WindowDC);
        if (pressed) {
            DrawKey(i, Band::Pressed);
            if (IsEnter(i)) DrawKey(keymap::kKeyEnterSecond, Band::Pressed);
            // Any key-down disarms the restart gesture; Space while left Ctrl
            // is held arms it again.
            fields_.restartArmed = false;
            if (i == keymap::kKeyLeftCtrl) fields_.ctrlDown = true;
            if (i == keymap::kKeySpace) {
                fields_.spaceDown = true;
                if (fields_.ctrlDown) fields_.restartArmed = true;
            }
        } else if (i == keymap::kKeyHanja || i == keymap::kKeyHanYeong) {
            // The KR keys stay pressed a moment longer; the timer turns them tested.
            DrawKey(i, Band::Pressed);
            StartOwnTimer(i == keymap::kKeyHanja ? kTimerHanja : kTimerHanYeong, kKrKeyReleaseMs);
        } else {
            DrawKey(i, Band::Tested);
            if (IsEnter(i)) DrawKey(keymap::kKeyEnterSecond, Band::Tested);
        }
        if (!KeyTable[i].tested) {
            KeyTable[i].tested = 1;
            ++testedCount_;
        }
        ShowCount();
    }
    if (pressed || (i != keymap::kKeyLeftCtrl && i != keymap::kKeySpace)) return;
    if (i == keymap::kKeyLeftCtrl) fields_.ctrlDown = false;
    if (i == keymap::kKeySpace) fields_.spaceDown = false;
    if (fields_.restartArmed && !fields_.ctrlDown && !fields_.spaceDown && fields_.ctrlSpaceRestart) {
        fields_.restartArmed = false;
        StartTest();
    }
}

void KeyboardTester::CountKeyBeyondTable(bool pressed) {
    // No picture draws it; it is counted as a key of the picture would be.
    if (pressed) fields_.restartArmed = false;
    if (!beyondTableTested_) {
        beyondTableTested_ = true;
        ++testedCount_;
    }
    ShowCount();
}

void KeyboardTester::RefreshLockLamps() {
    bool state[keymap::kLampCount];
    ReadToggles(state);
    bool* shown[keymap::kLampCount] = {&fields_.numLockShown, &fields_.capsLockShown,
                                       &fields_.scrollLockShown};
    DrawingFrame frame(host_, DrawingFrame::WindowDC);
    for (int k = 0; k < keymap::kLampCount; ++k) {
        if (state[k] == *shown[k]) continue;
        *shown[k] = state[k];
        DrawLamp(k, state[k]);
    }
}

void KeyboardTester::SaveLockStates() {
    bool state[keymap::kLampCount];
    ReadToggles(state);
    fields_.numLockSaved = fields_.numLockShown = state[0];
    fields_.capsLockSaved = fields_.capsLockShown = state[1];
    fields_.scrollLockSaved = fields_.scrollLockShown = state[2];
}

void KeyboardTester::RestoreLockStates() {
    struct Lock {
        int vk;
        bool now;
        bool saved;
    };
    // A fresh reading, taken once the input waiting for the thread is in: the
    // lamps' fields were read inside the hook and can lag the real states, and
    // a press decided from them would change the user's machine.
    host_.CatchUpInput();
    bool now[keymap::kLampCount];
    ReadToggles(now);
    const Lock locks[] = {
        {static_cast<int>(kVkCapital), now[1], fields_.capsLockSaved},
        {static_cast<int>(kVkNumLock), now[0], fields_.numLockSaved},
        {static_cast<int>(kVkScroll), now[2], fields_.scrollLockSaved},
    };
    for (const Lock& lock : locks) {
        if (lock.now == lock.saved) continue;
        host_.SendKeyEvent(lock.vk, /*extended=*/true, /*keyUp=*/false);
        host_.SendKeyEvent(lock.vk, /*extended=*/true, /*keyUp=*/true);
    }
    RefreshLockLamps();
}

void KeyboardTester::OnPaint() {
    DrawingFrame frame(host_, DrawingFrame::PaintDC);
    DrawWholePicture();
    if (!fields_.testRunning) return;
    for (int i = 0; i <= keymap::kKeyLastKey; ++i) {
        if (!KeyTable[i].tested) continue;
        DrawKey(i, Band::Tested);
        if (i == keymap::kKeyEnter) DrawKey(keymap::kKeyEnterSecond, Band::Tested);
    }
    DimKeysOutsideProfile();
    DrawLamp(0, fields_.numLockShown);
    DrawLamp(1, fields_.capsLockShown);
    DrawLamp(2, fields_.scrollLockShown);
}

void KeyboardTester::OnTimer(int id) {
    // Only our own timers, and only while started: a WM_TIMER already queued
    // when Stop or a restart ended its timer draws nothing.
    if (id < 0 || id > kTimerLockLamps || !(pendingTimers_ & (1u << id))) return;
    if (id == kTimerLockLamps) {
        StopOwnTimer(id);
        host_.CatchUpInput();
        RefreshLockLamps();
        return;
    }
    DrawingFrame frame(host_, DrawingFrame::WindowDC);
    // With the geometry current now.
    DrawKey(keymap::kKeyHanja - kTimerHanja + id, Band::Tested);
    StopOwnTimer(id);
}

void KeyboardTester::OnDestroy() {
    // No event may reach the window once it goes, so the hook goes first.
    // Left in place it would also take the synthetic key events queued below
    // (Wine calls a thread's own low-level hook from inside its keybd_event)
    // and swallow the releases of left Shift and left Ctrl.
    if (host_.HookInstalled()) host_.RemoveHook();
    if (fields_.testRunning) RestoreLockStates();
    // Left Shift and left Ctrl are released whether or not they are held.
    host_.SendKeyEvent(static_cast<int>(kVkLShift), /*extended=*/false, /*keyUp=*/true);
    host_.SendKeyEvent(static_cast<int>(kVkLControl), /*extended=*/false, /*keyUp=*/true);
    host_.DeletePicture();
}

intptr_t KeyboardTester::OnPowerBroadcast(uintptr_t eventCode) {
    return eventCode == kPbtApmQuerySuspend ? kBroadcastQueryDeny : 1;
}

bool KeyboardTester::PreTranslateConsumes(uint32_t message, uintptr_t wParam) {
    return message == kWmKeyDown && wParam == kVkLaunchApp1;
}

int KeyboardTester::CaptionStringOffset(uint32_t lcid) {
    return lcid == kLcidChineseTaiwan ? kTraditionalCaptionOffset : 0;
}

}  // namespace keyboard_tester
