// Long runs through the cores with hosts that tally resources: every window
// context, paint context, memory context and selection the cores take is given
// back, and at most one picture sheet is loaded at a time. (On Windows this
// would be GetGuiResources; under Wine that is a stub, so it is counted here.)
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "key_table.h"
#include "keyboard_tester.h"
#include "recording_keyboard_host.h"
#include "recording_mouse_controls.h"
#include "sampling_run.h"

namespace {

using keyboard_tester::KeyboardTester;
using keyboard_tester::fakes::RecordingKeyboardHost;
using namespace mouse_tester;
using namespace mouse_tester::testing;

TEST(ResourceBalance, HundredThousandKeyEventsGiveBackEveryContext) {
    RecordingKeyboardHost host;
    host.recordCalls = false;
    host.pictureLoaded = true;  // the window's US picture
    host.applySyntheticLockPresses = true;
    KeyboardTester tester(host);
    host.Bind(&tester.fields());
    tester.Initialize(1);

    std::mt19937 rng(20101);
    int picturesLoadedAtOnce = 0;
    int delivered = 0;
    for (int n = 0; delivered < 100000; ++n) {
        // Mostly key events of keys in the table, the layout keys included;
        // now and then a repaint, a timer, a layout choice, a stop and a start.
        // (Records 131 to 134 are lamps and Enter's second rectangle, no keys.)
        const keymap::KeyRecord& r = keymap::InitialKeyRecord(static_cast<int>(rng() % (keymap::kKeyLastKey + 1)));
        const uint32_t vk = r.vk == 143 ? 13 : r.vk;
        const uint32_t flags = r.vk == 143 ? 1 : 0;
        const uintptr_t kind = (n & 1) ? 257 : 256;
        if (host.HookInstalled()) {
            tester.OnKeyboardHook(0, kind, vk, r.scan, flags | ((n & 1) ? 0x80 : 0));
            ++delivered;
        }
        switch (rng() % 1000) {
        case 0: tester.OnPaint(); break;
        case 1: tester.OnTimer(1 + static_cast<int>(rng() % 2)); break;
        case 2:
            host.controls.comboSelection = static_cast<int>(rng() % 4);
            tester.ApplySelectedLayout();
            break;
        case 3: tester.StopTest(); break;
        case 4: tester.StartTest(); break;
        default: break;
        }
        if (!host.HookInstalled() && rng() % 50 == 0) tester.StartTest();
        picturesLoadedAtOnce = std::max(picturesLoadedAtOnce, host.pictureLoaded ? 1 : 0);
    }
    tester.OnDestroy();

    const auto& t = host.tally();
    EXPECT_TRUE(host.FramesBalanced()) << host.FrameReport();
    EXPECT_TRUE(host.frameViolations().empty());
    EXPECT_GE(t.windowDCsAcquired, delivered);  // at least one frame per key event
    EXPECT_EQ(t.windowDCsAcquired, t.windowDCsReleased);
    EXPECT_EQ(t.paintsBegun, t.paintsEnded);
    EXPECT_EQ(t.memoryDCsCreated, t.memoryDCsDeleted);
    EXPECT_EQ(t.selections, t.restores);
    EXPECT_EQ(t.framesCompleted, t.windowDCsAcquired + t.paintsBegun);
    EXPECT_LE(picturesLoadedAtOnce, 1);
}

// 100 runs of 1,100 polls each, started and stopped as the window does it;
// the sampling thread's procedure runs here, on the test's thread. Every run
// opens one drawing context and closes it, acquires the device, unacquires it
// and releases its thread handle, however it ended and whatever the reads gave.
TEST(ResourceBalance, HundredThousandMouseSamplesGiveBackEveryContext) {
    CallLog log;
    RecordingMouseControls controls(log);
    RecordingRunHost runHost(log);
    FakeMouseDevice device(log);
    RecordingCanvas canvas(log);
    RecordingSamplingHost samplingHost(log);
    device.logReads = false;
    canvas.logLines = false;
    samplingHost.logSleeps = false;
    MouseMeasurements measurements(controls);
    SamplingRun run(measurements, controls, runHost);

    constexpr int kRuns = 100, kPolls = 1100;  // 1 in 50 reads fails: over 100,000 samples
    std::mt19937 rng(20101);
    int opens = 0, closes = 0, acquires = 0, unacquires = 0, handles = 0, lostReads = 0, samples = 0;
    for (int r = 0; r < kRuns; ++r) {
        measurements.options.resolutionMode = r % 2;
        run.OnStart();
        ASSERT_TRUE(run.Running());
        for (int p = 0; p < kPolls; ++p) {
            DeviceRead read;
            switch (rng() % 50) {
            case 0: read.result = kDiErrInputLost; ++lostReads; break;
            case 1: read.result = kDiErrNotAcquired; ++lostReads; break;
            case 2: read.result = -1; break;  // any other failure
            default:
                read.state.lX = static_cast<int32_t>(rng() % 41) - 20;
                read.state.lY = static_cast<int32_t>(rng() % 41) - 20;
                read.state.lZ = (rng() % 10 == 0) ? 120 * (static_cast<int32_t>(rng() % 5) - 2) : 0;
                for (uint8_t& b : read.state.rgbButtons) b = (rng() % 8 == 0) ? 0x80 : 0;
                ++samples;
            }
            device.script.push_back(read);
        }
        // The window stops the run (Stop, or Start again, or Exit) at the last poll.
        device.afterRead = [&, reads = 0](int) mutable {
            if (++reads == kPolls) {
                if (r % 3 == 0) run.OnStop();
                else run.stopRequested.store(1);
            }
        };
        run.SamplingThreadProc(device, canvas, samplingHost);
        EXPECT_FALSE(run.Running());
        EXPECT_EQ(run.stopRequested.load(), 0);
        for (const std::string& line : log.Take()) {
            opens += line == "dc open";
            closes += line == "dc close";
            acquires += line == "acquire";
            unacquires += line == "unacquire";
            handles += line == "close handle";
        }
    }
    run.EndRun();
    EXPECT_GE(samples, 100000);
    EXPECT_EQ(opens, kRuns);
    EXPECT_EQ(closes, kRuns);
    EXPECT_EQ(unacquires, kRuns);
    EXPECT_EQ(handles, kRuns);
    EXPECT_EQ(acquires, kRuns + lostReads);  // one per run, one per lost read
}

}  // namespace
