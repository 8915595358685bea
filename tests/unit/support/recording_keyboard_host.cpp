/*
 * Host methods first log the call through Record, then update the simulated state, the resource
 * tallies and the frame state that Step moves along. A drawing frame runs from AcquireWindowDC or
 * BeginPaint through CreateMemoryDC, SelectPicture, the copies, RestoreSelection and
 * DeleteMemoryDC to ReleaseWindowDC or EndPaint. Misuse neither throws nor stops the run: it adds
 * a line to violations_, so a test has to ask FramesBalanced for the verdict. CallsOf, Ops, Blits
 * and Frames read only the kept calls, while the tallies and violations build up even when
 * recordCalls is off.
 */
#include "recording_keyboard_host.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace keyboard_tester::fakes {

namespace {

// The values of Windows' VK_CAPITAL, VK_NUMLOCK and VK_SCROLL: 0x14, 0x90 and 0x91.
constexpr int kVkCapital = 20;
constexpr int kVkNumLock = 144;
constexpr int kVkScroll = 145;

bool IsLockVk(int vk) {
    return vk == kVkCapital || vk == kVkNumLock || vk == kVkScroll;
}

// The call comes in by value and goes back out, so the helper can wrap a constructor inside the
// argument of Record. text must not be null, since it is assigned to a std::string; the characters
// are copied, so the caller's buffer may change afterwards.
HostCall WithText(HostCall call, const char* text) {
    call.text = text;
    return call;
}

// Only SendKeyEvent passes keyUp; for the other operations it stays false.
HostCall WithFlag(HostCall call, bool flag, bool keyUp = false) {
    call.flag = flag;
    call.keyUp = keyUp;
    return call;
}

HostCall WithBand(HostCall call, Band band) {
    call.band = band;
    return call;
}

}  // namespace

// There is no default case, so a compiler can warn when a new HostOp has no name here. Until it
// gets one, its violations would read "? out of order".
const char* HostOpName(HostOp op) {
    switch (op) {
        case HostOp::InstallHook: return "InstallHook";
        case HostOp::RemoveHook: return "RemoveHook";
        case HostOp::ShowHookFailure: return "ShowHookFailure";
        case HostOp::PlayKeySound: return "PlayKeySound";
        case HostOp::SetStatusText: return "SetStatusText";
        case HostOp::SetCountText: return "SetCountText";
        case HostOp::EnableStopButton: return "EnableStopButton";
        case HostOp::SetCaptionFromString: return "SetCaptionFromString";
        case HostOp::SystemDefaultLcid: return "SystemDefaultLcid";
        case HostOp::ExchangeToControls: return "ExchangeToControls";
        case HostOp::ExchangeFromControls: return "ExchangeFromControls";
        case HostOp::DeletePicture: return "DeletePicture";
        case HostOp::PostDeletePictureFailure: return "PostDeletePictureFailure";
        case HostOp::LoadPicture: return "LoadPicture";
        case HostOp::InvalidateWindow: return "InvalidateWindow";
        case HostOp::AcquireWindowDC: return "AcquireWindowDC";
        case HostOp::ReleaseWindowDC: return "ReleaseWindowDC";
        case HostOp::BeginPaint: return "BeginPaint";
        case HostOp::EndPaint: return "EndPaint";
        case HostOp::CreateMemoryDC: return "CreateMemoryDC";
        case HostOp::DeleteMemoryDC: return "DeleteMemoryDC";
        case HostOp::SelectPicture: return "SelectPicture";
        case HostOp::RestoreSelection: return "RestoreSelection";
        case HostOp::BlitFromSheet: return "BlitFromSheet";
        case HostOp::IsToggled: return "IsToggled";
        case HostOp::CatchUpInput: return "CatchUpInput";
        case HostOp::SendKeyEvent: return "SendKeyEvent";
        case HostOp::StartTimer: return "StartTimer";
        case HostOp::StopTimer: return "StopTimer";
    }
    return "?";
}

RecordingKeyboardHost::RecordingKeyboardHost() {
    toggles_[kVkNumLock] = false;
    toggles_[kVkCapital] = false;
    toggles_[kVkScroll] = false;
}

// Looks the key up with find because operator[] would insert an entry and cannot be used in a
// const method. A key that was never set counts as off.
bool RecordingKeyboardHost::Toggled(int vk) const {
    auto it = toggles_.find(vk);
    return it != toggles_.end() && it->second;
}

