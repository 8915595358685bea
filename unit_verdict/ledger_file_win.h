// The ledger's file on Windows: the host of LedgerWriter's append policy.
#pragma once

#include <windows.h>

#include <string>

#include "ledger.h"

namespace unit_verdict {

class LedgerFileWin final : public LedgerHost {
public:
    explicit LedgerFileWin(std::wstring path) : path_(std::move(path)) {}
    ~LedgerFileWin() override { Close(); }
    LedgerFileWin(const LedgerFileWin&) = delete;
    LedgerFileWin& operator=(const LedgerFileWin&) = delete;

    LedgerIo Open() override;
    LedgerIo Lock() override;
    LedgerIo IsEmpty(bool& empty) override;
    LedgerIo Write(std::string_view bytes) override;
    void Close() override;
    int64_t NowMs() override;
    void SleepMs(int ms) override;
    uint32_t LastError() const override { return error_; }

private:
    LedgerIo Failed(DWORD error);

    std::wstring path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    bool locked_ = false;
    DWORD error_ = 0;
};

// The local time now, for a unit's record.
LocalTime LocalTimeNow();

// One unit's row (and the rows still pending in `writer`) into the ledger at `path`.
AppendResult AppendToLedgerFile(LedgerWriter& writer, const std::wstring& path, const UnitRecord& record);

}  // namespace unit_verdict
