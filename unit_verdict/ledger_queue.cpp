#include "ledger_queue.h"

#include <utility>

namespace unit_verdict {

namespace {

class Held {
public:
    explicit Held(LedgerSync& sync) : sync_(sync) { sync_.Lock(); }
    ~Held() { sync_.Unlock(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    LedgerSync& sync_;
};

}  // namespace

// The worker's file, passed through: whether its last answer to an open or a
// lock was a sharing or lock violation (which the writer retries) is noted
// for the window, so that a close that gives up on such a write names the
// program that holds the file rather than a file that does not answer.
class LedgerQueue::Watched final : public LedgerHost {
public:
    Watched(LedgerQueue& queue, LedgerHost& host) : queue_(queue), host_(host) {}
    LedgerIo Open() override { return Noted(host_.Open()); }
    LedgerIo Lock() override { return Noted(host_.Lock()); }
    LedgerIo IsEmpty(bool& empty) override { return host_.IsEmpty(empty); }
    LedgerIo Write(std::string_view bytes) override { return host_.Write(bytes); }
    void Close() override { host_.Close(); }
    int64_t NowMs() override { return host_.NowMs(); }
    void SleepMs(int ms) override { host_.SleepMs(ms); }
    uint32_t LastError() const override { return host_.LastError(); }

private:
    LedgerIo Noted(LedgerIo io) {
        Held held(queue_.sync_);
        queue_.retryingBusy_ = io == LedgerIo::kBusy ? host_.LastError() : 0;
        return io;
    }

    LedgerQueue& queue_;
    LedgerHost& host_;
};

std::string LedgerStatusText(const LedgerQueueStatus& status, const std::string& written) {
    const bool failed = status.last.status == AppendStatus::kBusy || status.last.status == AppendStatus::kFailed;
    if (status.writing || (status.waiting > 0 && !failed)) {
        return "Ledger: " + CountedReason(static_cast<uint64_t>(status.waiting), "row", "rows") +
               " waiting to be written.";
    }
    if (failed && status.waiting > 0) return AppendFailureText(status.last, status.waiting);
    return status.writes > 0 ? written : std::string();
}

std::string LedgerCloseText(const LedgerQueueStatus& status, int notWritten) {
    if (notWritten <= 0) return {};
    std::string text = "Ledger not written: ";
    const bool busy = status.last.status == AppendStatus::kBusy, failed = status.last.status == AppendStatus::kFailed;
    if (status.writing && status.retryingBusy != 0) {
        text += "the file is in use by another program (error " + std::to_string(status.retryingBusy) + ")";
    } else if (status.writing || (!busy && !failed)) {
        text += "the file did not answer within " + std::to_string(kLedgerCloseWaitMs / 1000) + " s";
    } else {
        text += busy ? "the file is in use by another program" : "the file cannot be opened or written";
        text += " (error " + std::to_string(status.last.error) + ")";
    }
    return text + ". " + CountedReason(static_cast<uint64_t>(notWritten), "row is", "rows are") + " not in the ledger.";
}

int LedgerQueue::WaitingLocked() const { return static_cast<int>(posted_.size()) + inWriter_; }

void LedgerQueue::Post(const UnitRecord& record) {
    if (!record.anythingTested) return;
    Held held(sync_);
    posted_.push_back(record);
    sync_.Notify();
}

LedgerQueueStatus LedgerQueue::Status() const {
    Held held(sync_);
    LedgerQueueStatus status;
    status.waiting = WaitingLocked();
    status.queued = static_cast<int>(posted_.size());
    status.writing = writing_;
    status.retryingBusy = writing_ ? retryingBusy_ : 0;
    status.writes = writes_;
    status.failures = failures_;
    status.last = last_;
    return status;
}

int LedgerQueue::Finish(int ms) {
    Held held(sync_);
    if (WaitingLocked() == 0 && !writing_) return 0;
    flushAsked_ = true;
    sync_.Notify();
    const int64_t deadline = sync_.NowMs() + ms;
    // Done once the worker has taken the request (and what was posted) and
    // its write has ended, whatever came of it.
    while (flushAsked_ || writing_ || !posted_.empty()) {
        const int64_t left = deadline - sync_.NowMs();
        if (left <= 0) break;
        sync_.Wait(static_cast<int>(left));
    }
    return WaitingLocked();
}

void LedgerQueue::Stop() {
    Held held(sync_);
    stop_ = true;
    sync_.Notify();
}

void LedgerQueue::Run(LedgerHost& file) {
    Watched host(*this, file);
    std::vector<UnitRecord> batch;
    Held held(sync_);
    for (;;) {
        while (!stop_ && posted_.empty() && !flushAsked_) sync_.Wait(-1);
        if (stop_) return;
        batch.clear();
        batch.swap(posted_);
        flushAsked_ = false;
        writing_ = true;
        inWriter_ += static_cast<int>(batch.size());
        sync_.Unlock();
        // Every row of the batch, and those kept from a failed write, in one write.
        for (const UnitRecord& record : batch) writer_.Add(record);
        const AppendResult result = writer_.Flush(host);
        const int kept = writer_.pendingRows();
        sync_.Lock();
        writing_ = false;
        inWriter_ = kept;
        ++writes_;
        if (result.status == AppendStatus::kBusy || result.status == AppendStatus::kFailed) ++failures_;
        last_ = result;
        sync_.Notify();
    }
}

}  // namespace unit_verdict
