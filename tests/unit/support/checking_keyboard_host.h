// A keyboard host that draws nothing and checks how the core uses it: every
// drawing frame opens and closes in order, nothing is blitted outside a frame
// or from outside the picture sheet, and every device context, memory context,
// selection and loaded picture is given back. Cheap enough for long runs
// (fuzzing, benchmarks, leak counts); it keeps counters, not a call log.
#pragma once

#include <cstdint>
#include <string>

#include "keyboard_host.h"
#include "sheet_geometry.h"

namespace keyboard_tester {

// Models drawing as a small state machine: which window context is open, whether a memory context
// exists and whether the picture is selected in it. The order it accepts is AcquireWindowDC or
// BeginPaint, CreateMemoryDC, SelectPicture, any blits, RestoreSelection, DeleteMemoryDC, then the
// matching ReleaseWindowDC or EndPaint. A call out of order is noted in fault but still carried
// out and counted, so a run goes on and the test reads fault and FramesBalanced afterwards. Hook,
// picture and lock keys are plain flags that a test can preset and the calls then update.
class CheckingKeyboardHost : public KeyboardHost {
public:
    // --- what the test sets
    bool installHookResult = true;
    bool loadPictureResult = true;
    bool numLock = false, capsLock = false, scrollLock = false;

    // --- what the core did
    bool hookInstalled = false;
    // A test may set this by hand to start with a picture in place; deleting that one then counts
    // in pictureDeletes with no matching load.
    bool pictureLoaded = false;
    std::string statusText, countText;
    bool stopEnabled = false;
    int lastSoundId = 0;
    uint64_t soundsPlayed = 0;
    uint64_t blits = 0;
    uint64_t windowDCs = 0, windowDCReleases = 0, paints = 0, paintEnds = 0;
    uint64_t memoryDCs = 0, memoryDCDeletes = 0, selections = 0, restores = 0;
    uint64_t pictureLoads = 0, pictureDeletes = 0;
    // Installs count attempts, refused ones included, and removals count calls even when no hook
    // is in, so the two need not be equal.
    uint64_t hookInstalls = 0, hookRemovals = 0, hookFailureBoxes = 0;
    uint64_t keyEventsSent = 0;
    // First misuse seen, empty while there is none.
    std::string fault;

    // The counters catch what the flags alone would miss: restoring a selection twice leaves
    // selected_ false, but restores is then one ahead of selections. The hook, the picture and
    // fault are not looked at here, so a test checks those separately.
    bool FramesBalanced() const {
        return dc_ == Dc::None && !memoryDC_ && !selected_ && windowDCs == windowDCReleases &&
               paints == paintEnds && memoryDCs == memoryDCDeletes && selections == restores;
    }
    bool InFrame() const { return dc_ != Dc::None; }

    // --- KeyboardHost
    bool InstallHook() override {
        ++hookInstalls;
        if (hookInstalled) Fail("a second hook installed");
        // Takes the preset result as it is, so a refused install leaves the flag false even if a
        // hook was in before.
        hookInstalled = installHookResult;
        return hookInstalled;
    }
    void RemoveHook() override {
        ++hookRemovals;
        hookInstalled = false;
    }
    bool HookInstalled() const override { return hookInstalled; }
    void ShowHookFailure() override { ++hookFailureBoxes; }
    void PlayKeySound(int soundId) override {
        lastSoundId = soundId;
        ++soundsPlayed;
    }
    void SetStatusText(const char* text) override { statusText = text; }
    void SetCountText(const char* text) override { countText = text; }
    void EnableStopButton(bool enable) override { stopEnabled = enable; }
    void SetCaptionFromString(int, int) override {}
    // A fixed value keeps runs independent of the locale of the machine.
    uint32_t SystemDefaultLcid() override { return 2052; }
    void ExchangeToControls() override {}
    void ExchangeFromControls() override {}
    bool DeletePicture() override {
        // Deleting with no picture loaded returns false and is neither a fault nor counted.
        if (!pictureLoaded) return false;
        if (selected_) Fail("picture deleted while selected");
        pictureLoaded = false;
        ++pictureDeletes;
        return true;
    }
    void ShowDeletePictureFailure() override {}
    bool LoadPicture(int) override {
        // Checked before the preset result, so loading over a picture is a fault even when the
        // load itself is set to fail. A failed load leaves pictureLoaded unchanged.
        if (pictureLoaded) Fail("a picture loaded over a loaded one");
        if (loadPictureResult) {
            pictureLoaded = true;
            ++pictureLoads;
        }
        return loadPictureResult;
    }
    void InvalidateWindow() override {}

