// The station figures' files on Windows: a ledger read whole while stations
// append to it, and the figures written through a temporary file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "station_command.h"

namespace unit_verdict {

class StationHostWin final : public StationHost {
public:
    StationIo Read(const std::wstring& path, std::string& bytes) override;
    bool Write(const std::wstring& path, const std::string& text) override;
    std::string LastErrorText() const override;
    // On the standard error handle: a program of the GUI subsystem has one
    // only when its starter gave it one (a redirection); else the exit code
    // and OUT say it.
    void Tell(const std::string& line) override;
    int64_t NowMs() override { return static_cast<int64_t>(GetTickCount64()); }
    void SleepMs(int ms) override { Sleep(static_cast<DWORD>(ms)); }

private:
    DWORD error_ = 0;
};

// `/station LEDGER OUT` when the command line asks for it: true, with the
// exit code, after the figures are written (or not); false otherwise, and
// the program starts as usual.
bool RunStationCommandLine(const std::vector<std::wstring>& args, int& exitCode);

}  // namespace unit_verdict
