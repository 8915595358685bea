// A KeyboardHost that records every call in order and simulates just enough
// of the window to drive the keyboard tester core: the hook handle, the
// picture sheet, the controls and their data exchange with the bound fields,
// the lock toggles and the timers. It also checks, call by call, that every
// drawing step is one balanced frame in the order the host interface gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "keyboard_host.h"
#include "keyboard_tester.h"

namespace keyboard_tester::fakes {

enum class HostOp {
    InstallHook,
    RemoveHook,
    ShowHookFailure,
    PlayKeySound,
    SetStatusText,
    SetCountText,
    EnableStopButton,
    SetCaptionFromString,
    SystemDefaultLcid,
    ExchangeToControls,
    ExchangeFromControls,
    DeletePicture,
    PostDeletePictureFailure,
    LoadPicture,
    InvalidateWindow,
    AcquireWindowDC,
    ReleaseWindowDC,
    BeginPaint,
    EndPaint,
    CreateMemoryDC,
    DeleteMemoryDC,
    SelectPicture,
    RestoreSelection,
    BlitFromSheet,
    IsToggled,
    CatchUpInput,
    SendKeyEvent,
    StartTimer,
    StopTimer,
};

const char* HostOpName(HostOp op);

// One recorded call. The meaning of the fields depends on the operation:
//   PlayKeySound: a = soundId
//   SetStatusText, SetCountText: text
//   EnableStopButton: flag = enable
//   SetCaptionFromString: a = control id, b = string id
//   LoadPicture: a = resource id, flag = result
//   DeletePicture, InstallHook: flag = result
//   BlitFromSheet: a, b, c, d = left, top, width, height; band
//   IsToggled: a = vk, flag = result
//   SendKeyEvent: a = vk, flag = extended, keyUp
//   StartTimer: a = id, b = milliseconds; StopTimer: a = id
struct HostCall {
    explicit HostCall(HostOp o, int a0 = 0, int b0 = 0, int c0 = 0, int d0 = 0)
        : op(o), a(a0), b(b0), c(c0), d(d0) {}
    HostOp op;
    int a = 0, b = 0, c = 0, d = 0;
    Band band = Band::Idle;
    bool flag = false;
    bool keyUp = false;
    std::string text;
};

struct Blit {
    int left, top, width, height;
    Band band;
    bool operator==(const Blit&) const = default;
};

// One drawing step as recorded: where its context came from and what it drew.
struct Frame {
    bool paint = false;  // BeginPaint/EndPaint rather than GetDC/ReleaseDC
    std::vector<Blit> blits;
};

// The control side of the data exchange.
struct SimulatedControls {
    int comboSelection = 0;  // -1: none selected
    int autoLayoutCheck = 1;
    std::string statusEdit;
    int ctrlSpaceCheck = 1;
    int soundCheck = 1;
};

struct ResourceTally {
    int windowDCsAcquired = 0, windowDCsReleased = 0;
    int paintsBegun = 0, paintsEnded = 0;
    int memoryDCsCreated = 0, memoryDCsDeleted = 0;
    int selections = 0, restores = 0;
    int framesCompleted = 0;
};

class RecordingKeyboardHost : public KeyboardHost {
public:
    RecordingKeyboardHost();

    // The fields the data exchange copies to and from the controls.
    void Bind(KeyboardTestFields* fields) { bound_ = fields; }

    // --- behaviour knobs
    bool installHookSucceeds = true;
    bool loadPictureSucceeds = true;
    uint32_t lcid = 1033;
    // When set, a synthetic key-down of a lock key flips its toggle, as the
    // system would once it processes the queued event.
    bool applySyntheticLockPresses = false;
    // When set, IsToggled answers the states as they were at the last
    // CatchUpInput (or when lagging began): input still waiting for the
    // thread, as after lock presses in quick succession.
    void SetTogglesLag(bool lag);
    // When clear, calls are checked and tallied but not kept (long runs).
    bool recordCalls = true;

    // --- simulated state
    bool hookInstalled = false;
    bool pictureLoaded = false;
    int loadedPictureId = 0;
    std::string countText;
    bool stopEnabled = false;
    std::map<int, int> captions;  // control id -> string id
    std::map<int, int> timers;    // active timer id -> milliseconds
    SimulatedControls controls;
    void SetToggled(int vk, bool on) { toggles_[vk] = on; }
    bool Toggled(int vk) const;
    // The codes IsKeyDown answers as down (not recorded: a start reads them
    // all).
    std::set<int> keysDown;

    // --- the record
    const std::vector<HostCall>& calls() const { return calls_; }
    std::size_t callsMade() const { return callsMade_; }
    void ClearCalls() { calls_.clear(); }
    std::vector<HostCall> CallsOf(HostOp op) const;
    std::size_t CountOf(HostOp op) const;
    // The operations in order, leaving out the given ones.
    std::vector<HostOp> Ops(const std::vector<HostOp>& without = {}) const;
    std::vector<Blit> Blits() const;
    std::vector<Frame> Frames() const;

    // --- frame balance, checked as the calls come
    const ResourceTally& tally() const { return tally_; }
    const std::vector<std::string>& frameViolations() const { return violations_; }
    // Every frame opened was closed in order, none is open now, no copy was
    // made outside a frame, and every context was given back.
    bool FramesBalanced() const;
    std::string FrameReport() const;

    // --- KeyboardHost
    bool InstallHook() override;
    void RemoveHook() override;
    bool HookInstalled() const override { return hookInstalled; }
    void ShowHookFailure() override;
    void PlayKeySound(int soundId) override;
    void SetStatusText(const char* text) override;
    void SetCountText(const char* text) override;
    void EnableStopButton(bool enable) override;
    void SetCaptionFromString(int controlId, int stringId) override;
    uint32_t SystemDefaultLcid() override;
    void ExchangeToControls() override;
    void ExchangeFromControls() override;
    bool DeletePicture() override;
    void PostDeletePictureFailure() override;
    bool LoadPicture(int resourceId) override;
    void InvalidateWindow() override;
    void AcquireWindowDC() override;
    void ReleaseWindowDC() override;
    void BeginPaint() override;
    void EndPaint() override;
    void CreateMemoryDC() override;
    void DeleteMemoryDC() override;
    void SelectPicture() override;
    void RestoreSelection() override;
    void BlitFromSheet(int left, int top, int width, int height, Band band) override;
    bool IsToggled(int vk) override;
    bool IsKeyDown(int vk) override { return keysDown.count(vk) != 0; }
    void CatchUpInput() override;
    void SendKeyEvent(int vk, bool extended, bool keyUp) override;
    void StartTimer(int id, int milliseconds) override;
    void StopTimer(int id) override;

private:
    enum class FrameState { None, HaveDC, HaveMemoryDC, Selected, Restored, MemoryDeleted };

    void Record(HostCall call);
    void Step(HostOp op, FrameState from, FrameState to);

    KeyboardTestFields* bound_ = nullptr;
    std::map<int, bool> toggles_;
    bool togglesLag_ = false;
    std::map<int, bool> seenToggles_;  // what IsToggled answers while lagging
    std::vector<HostCall> calls_;
    std::size_t callsMade_ = 0;  // also counts calls not kept
    ResourceTally tally_;
    FrameState frameState_ = FrameState::None;
    bool framePaint_ = false;
    std::vector<std::string> violations_;
};

}  // namespace keyboard_tester::fakes
