// The queue that carries the sampling thread's control updates and trace
// segments to the GUI thread: the order of the updates, what may be coalesced
// and what never is, a GUI thread that falls behind, and the ends of runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "control_update_queue.h"
#include "recording_mouse_controls.h"
#include "sampling_run.h"

namespace mouse_tester {
namespace {

using testing::CallLog;
using testing::DeviceRead;
using testing::FakeMouseDevice;
using testing::RecordingCanvas;
using testing::RecordingMouseControls;
using testing::RecordingRunHost;
using testing::RecordingSamplingHost;
using Lines = std::vector<std::string>;

DIMOUSESTATE2 Sample(int32_t x, int32_t y, int32_t z, uint8_t button0, uint8_t button3 = 0) {
    DIMOUSESTATE2 s{};
    s.lX = x;
    s.lY = y;
    s.lZ = z;
    s.rgbButtons[0] = button0;
    s.rgbButtons[3] = button3;
    return s;
}

void Poll(MouseMeasurements& m, const DIMOUSESTATE2& sample) {
    m.sample = sample;
    m.MeasureMotion();
    m.MeasureWheel();
    m.MeasureButtons();
}

Lines Matching(const Lines& lines, const std::string& part) {
    Lines found;
    for (const auto& line : lines) {
        if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
}

class UpdateQueueTest : public ::testing::Test {
protected:
    UpdateQueueTest() { m.runOptions.resolutionMode = 1; }

    CallLog log;
    RecordingMouseControls window{log};
    RecordingCanvas trace{log};
    ControlUpdateQueue queue{window, trace};
    MouseMeasurements m{queue};
};

// Applied one poll at a time, the queue gives the window exactly what the
// measurements would have done to it directly, in the same order.
TEST_F(UpdateQueueTest, EachPollArrivesAsMadeInItsOrder) {
    CallLog directLog;
    RecordingMouseControls directWindow{directLog};
    MouseMeasurements direct{directWindow};
    direct.runOptions.resolutionMode = 1;
    const DIMOUSESTATE2 polls[] = {
        Sample(0, 0, 0, 0),                  // nothing
        Sample(3, -4, 120, 0x80, 0x80),      // everything at once
        Sample(-7, 0, -360, 0x80, 0),        // a release
        Sample(0, 2, 60, 0),                 // a part of a notch
    };
    m.ResetMeasurements();
    direct.ResetMeasurements();
    for (const auto& sample : polls) {
        Poll(m, sample);
        Poll(direct, sample);
        queue.Apply();
        EXPECT_EQ(log.Take(), directLog.Take());
    }
    EXPECT_TRUE(queue.Empty());
}

TEST_F(UpdateQueueTest, TextsOfAControlCoalesceWhileStepsAndSwapsAreAllCarriedOut) {
    for (int n = 0; n < 3; ++n) Poll(m, Sample(1, 0, 120, n % 2 ? 0 : 0x80));
    EXPECT_EQ(queue.Apply(), 3u * (4 + 5 + 4));
    const Lines lines = log.Take();
    EXPECT_EQ(Matching(lines, "1013 text"), Lines{"1013 text 3"});
    EXPECT_EQ(Matching(lines, "1006 text"), Lines{"1006 text 3"});
    EXPECT_EQ(Matching(lines, "1004 PBM_"), (Lines{"1004 PBM_SETSTEP 1 0", "1004 PBM_STEPIT 0 0",
                                                  "1004 PBM_SETSTEP 1 0", "1004 PBM_STEPIT 0 0",
                                                  "1004 PBM_SETSTEP 1 0", "1004 PBM_STEPIT 0 0"}));
    EXPECT_EQ(Matching(lines, "1026"), (Lines{"1026 TBM_SETPOS 1 49", "1026 TBM_SETPOS 1 48", "1026 TBM_SETPOS 1 47"}));
    EXPECT_EQ(Matching(lines, "style"), (Lines{"1039 style hidden", "1031 style visible", "1031 style hidden",
                                               "1039 style visible", "1039 style hidden", "1031 style visible"}));
    // The last poll's updates keep their order: motion, wheel, buttons.
    const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    EXPECT_LT(at("1013 text 3"), at("1006 text 3"));
    EXPECT_LT(at("1006 text 3"), at("1026 TBM_SETPOS 1 47"));
    EXPECT_LT(at("1026 TBM_SETPOS 1 47"), static_cast<long>(lines.size()) - 4);  // the last swap closes the list
    EXPECT_EQ(lines.back(), "1031 invalidate");
}

TEST_F(UpdateQueueTest, EachUpdateIsCarriedOutOnceAndLaterOnesWaitForTheNextApply) {
    Poll(m, Sample(5, 0, 0, 0));
    EXPECT_EQ(queue.Apply(), 4u);
    EXPECT_EQ(log.Take(), (Lines{"1013 text 5", "1023 text 5", "1016 text 5", "1027 text 0"}));
    EXPECT_EQ(queue.Apply(), 0u);
    EXPECT_EQ(log.Take(), Lines{});
    Poll(m, Sample(0, 0, -120, 0));
    EXPECT_EQ(queue.Apply(), 5u);
    EXPECT_EQ(Matching(log.Take(), "1007 text"), Lines{"1007 text 1"});
}

TEST_F(UpdateQueueTest, TheRingIsReusedRoundAndRound) {
    for (int32_t n = 1; n <= 3 * static_cast<int32_t>(ControlUpdateQueue::kCapacity); ++n) {
        Poll(m, Sample(0, 0, 120, 0));
        if (n % 100 == 0) queue.Apply();
    }
    queue.Apply();
    const Lines lines = log.Take();
    EXPECT_EQ(Matching(lines, "PBM_STEPIT").size(), 3 * ControlUpdateQueue::kCapacity);
    EXPECT_EQ(Matching(lines, "1006 text").back(), "1006 text " + std::to_string(3 * ControlUpdateQueue::kCapacity));
    EXPECT_EQ(queue.Lost(), 0u);
}

// The sampling run with a GUI thread that does not keep up.
class QueuedRunTest : public UpdateQueueTest {
protected:
    RecordingRunHost runHost{log};
    SamplingRun run{m, window, runHost, &queue};
    FakeMouseDevice device{log};
    RecordingSamplingHost host{log};

    QueuedRunTest() {
        device.logReads = false;
        host.logSleeps = false;
    }

    // The sampling thread's procedure, run here; its trace goes through the queue.
    void RunThread() {
        run.samplingThread.store(RecordingRunHost::kFakeThread);
        run.SamplingThreadProc(device, queue, host);
    }
};

TEST_F(QueuedRunTest, EachPollsSegmentComesFirstAndSegmentsOfNoLengthAreNotDrawn) {
    device.script = {DeviceRead{0, Sample(2, 0, 0, 0)}, DeviceRead{0, Sample(0, 0, 0, 0)},
                     DeviceRead{0, Sample(0, 0, 0, 0x80)}};
    device.afterRead = [&](int n) {
        if (n == 1) run.OnMouseMove(40, 30);
        if (n == 3) run.stopRequested.store(1);
    };
    run.OnMouseMove(10, 20);
    RunThread();
    log.Take();  // the thread's own calls
    run.ApplyUpdates();
    EXPECT_EQ(log.Take(), (Lines{"dc open", "moveto 10 20",
                            // the reset, less the texts that poll 1 replaces
                            "1014 text 0", "1024 text 0", "1004 PBM_SETRANGE 0 6553600", "1004 PBM_SETPOS 0 0",
                            "1006 text 0", "1005 PBM_SETRANGE 0 6553600", "1005 PBM_SETPOS 0 0", "1007 text 0",
                            "1026 TBM_SETRANGE 0 6553600", "1026 TBM_SETPOS 1 50", "1025 text 0",
                            // poll 1: the pointer has not moved yet
                            "1013 text 2", "1023 text 2", "1016 text 2", "1027 text 0",
                            // poll 2: it has
                            "lineto 40 30",
                            // poll 3: no motion, a press
                            "1039 style hidden", "1031 style visible", "1031 WM_SETREDRAW 1 0", "1031 invalidate",
                            "dc close"}));
}

TEST_F(QueuedRunTest, AGuiThatFallsBehindDelaysReadsAndLosesNothing) {
    // Every read finds one count of motion: what the device would have
    // accumulated while no read came.
    int reads = 0;
    device.afterRead = [&](int n) {
        reads = n;
        device.script.push_back(DeviceRead{0, Sample(1, 0, 0, 0)});
    };
    device.script.push_back(DeviceRead{0, Sample(1, 0, 0, 0)});
    int loops = 0;
    host.onSleep = [&] {
        if (++loops == 3000) run.stopRequested.store(1);
    };
    RunThread();  // the GUI thread applies nothing meanwhile
    EXPECT_LT(reads, 2000) << "reads went on with a full queue";
    EXPECT_GT(reads, 500);
    EXPECT_EQ(queue.Lost(), 0u);
    run.ApplyUpdates();
    EXPECT_EQ(window.Text(1013), std::to_string(reads));  // every read's motion is shown
    EXPECT_EQ(m.sumX, reads);
    EXPECT_EQ(log.Lines().back(), "dc close");  // the run's context is given back
}

TEST_F(QueuedRunTest, TheEndedRunsUpdatesAreAppliedBeforeTheWipeAndTheNextRun) {
    device.script.push_back(DeviceRead{0, Sample(9, 0, 0, 0)});
    device.afterRead = [&](int) { run.stopRequested.store(1); };
    RunThread();  // Stop acknowledged, the thread gone
    log.Take();
    run.OnStart();
    const Lines lines = log.Take();
    const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    ASSERT_LT(at("1013 text 9"), static_cast<long>(lines.size()));
    EXPECT_LT(at("1013 text 9"), at("dc close"));
    EXPECT_LT(at("dc close"), at("redraw"));
    EXPECT_LT(at("redraw"), at("create thread"));
    EXPECT_TRUE(queue.Empty());
}

// Both threads for real, the GUI thread applying updates only while it
// waits: Start, Stop, Start at once and the end of the window. The last run's
// sum is shown whole.
TEST_F(QueuedRunTest, RealThreadsKeepEveryCountOfTheLastRun) {
    host.onSleep = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    runHost.onWait = [&] {
        queue.Apply();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::list<std::thread> threads;
    runHost.createThread = [&]() -> void* {
        threads.emplace_back([&] { run.SamplingThreadProc(device, queue, host); });
        return &threads.back();
    };
    device.afterRead = [&](int) {
        if (device.script.empty()) device.script.push_back(DeviceRead{0, Sample(1, 0, 0, 0)});
    };
    run.OnStart();
    while (window.Text(1013).empty() || window.Text(1013) == "0") {
        run.ApplyUpdates();
        std::this_thread::yield();
    }
    run.OnStop();
    run.OnStart();
    for (int shown = 0; shown < 50;) {
        run.ApplyUpdates();
        const std::string text = window.Text(1013);
        shown = text.empty() ? 0 : std::stoi(text);
        std::this_thread::yield();
    }
    run.EndRun();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(window.Text(1013), std::to_string(m.sumX));
    EXPECT_TRUE(queue.Empty());
    const Lines lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("dc open")), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("dc close")), 2);
    EXPECT_EQ(queue.Lost(), 0u);
}

}  // namespace
}  // namespace mouse_tester
