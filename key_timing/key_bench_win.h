// Taplore's bench state on Windows: the key profile in force, the unit's ID,
// the ledger and the outcome that decides the exit code; and the bench
// switches read from the command line at start.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "exit_code.h"
#include "key_profile.h"
#include "ledger.h"
#include "ledger_worker_win.h"
#include "taplore_options.h"
#include "unit_id.h"

namespace keyboard_tester {

class KeyBench {
public:
    // The keyboard hook runs on the GUI thread, and Windows removes a hook
    // that is late: no ledger write, the first attempt included, runs there.
    // A worker thread writes the rows; the window asks how they fare.
    explicit KeyBench(std::string toolVersion) : toolVersion_(std::move(toolVersion)) {}

    // `/keys`, `/layout`, `/unit` and `/ledger` as the command line gave them. A profile
    // file that cannot be read or holds a bad line is told in a message box,
    // and the program runs on with Full size. A switch without its value (told
    // at start by the caller) gives exit code 2.
    void Configure(const TaploreOptions& options);

    KeyProfile& profile() { return profile_; }
    // `/load-timing`'s file ("" without it), opened at start.
    const std::wstring& timingLogPath() const { return timingLogPath_; }
    const KeyProfile& profile() const { return profile_; }
    // Reads a custom profile file; on success it becomes the profile. The
    // error text otherwise ("line 7: unknown key name ...", or the system's
    // reason the file could not be read). Names are read on the layout set
    // for the units, else on the picture `shown`.
    std::wstring LoadProfileFile(const std::wstring& path, int32_t shown = 0);

    // The Unit box as typed (`unitTested`: keys of the unit under test were
    // tested already); unitText() is what the box shows. UnitId() is the ID
    // of the unit under test as the ledger and the report keep it.
    // `ticks`: when the change's input came (performance counter).
    void UnitBoxChanged(std::wstring text, bool unitTested, int64_t ticks);
    // The box's ID is complete (Enter, Tab, the focus moved to another control).
    void UnitBoxCompleted() { ids_.Complete(); }
    // A scan without a suffix that paused is complete: true when this froze
    // the unit's ID (the box's text is then selected for the next scan).
    bool PollUnitId(int64_t ticks) { return ids_.Poll(ticks); }
    // The Testing box's correction of the unit under test's ID.
    void CorrectUnitId(const std::wstring& text);
    // The frozen ID of the unit under test, "" while the box still sets it.
    std::string FrozenUnitId(bool unitTested) const { return ids_.Frozen(unitTested) ? ids_.unitId() : std::string(); }
    const std::wstring& unitText() const { return unitText_; }
    const std::string& UnitId() const { return ids_.unitId(); }
    // After "Next unit": the box still shows the ID of the unit that ended,
    // and is emptied for the next scan.
    bool BoxShowsEndedUnit() const { return ids_.BoxShowsEndedUnit(); }
    // The ID of the last unit that ended with anything tested.
    const std::string& lastTestedUnitId() const { return lastTestedUnitId_; }

    // One unit has ended with `tally` on layout L: its verdict counts for the
    // exit code and, with `/ledger`, its row is posted to the ledger's worker.
    void EndUnit(const KeyUnitTally& tally, int32_t layout);
    // What became of the rows since the last call: the error text of a write
    // that failed since ("" otherwise). `waiting`: rows still wait, ask again.
    std::wstring PollLedger(bool& waiting);
    // At close, the hook gone: waits for the rows still waiting, at most
    // unit_verdict::kLedgerCloseWaitMs. The error text of rows not written.
    std::wstring FlushLedger();
    // The ledger in use ("" without `/ledger`), for the Station figures window.
    const std::wstring& ledgerPath() const { return ledgerPath_; }
    // The Key timing window's line for the ledger: the row waiting, written,
    // or why it was not.
    std::wstring ledgerStatus() const;

    // A report that could not be written counts like a ledger row.
    void ReportNotWritten() { outcome_.WriteFailed(); }
    // With `/report` or `/ledger` (`benchAsked`) the bench exit code (0
    // passed, 1 failed or nothing tested, 2 a report or a ledger row not
    // written), else 0; 2 whenever a switch lacked its value.
    int ExitCode(bool benchAsked) const;

private:

    std::string toolVersion_;
    KeyProfile profile_;
    std::wstring unitText_;
    unit_verdict::UnitIdFlow ids_;
    std::string lastTestedUnitId_;
    std::wstring ledgerPath_;
    std::wstring timingLogPath_;  // /load-timing
    std::unique_ptr<unit_verdict::LedgerWorkerWin> ledger_;
    uint64_t failuresTold_ = 0;
    int notWritten_ = 0;  // rows the close gave up on
    unit_verdict::BenchOutcome outcome_;
    bool valueMissing_ = false;
};

// How often the window asks the ledger's worker how the rows fare.
inline constexpr int kLedgerPollMs = 100;

// The whole file as bytes; false with GetLastError set when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);

}  // namespace keyboard_tester