// The count goes up before anything is checked, so a violation found during the third call says
// "call 3". ClearCalls empties calls_ but leaves the count alone, so after it the number no longer
// matches a position in calls_.
void RecordingKeyboardHost::Record(HostCall call) {
    ++callsMade_;
    if (recordCalls) calls_.push_back(std::move(call));
}

std::vector<HostCall> RecordingKeyboardHost::CallsOf(HostOp op) const {
    std::vector<HostCall> out;
    for (const HostCall& c : calls_) {
        if (c.op == op) out.push_back(c);
    }
    return out;
}

std::size_t RecordingKeyboardHost::CountOf(HostOp op) const {
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [op](const HostCall& c) { return c.op == op; }));
}

// With BeginPaint, IsToggled, EndPaint recorded and IsToggled left out, the result is BeginPaint,
// EndPaint. Repeated operations stay repeated.
std::vector<HostOp> RecordingKeyboardHost::Ops(const std::vector<HostOp>& without) const {
    std::vector<HostOp> out;
    for (const HostCall& c : calls_) {
        if (std::find(without.begin(), without.end(), c.op) == without.end()) out.push_back(c.op);
    }
    return out;
}

std::vector<Blit> RecordingKeyboardHost::Blits() const {
    std::vector<Blit> out;
    for (const HostCall& c : calls_) {
        if (c.op == HostOp::BlitFromSheet) out.push_back({c.a, c.b, c.c, c.d, c.band});
    }
    return out;
}

// Rebuilds the frames from the kept calls alone, without looking at frameState_. If ClearCalls ran
// in the middle of a frame, the opening call is gone and the copies that follow belong to no frame
// here, though Blits still returns them.
std::vector<Frame> RecordingKeyboardHost::Frames() const {
    std::vector<Frame> out;
    bool open = false;
    for (const HostCall& c : calls_) {
        if (c.op == HostOp::AcquireWindowDC || c.op == HostOp::BeginPaint) {
            out.push_back(Frame{c.op == HostOp::BeginPaint, {}});
            open = true;
        } else if (c.op == HostOp::ReleaseWindowDC || c.op == HostOp::EndPaint) {
            open = false;
        } else if (c.op == HostOp::BlitFromSheet && open) {
            // The open flag keeps a copy made after the closing call from being added to the frame
            // before it, and keeps back() from being used on an empty list.
            out.back().blits.push_back({c.a, c.b, c.c, c.d, c.band});
        }
    }
    return out;
}

// Ask between frames: in the middle of one the state is not None and the answer is false. Neither
// violations_ nor the tallies are reset by ClearCalls, so one violation makes the answer false for
// the rest of this object's life.
bool RecordingKeyboardHost::FramesBalanced() const {
    const ResourceTally& t = tally_;
    return violations_.empty() && frameState_ == FrameState::None &&
           t.windowDCsAcquired == t.windowDCsReleased && t.paintsBegun == t.paintsEnded &&
           t.memoryDCsCreated == t.memoryDCsDeleted && t.selections == t.restores;
}

// Gives the numbers behind FramesBalanced as pairs of opened and closed, such as "GetDC
// 2/ReleaseDC 2", then one indented line for each violation. The frames figure counts closing
// calls, including those that came out of order.
std::string RecordingKeyboardHost::FrameReport() const {
    std::ostringstream s;
    const ResourceTally& t = tally_;
    s << "GetDC " << t.windowDCsAcquired << "/ReleaseDC " << t.windowDCsReleased << ", BeginPaint "
      << t.paintsBegun << "/EndPaint " << t.paintsEnded << ", memory DCs " << t.memoryDCsCreated
      << "/" << t.memoryDCsDeleted << ", selections " << t.selections << "/" << t.restores
      << ", frames " << t.framesCompleted
      << (frameState_ == FrameState::None ? "" : ", a frame is still open");
    for (const std::string& v : violations_) s << "\n  " << v;
    return s.str();
}

// The state moves to the target even after a violation, so one mistake is reported once and not
// again at each later step. If CreateMemoryDC is skipped, SelectPicture finds HaveDC instead of
// HaveMemoryDC and is reported; the state is then Selected and RestoreSelection passes.
void RecordingKeyboardHost::Step(HostOp op, FrameState from, FrameState to) {
    if (frameState_ != from) {
        violations_.push_back(std::string(HostOpName(op)) + " out of order (call " +
                              std::to_string(callsMade_) + ")");
    }
    frameState_ = to;
}

