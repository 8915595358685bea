// The ledger written off the window's thread: rows posted while a write
// hangs (a share that does not answer, a named pipe without a reader) never
// hold up the poster, say that they wait, go into the file once it answers,
// and at close are waited for only as long as the bound allows.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "ledger_queue.h"

namespace unit_verdict {
namespace {

class StdSync final : public LedgerSync {
public:
    void Lock() override { mutex_.lock(); }
    void Unlock() override { mutex_.unlock(); }
    void Wait(int ms) override {
        if (ms < 0) {
            wake_.wait(mutex_);
        } else {
            wake_.wait_for(mutex_, std::chrono::milliseconds(ms));
        }
    }
    void Notify() override { wake_.notify_all(); }
    int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
};

// A file whose Open blocks while the gate is shut, as opening a named pipe
// for writing does until a reader comes; or is busy a given number of times.
// Its retries' clock is its own, so that they take no time.
class GatedFile final : public LedgerHost {
public:
    std::string file;
    int opens = 0, writes = 0;
    int busyOpens = 0;  // the next Opens that come out busy
    bool shutAfterBusy = false;  // a busy Open shuts the gate: the retry hangs

    void Open(bool open) {
        std::lock_guard<std::mutex> held(mutex_);
        open_ = open;
        gate_.notify_all();
    }
    bool Entered() {
        std::lock_guard<std::mutex> held(mutex_);
        return entered_;
    }
    void WaitEntered(int entries = 1) {
        std::unique_lock<std::mutex> held(mutex_);
        gate_.wait(held, [&] { return entries_ >= entries; });
    }

    LedgerIo Open() override {
        std::unique_lock<std::mutex> held(mutex_);
        entered_ = true;
        ++entries_;
        gate_.notify_all();
        gate_.wait(held, [&] { return open_; });
        ++opens;
        if (busyOpens > 0) {
            --busyOpens;
            if (shutAfterBusy) open_ = false;
            return LedgerIo::kBusy;
        }
        return LedgerIo::kDone;
    }
    LedgerIo Lock() override { return LedgerIo::kDone; }
    LedgerIo IsEmpty(bool& empty) override {
        empty = file.empty();
        return LedgerIo::kDone;
    }
    LedgerIo Write(std::string_view bytes) override {
        ++writes;
        file += bytes;
        return LedgerIo::kDone;
    }
    void Close() override {}
    int64_t NowMs() override { return clockMs_; }
    void SleepMs(int ms) override { clockMs_ += ms; }
    uint32_t LastError() const override { return 32; }  // ERROR_SHARING_VIOLATION

private:
    std::mutex mutex_;
    std::condition_variable gate_;
    bool open_ = true, entered_ = false;
    int entries_ = 0;
    int64_t clockMs_ = 0;
};

UnitRecord Row(std::string unit) {
    UnitRecord record;
    record.tool = "Taplore";
    record.unit = std::move(unit);
    record.counts = {{"Keys tested", "87"}};
    record.anythingTested = true;
    return record;
}

// The worker and the file, ended by the fixture whatever a test left open.
struct Station {
    StdSync sync;
    GatedFile file;
    LedgerQueue queue{sync, LedgerRetry{2000, 100}};
    std::thread worker{[this] { queue.Run(file); }};

    ~Station() {
        file.Open(true);
        queue.Stop();
        worker.join();
    }
    std::string Rows(std::initializer_list<const char*> units) const {
        std::string text = LedgerHeader(Row(""));
        for (const char* unit : units) text += LedgerRow(Row(unit));
        return text;
    }
};

TEST(LedgerQueue, AHangingWriteHoldsUpNoPostAndTheRowsSayTheyWait) {
    Station s;
    s.file.Open(false);
    s.queue.Post(Row("SN-1"));
    s.file.WaitEntered();
    // The poster goes on while the write hangs; later units queue behind it.
    s.queue.Post(Row("SN-2"));
    UnitRecord untested = Row("SN-3");
    untested.anythingTested = false;
    s.queue.Post(untested);
    const LedgerQueueStatus hanging = s.queue.Status();
    EXPECT_TRUE(hanging.writing);
    EXPECT_EQ(hanging.waiting, 2);
    EXPECT_EQ(LedgerStatusText(hanging, "written"), "Ledger: 2 rows waiting to be written.");
    // The close waits no longer than its bound, and says what is missing.
    EXPECT_EQ(s.queue.Finish(20), 2);
    EXPECT_EQ(s.file.file, "");
    EXPECT_EQ(LedgerCloseText(s.queue.Status(), 2),
              "Ledger not written: the file did not answer within 3 s. 2 rows are not in the ledger.");

    // The file answers: both rows go in, the waiting ones in one write.
    s.file.Open(true);
    EXPECT_EQ(s.queue.Finish(60000), 0);
    EXPECT_EQ(s.file.file, s.Rows({"SN-1", "SN-2"}));
    EXPECT_EQ(s.file.writes, 2);
    const LedgerQueueStatus done = s.queue.Status();
    EXPECT_EQ(done.waiting, 0);
    EXPECT_FALSE(done.writing);
    EXPECT_EQ(LedgerStatusText(done, "written"), "written");
}

TEST(LedgerQueue, ARowABusyFileKeptGoesInAtTheNextWriteOrAtClose) {
    const struct {
        const char* what;
        bool nextUnit;  // another unit ends before the close
        const char* file;
    } cases[] = {
        {"with the next unit's row", true, "SN-1 SN-2"},
        {"at close", false, "SN-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Station s;
        s.file.busyOpens = 1000;  // busy for longer than the retries last
        s.queue.Post(Row("SN-1"));
        EXPECT_EQ(s.queue.Finish(60000), 1);  // the write failed: the close does not wait on
        const LedgerQueueStatus failed = s.queue.Status();
        EXPECT_EQ(failed.failures, 1u);
        EXPECT_EQ(LedgerStatusText(failed, "written"),
                  "Ledger not written: the file is in use by another program (error 32). 1 row waits for the next "
                  "try.");
        EXPECT_EQ(LedgerCloseText(failed, 1),
                  "Ledger not written: the file is in use by another program (error 32). 1 row is not in the "
                  "ledger.");
        s.file.busyOpens = 0;
        if (c.nextUnit) s.queue.Post(Row("SN-2"));
        EXPECT_EQ(s.queue.Finish(60000), 0);
        EXPECT_EQ(s.file.file, c.nextUnit ? s.Rows({"SN-1", "SN-2"}) : s.Rows({"SN-1"}));
    }
}

TEST(LedgerQueue, AWriteStillRetryingAFileInUseIsSaidAsInUseAtClose) {
    Station s;
    s.file.busyOpens = 1;
    s.file.shutAfterBusy = true;
    s.queue.Post(Row("SN-1"));
    s.file.WaitEntered(2);  // the retry after the sharing violation
    EXPECT_EQ(LedgerStatusText(s.queue.Status(), "written"), "Ledger: 1 row waiting to be written.");
    EXPECT_EQ(s.queue.Finish(20), 1);
    EXPECT_EQ(LedgerCloseText(s.queue.Status(), 1),
              "Ledger not written: the file is in use by another program (error 32). 1 row is not in the ledger.");
}

TEST(LedgerQueue, NothingPostedMeansNothingToWaitFor) {
    Station s;
    EXPECT_EQ(s.queue.Finish(60000), 0);
    EXPECT_EQ(s.file.opens, 0);
    EXPECT_EQ(LedgerStatusText(s.queue.Status(), "written"), "");
}

}  // namespace
}  // namespace unit_verdict
