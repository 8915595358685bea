// The sampling run: the thread's order of device calls, drawing and
// measurements, its handling of failed reads, and the GUI thread's Start,
// Stop and end of a run with the sampling thread's acknowledgement.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <string>
#include <thread>
#include <vector>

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

// A failure that is neither of the two codes that make the thread acquire the device again. The
// literal does not fit a signed 32-bit integer, hence the cast, which yields the negative value a
// failed HRESULT has.
constexpr int32_t kEFail = static_cast<int32_t>(0x80004005U);

// What ResetMeasurements writes at the start of a run. The range messages pack the minimum in the
// low word and the maximum in the high one, so 6553600 = 100 * 65536 is 0 to 100, and the trackbar
// starts in its middle at 50. One test also uses the length of this list to skip the start-up
// lines.
const Lines kResetLines = {
    "1013 text 0", "1014 text 0", "1023 text 0", "1024 text 0", "1016 text 0", "1027 text 0",
    "1004 PBM_SETRANGE 0 6553600", "1004 PBM_SETPOS 0 0", "1006 text 0",
    "1005 PBM_SETRANGE 0 6553600", "1005 PBM_SETPOS 0 0", "1007 text 0",
    "1026 TBM_SETRANGE 0 6553600", "1026 TBM_SETPOS 1 50", "1025 text 0",
};

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The result keeps its default, which the thread takes for a good read. In a button byte the high
// bit, 0x80, means held down.
DeviceRead Good(int32_t x, int32_t y, int32_t z = 0, uint8_t button0 = 0) {
    DeviceRead read;
    read.state.lX = x;
    read.state.lY = y;
    read.state.lZ = z;
    read.state.rgbButtons[0] = button0;
    return read;
}

DeviceRead Failed(int32_t result) {
    DeviceRead read = Good(7, 7, 120, 0x80);  // must not be taken
    read.result = result;
    return read;
}

// The measurements write straight to the recording controls, with no queue between, so control
// updates stand in the log among the device calls and the drawing in their true order. The log is
// declared first because the other recorders hold a reference to it while members are built in
// order of declaration.
class SamplingTest : public ::testing::Test {
protected:
    CallLog log;
    RecordingMouseControls controls{log};
    MouseMeasurements m{controls};
    RecordingRunHost runHost{log};
    SamplingRun run{m, controls, runHost};
    FakeMouseDevice device{log};
    RecordingCanvas canvas{log};
    RecordingSamplingHost host{log};

    // Runs the sampling thread's procedure here; a Stop arrives while the
    // read of poll `stopAtRead` is in progress.
    void RunThread(int stopAtRead) {
        // No thread is created here, so the handle that OnStart would store is put in by hand; the
        // procedure clears it when it ends.
        run.samplingThread.store(RecordingRunHost::kFakeThread);
        // The counter lives in the lambda and starts again at 0 with each RunThread. It is raised
        // before the comparison, so stopAtRead must be at least 1: with 0 no read would match and
        // the procedure would not return.
        device.afterRead = [this, stopAtRead, reads = 0](int) mutable {
            if (++reads == stopAtRead) run.stopRequested.store(1);
        };
        run.SamplingThreadProc(device, canvas, host);
    }
};

// ------------------------------------------------------------ sampling thread

TEST_F(SamplingTest, ThreadAcquiresResetsPollsAndAcknowledgesTheStopAfterAWholePoll) {
    // The run works from runOptions, the copy OnStart takes. OnStart is not called here, so the
    // copy is set directly.
    m.runOptions.resolutionMode = 1;
    m.runOptions.fixCursor = 1;
    // The negative x must reach the trace as -5, with its sign kept on the way from the GUI side
    // to the sampling thread.
    run.OnMouseMove(-5, 300);
    // Sums of 3 and 4 give the 5 shown in 1016, the root of 9 + 16. The button goes down in the
    // second poll, the one the Stop falls into, so its image swap shows that this poll is measured
    // to the end.
    device.script = {Good(3, 0), Good(0, 4, 0, 0x80)};
    RunThread(2);
    // Each poll draws, reads, measures and then sleeps. The last one has no sleep after it: the
    // stop is noticed between the measurements and the sleep, and the context is closed before the
    // device is released.
    EXPECT_EQ(log.Take(),
              Join({
                  {"acquire", "dc open", "cursor 110 120", "sleep 1", "moveto -5 300"},
                  kResetLines,
                  {"lineto -5 300", "read", "1013 text 3", "1023 text 3", "1016 text 3", "1027 text 0", "sleep 1"},
                  // the Stop came during this read: the poll is still processed in full
                  {"lineto -5 300", "read", "1014 text 4", "1024 text 4", "1016 text 5", "1027 text 307",
                   "1039 style hidden", "1031 style visible", "1031 WM_SETREDRAW 1 0", "1031 invalidate"},
                  {"dc close", "unacquire", "close handle"},
              }));
    EXPECT_EQ(run.stopRequested.load(), 0);  // acknowledged
    EXPECT_EQ(run.samplingThread.load(), nullptr);
}

