/*
 * Carries a unit from its typed ID to its ledger row and the program's exit code. Configure sets
 * up the ID flow, the ledger worker and the profile. EndUnit then closes the ID, judges the tally,
 * counts the verdict and posts the row, while PollLedger picks up failures from the worker.
 * FlushLedger has to run before ExitCode, which reads the number of unwritten rows it stores.
 */
#include "key_bench_win.h"

#include "data_exchange.h"
#include "dialog.h"
#include "key_report_win.h"
#include "ledger_file_win.h"
#include "unit_box_win.h"
#include "unit_id.h"

namespace keyboard_tester {


bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    // Sharing for writing lets the file be read while another program has it open for writing.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[4096];
    DWORD read = 0;
    bool ok = true;
    // At the end of the file ReadFile succeeds with 0 bytes, so ok stays true; a failed read ends
    // the loop with ok false.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != FALSE) && read > 0) {
        bytes.append(buffer, read);
    }
    // CloseHandle may change the last error, which LoadProfileFile turns into its message, so it
    // is kept across the call.
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return ok;
}

void KeyBench::Configure(const TaploreOptions& options) {
    ids_ = unit_verdict::UnitIdFlow(unit_verdict::CounterFrequency());
    UnitBoxChanged(options.unitId, false, unit_verdict::CounterNow());
    ledgerPath_ = options.ledgerPath;
    timingLogPath_ = options.timingLogPath;
    // A file held by another program is tried again for 2 s, every 0.1 s.
    if (!ledgerPath_.empty()) {
        ledger_ = std::make_unique<unit_verdict::LedgerWorkerWin>(ledgerPath_, unit_verdict::LedgerRetry{2000, 100});
    }
    valueMissing_ = options.errors.valueMissing;
    // Set before the profile file is loaded below, because LoadProfileFile reads key names on the
    // judged layout.
    profile_.unitLayout = options.layout;
    profile_.expectRateHz = options.expectRateHz;
    if (!options.keys.given) return;
    if (options.keys.kind != KeyProfileKind::kCustom) {
        profile_.kind = options.keys.kind;
        return;
    }
    const std::wstring error = LoadProfileFile(options.keys.path);
    if (error.empty()) return;
    const std::wstring text =
        L"Cannot use the key profile " + options.keys.path + L": " + error + L". The profile is Full size.";
    MessageBoxW(nullptr, text.c_str(), dialogkit::ExecutableBaseName().c_str(), MB_OK | MB_ICONWARNING);
}

std::wstring KeyBench::LoadProfileFile(const std::wstring& path, int32_t shown) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return SystemErrorText(GetLastError());
    // Parsed into a separate object, so a bad file leaves the profile in force unchanged.
    const CustomProfile custom = ParseCustomProfile(bytes, profile_.JudgedLayout(shown));
    if (!custom.ok()) return dialogkit::Utf8ToWide(custom.error);
    profile_.kind = KeyProfileKind::kCustom;
    profile_.customKeys = custom.keys;
    // Keeps the part after the last slash of either kind: "C:\keys\a.txt" gives "a.txt", and a
    // path without a slash is kept whole.
    const std::size_t slash = path.find_last_of(L"\\/");
    profile_.fileName = dialogkit::WideToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
    return {};
}

void KeyBench::UnitBoxChanged(std::wstring text, bool unitTested, int64_t ticks) {
    unitText_ = std::move(text);
    ids_.BoxChanged(dialogkit::WideToUtf8(unitText_), unitTested, ticks);
}

void KeyBench::CorrectUnitId(const std::wstring& text) { ids_.Correct(dialogkit::WideToUtf8(text)); }

void KeyBench::EndUnit(const KeyUnitTally& tally, int32_t layout) {
    std::string unit = ids_.EndUnit();
    // Copied here because the ID is moved into the record below.
    if (tally.anythingTested()) lastTestedUnitId_ = unit;
    const unit_verdict::UnitRecord record =
        KeyUnitRecord(tally, profile_, layout, std::move(unit), unit_verdict::LocalTimeNow(), toolVersion_);
    outcome_.UnitEnded(record.anythingTested, record.verdict.passed());
    if (ledger_) ledger_->Post(record);
}

std::wstring KeyBench::PollLedger(bool& waiting) {
    waiting = false;
    if (!ledger_) return {};
    const unit_verdict::LedgerQueueStatus status = ledger_->Status();
    // Until the worker has taken and written every row posted.
    waiting = status.writing || status.queued > 0;
    // Compares counts, so several failures between two polls give one text, and a failure already
    // told is not told again.
    if (status.failures == failuresTold_) return {};
    failuresTold_ = status.failures;
    if (status.waiting == 0) return {};
    return ledgerStatus();
}

std::wstring KeyBench::FlushLedger() {
    if (!ledger_) return {};
    notWritten_ = ledger_->Finish(unit_verdict::kLedgerCloseWaitMs);
    if (notWritten_ == 0) return {};
    return dialogkit::Utf8ToWide(unit_verdict::LedgerCloseText(ledger_->Status(), notWritten_)) + L" (" +
           ledgerPath_ + L")";
}

std::wstring KeyBench::ledgerStatus() const {
    if (!ledger_) return {};
    const std::string text = unit_verdict::LedgerStatusText(ledger_->Status(), "Ledger: row written.");
    // rfind from position 0 tests only the start of the text; the path is added to a failure and
    // not to other states.
    if (text.empty() || text.rfind("Ledger not written", 0) != 0) return dialogkit::Utf8ToWide(text);
    return dialogkit::Utf8ToWide(text) + L" (" + ledgerPath_ + L")";
}

int KeyBench::ExitCode(bool benchAsked) const {
    // Checked first, so a switch without its value gives its code even when no bench output was
    // asked for.
    if (valueMissing_) return static_cast<int>(unit_verdict::ExitCode::kWriteFailed);
    if (!benchAsked) return 0;
    // A row that failed once and went into the file with a later one is
    // recorded; only a row still waiting at the end is missing.
    unit_verdict::BenchOutcome outcome = outcome_;
    if (notWritten_ > 0) outcome.WriteFailed();
    return static_cast<int>(outcome.Code());
}

}  // namespace keyboard_tester
