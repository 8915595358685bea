// `/station LEDGER OUT`, in both tools: the station figures of a ledger
// written as text to OUT for scripts, with no window. Exit code 0 when OUT
// holds the figures; 2 when the ledger cannot be read (OUT then holds one
// line "Error: ..." when it can be written), OUT cannot be written, or a
// path is missing. A ledger held by another program (a station appending
// to it locks it for a moment) is tried again for kStationReadRetryMs.
// Portable: the files' calls are the host's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"

namespace unit_verdict {

struct StationCommand {
    bool asked = false;
    std::wstring ledger, out;
    std::wstring error;  // "/station needs a ledger and a file to write." when a path is missing
};

// `/station` (or `-station`, any case) and the two arguments after it;
// either path is missing when it is absent or is itself a switch.
StationCommand ParseStationCommand(const std::vector<std::wstring>& args, FullPathFunction fullPath = PathAsGiven);

inline constexpr int kStationReadRetryMs = 2000;
inline constexpr int kStationReadStepMs = 100;

enum class StationIo { kDone, kBusy, kFailed };

class StationHost {
public:
    virtual ~StationHost() = default;
    // The whole file; kBusy while another program holds it.
    virtual StationIo Read(const std::wstring& path, std::string& bytes) = 0;
    // The whole text, so that a script never reads half of it.
    virtual bool Write(const std::wstring& path, const std::string& text) = 0;
    // The system's reason for the last call that was not done, in English.
    virtual std::string LastErrorText() const = 0;
    // An error line for whoever started the program ("Error: ...").
    virtual void Tell(const std::string& line) = 0;
    virtual int64_t NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
};

// Reads the ledger with bounded retries; false with `error` set
// ("cannot read the ledger: ..." ) when it could not.
bool ReadLedgerBytes(StationHost& host, const std::wstring& path, std::string& bytes, std::string& error);

// Does the whole command; the exit code.
int RunStationCommand(StationHost& host, const StationCommand& command);

}  // namespace unit_verdict