TEST_F(SamplingTest, PointerMovesToTheFixedPlaceOnlyWithResAndFix) {
    const struct {
        int32_t res, fix;
        bool moved;
    } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}};
    for (const auto& c : cases) {
        m.runOptions.resolutionMode = c.res;
        m.runOptions.fixCursor = c.fix;
        RunThread(1);
        const Lines lines = log.Take();
        // Index 2 is the place right after "acquire" and "dc open". The count below adds that the
        // pointer is not moved anywhere else in the run.
        EXPECT_EQ(lines[2] == "cursor 110 120", c.moved) << "RES " << c.res << " Fix " << c.fix;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "cursor 110 120"), c.moved ? 1 : 0);
    }
}

// The line of a poll is drawn before its read, so a move that arrives during read n shows in poll
// n + 1. The move of read 1, to 10 -1, is the second segment, and that of read 3, to 30 -3, is not
// drawn because the run stops there.
TEST_F(SamplingTest, TraceFollowsThePointerOneSegmentPerPoll) {
    device.afterRead = [this](int reads) {
        run.OnMouseMove(static_cast<int16_t>(10 * reads), static_cast<int16_t>(-reads));
        if (reads == 3) run.stopRequested.store(1);
    };
    run.samplingThread.store(RecordingRunHost::kFakeThread);
    run.SamplingThreadProc(device, canvas, host);
    Lines drawing;
    for (const auto& line : log.Take()) {
        if (line.starts_with("moveto") || line.starts_with("lineto")) drawing.push_back(line);
    }
    // The first run before any mouse-move message starts at the client origin.
    EXPECT_EQ(drawing, (Lines{"moveto 0 0", "lineto 0 0", "lineto 10 -1", "lineto 20 -2"}));
}

TEST_F(SamplingTest, FailedReadsAreDroppedAndALostDeviceIsAcquiredAgain) {
    device.script = {Failed(kDiErrInputLost), Failed(kDiErrNotAcquired), Failed(kEFail), Good(0, 0, 120)};
    RunThread(4);
    Lines lines = log.Take();
    // Four lines come before the reset: acquire, dc open, the first sleep and moveto. With the 15
    // reset lines, 19 are dropped.
    lines.erase(lines.begin(), lines.begin() + 4 + static_cast<long>(kResetLines.size()));  // start-up
    // After a loss the thread acquires and sleeps, and the next read waits for the next poll. The
    // wheel value 120 of the last read is one notch: count 1, one progress step, and the trackbar
    // from 50 to 49.
    EXPECT_EQ(lines, (Lines{
                         "lineto 0 0", "read", "acquire", "sleep 1",  // input lost
                         "lineto 0 0", "read", "acquire", "sleep 1",  // not acquired (window was behind)
                         "lineto 0 0", "read", "sleep 1",             // any other failure
                         "lineto 0 0", "read", "1006 text 1", "1004 PBM_SETSTEP 1 0", "1004 PBM_STEPIT 0 0",
                         "1025 text 1", "1026 TBM_SETPOS 1 49",
                         "dc close", "unacquire", "close handle",
                     }));
    EXPECT_EQ(m.buttonDown[0], 0);  // the failed reads' buttons were never looked at
    // Had the three failed reads been measured, the sum would be 21.
    EXPECT_EQ(m.sumX, 0);
}