bool RecordingKeyboardHost::InstallHook() {
    Record(WithFlag(HostCall(HostOp::InstallHook), installHookSucceeds));
    // SetWindowsHookExW with a hook already held would leak the first one.
    if (hookInstalled) violations_.push_back("InstallHook while a hook is installed");
    hookInstalled = installHookSucceeds;
    return installHookSucceeds;
}

void RecordingKeyboardHost::RemoveHook() {
    Record(HostCall(HostOp::RemoveHook));
    hookInstalled = false;
}

void RecordingKeyboardHost::ShowHookFailure() {
    Record(HostCall(HostOp::ShowHookFailure));
}

void RecordingKeyboardHost::PlayKeySound(int soundId) {
    Record(HostCall(HostOp::PlayKeySound, soundId));
}

void RecordingKeyboardHost::SetStatusText(const char* text) {
    Record(WithText(HostCall(HostOp::SetStatusText), text));
    // Only the control changes, not the bound field. ExchangeFromControls carries the text into
    // the field; an ExchangeToControls before that overwrites it with the field's old text.
    controls.statusEdit = text;
}

void RecordingKeyboardHost::SetCountText(const char* text) {
    Record(WithText(HostCall(HostOp::SetCountText), text));
    countText = text;
}

void RecordingKeyboardHost::EnableStopButton(bool enable) {
    Record(WithFlag(HostCall(HostOp::EnableStopButton), enable));
    stopEnabled = enable;
}

void RecordingKeyboardHost::SetCaptionFromString(int controlId, int stringId) {
    Record(HostCall(HostOp::SetCaptionFromString, controlId, stringId));
    captions[controlId] = stringId;
}

uint32_t RecordingKeyboardHost::SystemDefaultLcid() {
    Record(HostCall(HostOp::SystemDefaultLcid, static_cast<int>(lcid)));
    return lcid;
}

void RecordingKeyboardHost::ExchangeToControls() {
    Record(HostCall(HostOp::ExchangeToControls));
    // Without Bind the exchange is still recorded but copies nothing.
    if (!bound_) return;
    // In the binding order: combo, Auto Lang, status line, Ctrl+Space, sound.
    controls.comboSelection = bound_->layoutIndex;
    controls.autoLayoutCheck = bound_->autoLayout;
    controls.statusEdit = bound_->statusText;
    controls.ctrlSpaceCheck = bound_->ctrlSpaceRestart;
    controls.soundCheck = bound_->soundOn;
}

void RecordingKeyboardHost::ExchangeFromControls() {
    Record(HostCall(HostOp::ExchangeFromControls));
    if (!bound_) return;
    bound_->layoutIndex = controls.comboSelection;
    bound_->autoLayout = controls.autoLayoutCheck;
    bound_->statusText = controls.statusEdit;
    bound_->ctrlSpaceRestart = controls.ctrlSpaceCheck;
    bound_->soundOn = controls.soundCheck;
}

bool RecordingKeyboardHost::DeletePicture() {
    // Read before the state is cleared: deleting succeeds only while a picture is loaded, so a
    // second delete in a row returns false.
    const bool ok = pictureLoaded;
    Record(WithFlag(HostCall(HostOp::DeletePicture), ok));
    pictureLoaded = false;
    loadedPictureId = 0;
    return ok;
}

void RecordingKeyboardHost::PostDeletePictureFailure() {
    Record(HostCall(HostOp::PostDeletePictureFailure));
}

bool RecordingKeyboardHost::LoadPicture(int resourceId) {
    Record(WithFlag(HostCall(HostOp::LoadPicture, resourceId), loadPictureSucceeds));
    // Loading over a picture still held would leak it.
    if (pictureLoaded) violations_.push_back("LoadPicture while a picture is loaded");
    pictureLoaded = loadPictureSucceeds;
    // 0 stands for no picture, after a failed load as well as after DeletePicture.
    loadedPictureId = loadPictureSucceeds ? resourceId : 0;
    return loadPictureSucceeds;
}

void RecordingKeyboardHost::InvalidateWindow() {
    Record(HostCall(HostOp::InvalidateWindow));
}

void RecordingKeyboardHost::AcquireWindowDC() {
    Record(HostCall(HostOp::AcquireWindowDC));
    ++tally_.windowDCsAcquired;
    Step(HostOp::AcquireWindowDC, FrameState::None, FrameState::HaveDC);
    // Both ways of opening a frame lead to HaveDC, so the state alone cannot tell them apart. This
    // flag remembers which one was used until the closing call checks it.
    framePaint_ = false;
}

