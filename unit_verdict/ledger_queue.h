// The ledger's writes on a thread of their own. A file on a network folder
// that does not answer can hold a write for seconds (opening it blocks), and
// the threads that end units must never wait for it: Taplore's window thread
// runs the keyboard hook, which Windows removes once it is late, and
// Trackmere's reads the reports. They post the ended units' rows here and read
// the status; a worker thread writes them through LedgerWriter. Portable: the
// platform gives the lock and the wake-up (LedgerSync) and runs Run on its
// thread (ledger_worker_win.* on Windows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ledger.h"

namespace unit_verdict {

// How long the close waits at most for the rows still waiting: the retries
// of a file held by another program (LedgerRetry, 2 s) and a margin. A write
// that hangs longer is given up, and its rows are not written.
inline constexpr int kLedgerCloseWaitMs = 3000;

// A lock with a condition, as the platform has them.
class LedgerSync {
public:
    virtual ~LedgerSync() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Called with the lock held: lets go of it until Notify or until `ms`
    // have passed (ms < 0: no limit), then holds it again.
    virtual void Wait(int ms) = 0;
    // Wakes every thread in Wait.
    virtual void Notify() = 0;
    // A monotonic clock in ms.
    virtual int64_t NowMs() = 0;
};

struct LedgerQueueStatus {
    // Rows posted and not in the file yet: queued, being written, or kept
    // after a write that failed (they go with the next row).
    int waiting = 0;
    // Rows posted that no write has taken yet.
    int queued = 0;
    // A write is under way now; it may hang (a share that does not answer).
    bool writing = false;
    // The write under way retries a file that its last answer said was in
    // use by another program (the system's error); 0 otherwise.
    uint32_t retryingBusy = 0;
    // Writes done so far, and how many of them failed; the outcome of the last.
    uint64_t writes = 0, failures = 0;
    AppendResult last;
};

// The line a window shows for the ledger: "" before any row; while rows wait
// for a write under way, "Ledger: 1 row waiting to be written."; after a
// failure AppendFailureText's line; after a write, `written`.
std::string LedgerStatusText(const LedgerQueueStatus& status, const std::string& written);

// The message at close for rows not in the file, e.g. "Ledger not written:
// the file did not answer within 3 s. 1 row is not in the ledger." for a
// write that hangs, or "...: the file is in use by another program (error
// 32). ..." for one still retrying a file that another program holds; ""
// when every row was written.
std::string LedgerCloseText(const LedgerQueueStatus& status, int notWritten);

class LedgerQueue {
public:
    explicit LedgerQueue(LedgerSync& sync, LedgerRetry retry = {}) : sync_(sync), writer_(retry) {}

    // The window's side; none of these waits for the file.
    // A unit's row; a unit in which nothing was tested has none.
    void Post(const UnitRecord& record);
    LedgerQueueStatus Status() const;
    // At close: the rows still waiting get one more write. Returns once no
    // row waits or a write failed again, or after `ms` at most: the rows not
    // in the file then.
    int Finish(int ms);
    // The worker's end: Run returns once the write under way is done.
    void Stop();

    // The worker's side: writes what is posted through `host` until Stop.
    void Run(LedgerHost& host);

private:
    class Watched;
    int WaitingLocked() const;

    LedgerSync& sync_;
    LedgerWriter writer_;  // the worker's alone
    // Under the lock:
    std::vector<UnitRecord> posted_;
    int inWriter_ = 0;  // rows the writer holds: being written, or kept after a failure
    bool writing_ = false;
    uint32_t retryingBusy_ = 0;
    bool flushAsked_ = false;
    bool stop_ = false;
    uint64_t writes_ = 0, failures_ = 0;
    AppendResult last_;
};

}  // namespace unit_verdict
