// The keyboard tester's host for the core benchmarks: it draws, plays and
// shows nothing, and keeps only what the compiler must not drop.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "keyboard_host.h"

namespace bench {

// One key event's codes, and the two keys both keyboard benchmarks send.
struct Key {
    uint32_t vk, scan, flags;
};
constexpr Key kTypical{0x41, 0x1E, 0};  // A, key index 42
constexpr Key kLate{0x13, 0x45, 0};     // Pause, key index 123

class NullKeyboardHost : public keyboard_tester::KeyboardHost {
public:
    bool InstallHook() override { return installed_ = true; }
    void RemoveHook() override { installed_ = false; }
    bool HookInstalled() const override { return installed_; }
    void ShowHookFailure() override {}
    void PlayKeySound(int) override {}
    void SetStatusText(const char* text) override { benchmark::DoNotOptimize(text); }
    void SetCountText(const char* text) override { benchmark::DoNotOptimize(text); }
    void EnableStopButton(bool) override {}
    void SetCaptionFromString(int, int) override {}
    uint32_t SystemDefaultLcid() override { return 2052; }
    void ExchangeToControls() override {}
    void ExchangeFromControls() override {}
    bool DeletePicture() override { return true; }
    void PostDeletePictureFailure() override {}
    bool LoadPicture(int) override { return true; }
    void InvalidateWindow() override {}
    void AcquireWindowDC() override {}
    void ReleaseWindowDC() override {}
    void BeginPaint() override {}
    void EndPaint() override {}
    void CreateMemoryDC() override {}
    void DeleteMemoryDC() override {}
    void SelectPicture() override {}
    void RestoreSelection() override {}
    void BlitFromSheet(int left, int top, int, int, keyboard_tester::Band) override {
        benchmark::DoNotOptimize(left + top);
    }
    bool IsToggled(int) override { return false; }
    void CatchUpInput() override {}
    void SendKeyEvent(int, bool, bool) override {}
    void StartTimer(int, int) override {}
    void StopTimer(int) override {}
    // Called only with key timing attached, for a key that chattered.
    void FrameKey(int left, int top, int, int) override { benchmark::DoNotOptimize(left + top); }

private:
    bool installed_ = false;
};

}  // namespace bench
