// What the Report rate window's status line says of its raw-input reader.
// The window's side gathers the facts (the reader's state, how long it has
// been starting, why it failed where the system said so); the text is
// made here, so that each state, a slow start included, has its words.
// Portable.
#pragma once

#include <cstdint>
#include <string>

namespace mouse_tester {

enum class ReaderState {
    Stopped,     // not asked to run (a log is shown)
    NotStarted,  // its process could not be created
    Starting,    // its process runs but has not registered for raw input yet
    Reading,
    Failed,      // it ended, or could not register, before it read
    Died,        // it ended after it had been reading
};

// A reader still starting after this long is said to be slow, and why.
inline constexpr double kReaderSlowStartSeconds = 3.0;

struct ReaderFacts {
    ReaderState state = ReaderState::Stopped;
    double startingSeconds = 0;  // since its process was created
    uint32_t startError = 0;     // the system's error code when it could not be created; 0 unknown
    bool exited = false;         // its process has ended
    uint32_t exitCode = 0;       // when it has
};

// The reader's exit codes, which the status line explains.
inline constexpr uint32_t kReaderExitRegisterFailed = 1;  // RegisterRawInputDevices failed
inline constexpr uint32_t kReaderExitBadCommandLine = 2;
inline constexpr uint32_t kReaderExitNoSharedMemory = 3;

// Never empty: whatever the state, the line says what the reader is doing.
// Died is said by the watch that restarts it (`restartNote` follows the
// state's words, e.g. " The reader stopped and was started again at ...").
std::string ReaderStatusText(const ReaderFacts& facts, const std::string& restartNote = {});

// True for the texts of a reader on its way (starting, reading), which do
// not cover what the window said since; the others say a fault and do.
bool ReaderStatusIsProgress(const ReaderFacts& facts);

}  // namespace mouse_tester