    void AcquireWindowDC() override {
        if (dc_ != Dc::None) Fail("GetDC inside a frame");
        dc_ = Dc::Window;
        ++windowDCs;
    }
    void ReleaseWindowDC() override {
        if (dc_ != Dc::Window || memoryDC_) Fail("ReleaseDC out of order");
        dc_ = Dc::None;
        ++windowDCReleases;
    }
    void BeginPaint() override {
        if (dc_ != Dc::None) Fail("BeginPaint inside a frame");
        dc_ = Dc::Paint;
        ++paints;
    }
    void EndPaint() override {
        if (dc_ != Dc::Paint || memoryDC_) Fail("EndPaint out of order");
        dc_ = Dc::None;
        ++paintEnds;
    }
    void CreateMemoryDC() override {
        if (dc_ == Dc::None || memoryDC_) Fail("CreateCompatibleDC out of order");
        memoryDC_ = true;
        ++memoryDCs;
    }
    void DeleteMemoryDC() override {
        if (!memoryDC_ || selected_) Fail("DeleteDC out of order");
        memoryDC_ = false;
        ++memoryDCDeletes;
    }
    void SelectPicture() override {
        if (!memoryDC_ || selected_) Fail("SelectObject out of order");
        selected_ = true;
        ++selections;
    }
    void RestoreSelection() override {
        if (!selected_) Fail("selection restored twice");
        selected_ = false;
        ++restores;
    }
    void BlitFromSheet(int left, int top, int width, int height, Band band) override {
        if (!selected_) Fail("BitBlt outside a frame");
        // The band's value is a vertical offset into the sheet, so one key rectangle can be read
        // from different bands; left and width are not shifted.
        const int sourceTop = top + static_cast<int>(band);
        // The right and bottom limits are exclusive: a rectangle ending exactly at kSheetWidth or
        // kSheetHeight passes, one pixel more is a fault.
        if (left < 0 || top < 0 || width < 0 || height < 0 || left + width > keymap::kSheetWidth ||
            sourceTop + height > keymap::kSheetHeight)
            Fail("BitBlt from outside the picture sheet");
        ++blits;
    }

    bool IsToggled(int vk) override {
        switch (vk) {
        case 144: return numLock;
        case 20: return capsLock;
        case 145: return scrollLock;
        default: return false;
        }
    }
    // A synthetic lock press toggles the state at its key-down, as the system does.
    void SendKeyEvent(int vk, bool, bool keyUp) override {
        ++keyEventsSent;
        // Key-ups are counted but change nothing, so a full press adds two to keyEventsSent and
        // flips the lock once.
        if (keyUp) return;
        if (vk == 144) numLock = !numLock;
        if (vk == 20) capsLock = !capsLock;
        if (vk == 145) scrollLock = !scrollLock;
    }
    // No timer ever fires from here; a test that needs a tick has to call the core itself.
    void StartTimer(int, int) override {}
    void StopTimer(int) override {}

private:
    // Window and Paint are kept apart so that a context closed by the wrong call, such as EndPaint
    // after AcquireWindowDC, is caught.
    enum class Dc { None, Window, Paint };
    void Fail(const char* what) {
        // Keeps the first message only, since later ones may just follow from the first wrong
        // step.
        if (fault.empty()) fault = what;
    }
    Dc dc_ = Dc::None;
    bool memoryDC_ = false;
    bool selected_ = false;
};

}  // namespace keyboard_tester
