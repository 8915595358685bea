// Taplore's bench state on Windows: the key profile in force, the unit's ID,
// the ledger and the outcome that decides the exit code; and the bench
// switches read from the command line at start.
#pragma once

#include <windows.h>

#include <string>

#include "exit_code.h"
#include "key_profile.h"
#include "ledger.h"
#include "taplore_options.h"
#include "unit_id.h"

namespace keyboard_tester {

class KeyBench {
public:
    // While a test runs the keyboard hook waits for the GUI thread, so a
    // ledger that another program holds is tried once per call here; the
    // window tries again from a timer (RetryLedger) for kLedgerRetryMs.
    explicit KeyBench(std::string toolVersion)
        : toolVersion_(std::move(toolVersion)), writer_(unit_verdict::LedgerRetry{0, 0}) {}

    // `/keys`, `/layout`, `/unit` and `/ledger` as the command line gave them. A profile
    // file that cannot be read or holds a bad line is told in a message box,
    // and the program runs on with Full size. A switch without its value (told
    // at start by the caller) gives exit code 2.
    void Configure(const TaploreOptions& options);

    KeyProfile& profile() { return profile_; }
    const KeyProfile& profile() const { return profile_; }
    // Reads a custom profile file; on success it becomes the profile. The
    // error text otherwise ("line 7: unknown key name ...", or the system's
    // reason the file could not be read). Names are read on the layout set
    // for the units, else on the picture `shown`.
    std::wstring LoadProfileFile(const std::wstring& path, int32_t shown = 0);

    // The Unit box as typed (`unitTested`: keys of the unit under test were
    // tested already); unitText() is what the box shows. UnitId() is the ID
    // of the unit under test as the ledger and the report keep it.
    void UnitBoxChanged(std::wstring text, bool unitTested);
    const std::wstring& unitText() const { return unitText_; }
    const std::string& UnitId() const { return ids_.unitId(); }
    // After "Next unit": the box still shows the ID of the unit that ended,
    // and is emptied for the next scan.
    bool BoxShowsEndedUnit() const { return ids_.BoxShowsEndedUnit(); }
    // The ID of the last unit that ended with anything tested.
    const std::string& lastTestedUnitId() const { return lastTestedUnitId_; }

    // One unit has ended with `tally` on layout L: its verdict counts for the
    // exit code and, with `/ledger`, its row is appended. Returns the error
    // text of a row that could not be written ("" otherwise); it is kept for
    // the window too.
    std::wstring EndUnit(const KeyUnitTally& tally, int32_t layout);
    // One more try of the rows still waiting. The error text, as EndUnit's.
    std::wstring RetryLedger();
    // At close, the hook gone: the rows still waiting are tried for up to
    // kLedgerRetryMs. The error text, as EndUnit's.
    std::wstring FlushLedger();
    // The last try found the file held by another program: worth another.
    bool ledgerBusy() const { return ledgerBusy_; }
    const std::wstring& ledgerStatus() const { return ledgerStatus_; }

    // A report that could not be written counts like a ledger row.
    void ReportNotWritten() { outcome_.WriteFailed(); }
    // With `/report` or `/ledger` (`benchAsked`) the bench exit code (0
    // passed, 1 failed or nothing tested, 2 a report or a ledger row not
    // written), else 0; 2 whenever a switch lacked its value.
    int ExitCode(bool benchAsked) const;

private:
    std::wstring Written(const unit_verdict::AppendResult& result);

    std::string toolVersion_;
    KeyProfile profile_;
    std::wstring unitText_;
    unit_verdict::UnitIdFlow ids_;
    std::string lastTestedUnitId_;
    std::wstring ledgerPath_;
    unit_verdict::LedgerWriter writer_;
    unit_verdict::BenchOutcome outcome_;
    std::wstring ledgerStatus_;
    bool ledgerBusy_ = false;
    bool valueMissing_ = false;
};

// How long a ledger held by another program is tried again, and how often.
inline constexpr int kLedgerRetryMs = 2000;
inline constexpr int kLedgerRetryStepMs = 100;

// The whole file as bytes; false with GetLastError set when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);

}  // namespace keyboard_tester