TEST_F(SamplingTest, SampleIsZeroedBeforeEachRead) {
    device.script = {Good(1, 1, 0, 0x80)};
    // Left-overs as from an earlier run: two notches of wheel and a held button 7, both of which
    // would show in the checks at the end if they reached the measurements.
    m.sample.lZ = 240;
    m.sample.rgbButtons[7] = 0x80;
    device.afterRead = [this](int reads) {
        if (reads == 2) {
            EXPECT_EQ(m.sample.lX, 0);  // the script ran out: a read of no motion
            EXPECT_EQ(m.sample.rgbButtons[0], 0);
            run.stopRequested.store(1);
        }
    };
    run.samplingThread.store(RecordingRunHost::kFakeThread);
    run.SamplingThreadProc(device, canvas, host);
    EXPECT_EQ(m.wheelUpCount, 0);    // the stale lZ was never counted
    EXPECT_EQ(m.buttonDown[7], 0);
    EXPECT_EQ(m.buttonDown[0], 0);   // released again at the second poll
}

TEST_F(SamplingTest, AButtonHeldOverStopAndStartKeepsItsPressedImage) {
    // The button state must outlive the reset at the start of a run. If it were cleared, the first
    // poll of the second run would look like a new press and swap the images a second time.
    device.script = {Good(0, 0, 0, 0x80)};
    RunThread(1);
    EXPECT_EQ(m.buttonDown[0], 1);
    log.Take();
    device.script = {Good(0, 0, 0, 0x80), Good(0, 0, 0, 0)};  // the next run: held, then released
    RunThread(2);
    Lines images;
    for (const auto& line : log.Take()) {
        if (line.find("style") != std::string::npos) images.push_back(line);
    }
    EXPECT_EQ(images, (Lines{"1031 style hidden", "1039 style visible"}));  // only the release
}

// ------------------------------------------------------------------ GUI side

const Lines kRunningControls = {"1015 disable", "1019 disable", "1030 disable", "1029 disable", "1003 enable"};

TEST_F(SamplingTest, StartFromIdleDisablesTheOptionsClearsAndCreatesTheThread) {
    for (int clear : {1, 0}) {
        // The fake thread of the previous pass does not end by itself, so its handle is cleared
        // here; otherwise OnStart would first wait for that run to end.
        run.samplingThread.store(nullptr);
        // The options change during the exchange, not before it, so the test passes only if
        // OnStart reads them and copies them to runOptions after the exchange.
        controls.onExchange = [&] {
            m.options.clearOnStart = clear;
            m.options.distanceText = "4";
        };
        run.OnStart();
        EXPECT_EQ(log.Take(), Join({{"exchange"}, kRunningControls, clear ? Lines{"redraw"} : Lines{},
                                    {"create thread", "priority highest"}}))
            << "Clear " << clear;
        EXPECT_EQ(run.samplingThread.load(), RecordingRunHost::kFakeThread);
        EXPECT_EQ(m.runOptions.distanceText, "4");
    }
}

TEST_F(SamplingTest, StartWaitsForAnUnacknowledgedStopBeforeTouchingAnyControl) {
    run.samplingThread.store(RecordingRunHost::kFakeThread);
    run.stopRequested.store(1);  // Stop was clicked; the thread is still in its poll
    int waits = 0;
    // Waits 1 and 2 belong to the pending Stop: the flag stays up in the first and is cleared in
    // the second. Wait 3 belongs to the end of the run, for which the flag is raised again, and it
    // lasts until the handle is null.
    runHost.onWait = [&] {
        ++waits;
        if (waits == 2) run.stopRequested.store(0);  // the loop acknowledges
        if (waits == 3) {
            EXPECT_EQ(run.stopRequested.load(), 1);  // ending the run asked again
            run.samplingThread.store(nullptr);      // the thread has finished
        }
    };
    run.OnStart();
    EXPECT_EQ(log.Take(), Join({{"exchange", "wait", "wait"}, kRunningControls,
                                {"wait", "redraw", "create thread", "priority highest"}}));
    // The callback leaves the flag raised at the third wait, so OnStart has to lower it itself.
    // Left at 1, it would stop the new thread at its first poll.
    EXPECT_EQ(run.stopRequested.load(), 0);
    EXPECT_EQ(run.samplingThread.load(), RecordingRunHost::kFakeThread);
}

