/*
 * Turns the facts gathered about a reader into one status sentence, and tells a reader on its way
 * from one that is not. Both public functions work from the passed facts alone and compare with
 * the same slow-start limit, so wording and progress answer switch together: at 2.9 s a start is
 * progress, at 3.0 s it is not. The caller's note ends the sentence in every state.
 */
#include "reader_status.h"

namespace mouse_tester {

namespace {

std::string WhyItEnded(const ReaderFacts& f) {
    // exitCode stays 0 until the process has ended, so this test comes first; otherwise a reader
    // still running would be described as ended with code 0.
    if (!f.exited) return "it could not register for raw input";
    switch (f.exitCode) {
        case kReaderExitRegisterFailed: return "it could not register for raw input";
        case kReaderExitBadCommandLine: return "it was started without its handles";
        case kReaderExitNoSharedMemory: return "it could not map the window's shared memory";
        // Codes outside the reader's own appear in decimal: an access violation, 0xC0000005, reads
        // 3221225477.
        default: return "it ended with exit code " + std::to_string(f.exitCode) + " before it read";
    }
}

}  // namespace

bool ReaderStatusIsProgress(const ReaderFacts& f) {
    return f.state == ReaderState::Reading ||
           (f.state == ReaderState::Starting && f.startingSeconds < kReaderSlowStartSeconds);
}

std::string ReaderStatusText(const ReaderFacts& f, const std::string& note) {
    switch (f.state) {
        case ReaderState::Reading:
            return "Reading raw input from every mouse." + note;
        case ReaderState::Starting:
            if (f.startingSeconds < kReaderSlowStartSeconds) return "Starting the raw-input reader..." + note;
            // A loaded machine can take this long to start a process; the
            // window goes on waiting, and says so.
            return "Starting the raw-input reader... not reading after " +
                   std::to_string(static_cast<int>(kReaderSlowStartSeconds)) +
                   " s: its process runs but has not registered for raw input yet (a busy machine?)." + note;
        case ReaderState::NotStarted:
            return "The raw-input reader could not be started" +
                   (f.startError != 0 ? " (system error " + std::to_string(f.startError) + ")" : std::string()) +
                   ". Reset tries again; Open CSV shows a log's figures." + note;
        case ReaderState::Failed:
            return "Raw mouse input is not available here (" + WhyItEnded(f) +
                   "); open a CSV log to see its figures." + note;
        case ReaderState::Died:
            return "The raw-input reader stopped." + note;
        case ReaderState::Stopped:
            // Leaves the switch for the final return, which also covers a value outside the enum.
            break;
    }
    return "The raw-input reader is not running. Reset starts it." + note;
}

}  // namespace mouse_tester
