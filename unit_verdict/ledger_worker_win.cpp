#include "ledger_worker_win.h"

#include "ledger_file_win.h"

namespace unit_verdict {

namespace {

constexpr DWORD kIdleWorkerEndMs = 100;

class SyncWin final : public LedgerSync {
public:
    void Lock() override { AcquireSRWLockExclusive(&lock_); }
    void Unlock() override { ReleaseSRWLockExclusive(&lock_); }
    void Wait(int ms) override {
        SleepConditionVariableSRW(&wake_, &lock_, ms < 0 ? INFINITE : static_cast<DWORD>(ms), 0);
    }
    void Notify() override { WakeAllConditionVariable(&wake_); }
    int64_t NowMs() override { return static_cast<int64_t>(GetTickCount64()); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE wake_ = CONDITION_VARIABLE_INIT;
};

}  // namespace

// What the window and the worker share. Whichever of the two lets go of it
// last deletes it: a worker that hangs in a write outlives the window.
struct LedgerWorkerWin::Shared {
    Shared(std::wstring p, LedgerRetry retry) : path(std::move(p)), file(path), queue(sync, retry) {}
    std::wstring path;
    LedgerFileWin file;
    SyncWin sync;
    LedgerQueue queue;
    LONG owners = 1;
};

std::string ThisStationName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &length) || length == 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), text.data(), bytes, nullptr, nullptr);
    return text;
}

LedgerWorkerWin::LedgerWorkerWin(std::wstring path, LedgerRetry retry)
    : shared_(new Shared(std::move(path), retry)), station_(ThisStationName()) {}

LedgerWorkerWin::~LedgerWorkerWin() {
    shared_->queue.Stop();
    if (thread_ != nullptr) {
        // A worker that is idle ends at once; one inside CreateFileW on a share
        // that does not answer may never return, and is waited for no longer.
        WaitForSingleObject(thread_, kIdleWorkerEndMs);
        CloseHandle(thread_);
    }
    Release(shared_);
}

void LedgerWorkerWin::Release(Shared* shared) {
    if (InterlockedDecrement(&shared->owners) == 0) delete shared;
}

DWORD WINAPI LedgerWorkerWin::Run(void* parameter) {
    auto* shared = static_cast<Shared*>(parameter);
    shared->queue.Run(shared->file);
    Release(shared);
    return 0;
}

void LedgerWorkerWin::Post(const UnitRecord& record) {
    if (!record.anythingTested) return;
    if (thread_ == nullptr && !threadFailed_) {
        InterlockedIncrement(&shared_->owners);
        thread_ = CreateThread(nullptr, 0, &LedgerWorkerWin::Run, shared_, 0, nullptr);
        if (thread_ == nullptr) {
            threadFailed_ = true;
            InterlockedDecrement(&shared_->owners);
        }
    }
    // Without a thread the row waits, and is said as not written at close.
    if (!record.station.empty()) {
        shared_->queue.Post(record);
        return;
    }
    UnitRecord stamped = record;
    stamped.station = station_;
    shared_->queue.Post(stamped);
}

LedgerQueueStatus LedgerWorkerWin::Status() const { return shared_->queue.Status(); }

int LedgerWorkerWin::Finish(int ms) { return shared_->queue.Finish(thread_ != nullptr ? ms : 0); }

const std::wstring& LedgerWorkerWin::path() const { return shared_->path; }

}  // namespace unit_verdict