TEST_F(SamplingTest, StartDuringARunEndsTheOldThreadBeforeTheWipe) {
    for (int clear : {1, 0}) {
        run.samplingThread.store(RecordingRunHost::kFakeThread);
        m.options.clearOnStart = clear;
        bool askedToStop = false;
        // One wait plays both the acknowledgement and the end of the thread. The flag is noted
        // before it is cleared, since afterwards nothing would show that a stop had been asked
        // for.
        runHost.onWait = [&] {
            askedToStop = run.stopRequested.load() == 1;
            run.stopRequested.store(0);
            run.samplingThread.store(nullptr);
        };
        runHost.createThread = [&]() -> void* {
            EXPECT_EQ(run.samplingThread.load(), nullptr) << "a second thread while the first lives";
            return RecordingRunHost::kFakeThread;
        };
        run.OnStart();
        EXPECT_TRUE(askedToStop);
        // The old thread could draw on a window wiped before it has gone.
        EXPECT_EQ(log.Take(), Join({{"exchange"}, kRunningControls, {"wait"}, clear ? Lines{"redraw"} : Lines{},
                                    {"create thread", "priority highest"}}))
            << "Clear " << clear;
    }
}

TEST_F(SamplingTest, StopAsksWithoutWaitingAndEnablesTheOptionsByRes) {
    for (int res : {1, 0}) {
        // The flag of the previous pass is lowered so that the check below proves that this OnStop
        // raised it.
        run.stopRequested.store(0);
        m.options.resolutionMode = res;
        run.OnStop();
        const std::string en = res ? " enable" : " disable";
        EXPECT_EQ(log.Take(), (Lines{"1003 disable", "1015 enable", "1019" + en, "1030" + en, "1029" + en}));
        EXPECT_EQ(run.stopRequested.load(), 1);
    }
}

TEST_F(SamplingTest, AThreadThatCannotBeCreatedLeavesTheWindowIdle) {
    // A null handle stands for a failed creation. OnStart must then undo what it did to the
    // controls, with no priority set and no handle kept.
    runHost.createThread = []() -> void* { return nullptr; };
    m.options.clearOnStart = 0;
    run.OnStart();
    EXPECT_EQ(log.Take(), Join({{"exchange"}, kRunningControls,
                                {"create thread", "thread failure", "1003 disable", "1015 enable", "1019 disable",
                                 "1030 disable", "1029 disable"}}));
    EXPECT_EQ(run.samplingThread.load(), nullptr);
    EXPECT_EQ(run.stopRequested.load(), 0);  // a later Start must not wait for it
    run.OnStart();
    const Lines again = log.Take();
    EXPECT_EQ(std::count(again.begin(), again.end(), std::string("wait")), 0);
}

TEST_F(SamplingTest, EndingWithoutARunDoesNothing) {
    // A flag left raised here would make the next Start wait for an acknowledgement that no thread
    // gives.
    run.EndRun();
    EXPECT_EQ(log.Take(), Lines{});
    EXPECT_EQ(run.stopRequested.load(), 0);
}

// Both threads for real: Start, Stop, Start at once, then the end of the
// window, with the fake device delivering motion on every poll.
TEST_F(SamplingTest, RealThreadsStartStopRestartAndEnd) {
    // How many reads, lines and sleeps occur depends on timing, so they are kept out of the log;
    // what remains can be counted exactly.
    device.logReads = false;
    canvas.logLines = false;
    host.logSleeps = false;
    host.onSleep = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    runHost.onWait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    // A list keeps its elements in place as it grows, so the address handed out as the first
    // handle stays valid when the second thread is added.
    std::list<std::thread> threads;
    runHost.createThread = [&]() -> void* {
        EXPECT_EQ(run.samplingThread.load(), nullptr);
        threads.emplace_back([&] {
            run.SamplingThreadProc(device, canvas, host);
        });
        return &threads.back();
    };
    // Runs on the sampling thread and refills the script for the following read, so the first read
    // brings no motion and the later ones one count each.
    device.afterRead = [&](int) {
        if (device.script.empty()) device.script.push_back(Good(1, 0));
    };
    run.OnStart();
    while (controls.Text(1013).empty() || controls.Text(1013) == "0") std::this_thread::yield();
    run.OnStop();
    run.OnStart();  // waits for the acknowledgement, then starts again
    run.EndRun();
    EXPECT_EQ(run.samplingThread.load(), nullptr);
    EXPECT_EQ(run.stopRequested.load(), 0);
    // EndRun returns once the handle is null, which the procedure sets from inside the thread. The
    // std::thread must still be joined, as destroying a joinable one terminates the program.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(threads.size(), 2u);
    const Lines lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("unacquire")), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("dc close")), 2);
}

}  // namespace
}  // namespace mouse_tester