void RecordingKeyboardHost::ReleaseWindowDC() {
    Record(HostCall(HostOp::ReleaseWindowDC));
    ++tally_.windowDCsReleased;
    // Step would accept this mix-up, because both closing calls expect MemoryDeleted.
    if (framePaint_) violations_.push_back("ReleaseWindowDC closes a BeginPaint frame");
    Step(HostOp::ReleaseWindowDC, FrameState::MemoryDeleted, FrameState::None);
    ++tally_.framesCompleted;
}

void RecordingKeyboardHost::BeginPaint() {
    Record(HostCall(HostOp::BeginPaint));
    ++tally_.paintsBegun;
    Step(HostOp::BeginPaint, FrameState::None, FrameState::HaveDC);
    framePaint_ = true;
}

void RecordingKeyboardHost::EndPaint() {
    Record(HostCall(HostOp::EndPaint));
    ++tally_.paintsEnded;
    if (!framePaint_) violations_.push_back("EndPaint closes a GetDC frame");
    Step(HostOp::EndPaint, FrameState::MemoryDeleted, FrameState::None);
    ++tally_.framesCompleted;
}

void RecordingKeyboardHost::CreateMemoryDC() {
    Record(HostCall(HostOp::CreateMemoryDC));
    ++tally_.memoryDCsCreated;
    Step(HostOp::CreateMemoryDC, FrameState::HaveDC, FrameState::HaveMemoryDC);
}

void RecordingKeyboardHost::DeleteMemoryDC() {
    Record(HostCall(HostOp::DeleteMemoryDC));
    ++tally_.memoryDCsDeleted;
    Step(HostOp::DeleteMemoryDC, FrameState::Restored, FrameState::MemoryDeleted);
}

void RecordingKeyboardHost::SelectPicture() {
    Record(HostCall(HostOp::SelectPicture));
    ++tally_.selections;
    Step(HostOp::SelectPicture, FrameState::HaveMemoryDC, FrameState::Selected);
}

void RecordingKeyboardHost::RestoreSelection() {
    Record(HostCall(HostOp::RestoreSelection));
    ++tally_.restores;
    Step(HostOp::RestoreSelection, FrameState::Selected, FrameState::Restored);
}

void RecordingKeyboardHost::BlitFromSheet(int left, int top, int width, int height, Band band) {
    Record(WithBand(HostCall(HostOp::BlitFromSheet, left, top, width, height), band));
    // Does not go through Step, as a copy leaves the state at Selected and a frame may hold many
    // of them.
    if (frameState_ != FrameState::Selected) violations_.push_back("BlitFromSheet outside a frame");
}

void RecordingKeyboardHost::SetTogglesLag(bool lag) {
    togglesLag_ = lag;
    // The snapshot is taken at the switch itself, so IsToggled has answers to give before the
    // first CatchUpInput.
    seenToggles_ = toggles_;
}

bool RecordingKeyboardHost::IsToggled(int vk) {
    // In the lagging case operator[] adds a missing key as false, which agrees with Toggled. A
    // test that needs the real state during a lag can call Toggled, which reads toggles_ directly.
    const bool on = togglesLag_ ? seenToggles_[vk] : Toggled(vk);
    Record(WithFlag(HostCall(HostOp::IsToggled, vk), on));
    return on;
}

void RecordingKeyboardHost::CatchUpInput() {
    Record(HostCall(HostOp::CatchUpInput));
    seenToggles_ = toggles_;
}

void RecordingKeyboardHost::SendKeyEvent(int vk, bool extended, bool keyUp) {
    Record(WithFlag(HostCall(HostOp::SendKeyEvent, vk), extended, keyUp));
    // Flips on the key-down only; a press and its release would otherwise flip twice and change
    // nothing. With Num Lock off, down and up of 144 leave it on. During a lag IsToggled shows the
    // flip only after CatchUpInput, because seenToggles_ is not touched here.
    if (applySyntheticLockPresses && !keyUp && IsLockVk(vk)) toggles_[vk] = !toggles_[vk];
}

void RecordingKeyboardHost::StartTimer(int id, int milliseconds) {
    Record(HostCall(HostOp::StartTimer, id, milliseconds));
    // No time passes in this host and no timer fires by itself; the map only says which ones are
    // active. Starting an id again replaces its interval.
    timers[id] = milliseconds;
}

void RecordingKeyboardHost::StopTimer(int id) {
    Record(HostCall(HostOp::StopTimer, id));
    // Stopping a timer that is not active is recorded and changes nothing else.
    timers.erase(id);
}

}  // namespace keyboard_tester::fakes
