// The status line's words for the raw-input reader: every state says
// something, a slow start says so and why, a reader that could not start or
// register says why, and only progress gives way to what the window said.
#include <gtest/gtest.h>

#include "reader_status.h"

namespace mouse_tester {
namespace {

TEST(ReaderStatus, EveryStateSaysWhatTheReaderIsDoing) {
    const struct {
        const char* name;
        // In order: the state, the seconds spent in it, the system error of a failed start,
        // whether the reader's process has ended with an exit code, and that code. An error of 0
        // means none is known, and then the text leaves out its bracket instead of printing
        // "system error 0".
        ReaderFacts facts;
        const char* text;
        // True while all goes well: a start still within its bound, and reading. A start that
        // reaches exactly `kReaderSlowStartSeconds` is already slow, so its text changes and it
        // stops being progress at the same moment.
        bool progress;
    } cases[] = {
        {"just started", {ReaderState::Starting, 0.2, 0, false, 0}, "Starting the raw-input reader...", true},
        {"still starting at the bound", {ReaderState::Starting, kReaderSlowStartSeconds, 0, false, 0},
         "Starting the raw-input reader... not reading after 3 s: its process runs but has not registered for raw "
         "input yet (a busy machine?).",
         false},
        {"reading", {ReaderState::Reading, 9.0, 0, false, 0}, "Reading raw input from every mouse.", true},
        {"process not created", {ReaderState::NotStarted, 0, 1455, false, 0},
         "The raw-input reader could not be started (system error 1455). Reset tries again; Open CSV shows a log's "
         "figures.",
         false},
        {"process not created, no code", {ReaderState::NotStarted, 0, 0, false, 0},
         "The raw-input reader could not be started. Reset tries again; Open CSV shows a log's figures.", false},
        {"registration refused", {ReaderState::Failed, 0.5, 0, true, kReaderExitRegisterFailed},
         "Raw mouse input is not available here (it could not register for raw input); open a CSV log to see its "
         "figures.",
         false},
        {"no shared memory", {ReaderState::Failed, 0.5, 0, true, kReaderExitNoSharedMemory},
         "Raw mouse input is not available here (it could not map the window's shared memory); open a CSV log to "
         "see its figures.",
         false},
        {"crashed while starting", {ReaderState::Failed, 1.5, 0, true, 0xC0000005u},
         "Raw mouse input is not available here (it ended with exit code 3221225477 before it read); open a CSV "
         "log to see its figures.",
         false},
        {"stopped", {ReaderState::Stopped, 0, 0, false, 0}, "The raw-input reader is not running. Reset starts it.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exit codes the reader defines get words of their own; others are printed as unsigned
        // decimals. 0xC0000005 must read 3221225477, where a signed 32-bit number would come out
        // negative.
        EXPECT_EQ(ReaderStatusText(c.facts), c.text);
        EXPECT_EQ(ReaderStatusIsProgress(c.facts), c.progress);
        EXPECT_FALSE(ReaderStatusText(c.facts).empty());
    }
}

// The second argument is put after the state's text as it stands. It brings its own leading space,
// so a caller that leaves the space out would run the two sentences together.
TEST(ReaderStatus, ARestartIsSaidAfterTheState) {
    const ReaderFacts reading{ReaderState::Reading, 1.0, 0, false, 0};
    EXPECT_EQ(ReaderStatusText(reading, " It was started again at 12:00:00."),
              "Reading raw input from every mouse. It was started again at 12:00:00.");
}

}  // namespace
}  // namespace mouse_tester
