// The ledger's worker thread on Windows: LedgerQueue's lock, wake-up and
// thread, and the file (LedgerFileWin) it writes to.
#pragma once

#include <windows.h>

#include <string>

#include "ledger_queue.h"

namespace unit_verdict {

// The ledger's Station: the computer's NetBIOS name (GetComputerNameW), in
// UTF-8; "" when the system gives none.
std::string ThisStationName();

class LedgerWorkerWin {
public:
    // The thread starts with the first row.
    explicit LedgerWorkerWin(std::wstring path, LedgerRetry retry = {});
    // Ends the thread; one whose write still hangs is left to the process's
    // end (its state with it), never waited for.
    ~LedgerWorkerWin();
    LedgerWorkerWin(const LedgerWorkerWin&) = delete;
    LedgerWorkerWin& operator=(const LedgerWorkerWin&) = delete;

    // The row's Station is this computer's name (ThisStationName).
    void Post(const UnitRecord& record);
    LedgerQueueStatus Status() const;
    // At close: waits at most `ms`; the rows not written.
    int Finish(int ms);
    const std::wstring& path() const;

private:
    struct Shared;
    static DWORD WINAPI Run(void* shared);
    static void Release(Shared* shared);

    Shared* shared_;
    HANDLE thread_ = nullptr;
    bool threadFailed_ = false;
    std::string station_;
};

}  // namespace unit_verdict
