#include "key_bench_win.h"

#include "data_exchange.h"
#include "dialog.h"
#include "key_report_win.h"
#include "ledger_file_win.h"
#include "unit_id.h"

namespace keyboard_tester {


bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[4096];
    DWORD read = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != FALSE) && read > 0) {
        bytes.append(buffer, read);
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return ok;
}

void KeyBench::Configure(const TaploreOptions& options) {
    UnitBoxChanged(options.unitId, false);
    ledgerPath_ = options.ledgerPath;
    valueMissing_ = options.errors.valueMissing;
    profile_.unitLayout = options.layout;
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
    const CustomProfile custom = ParseCustomProfile(bytes, profile_.JudgedLayout(shown));
    if (!custom.ok()) return dialogkit::Utf8ToWide(custom.error);
    profile_.kind = KeyProfileKind::kCustom;
    profile_.customKeys = custom.keys;
    const std::size_t slash = path.find_last_of(L"\\/");
    profile_.fileName = dialogkit::WideToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
    return {};
}

void KeyBench::UnitBoxChanged(std::wstring text, bool unitTested) {
    unitText_ = std::move(text);
    ids_.BoxChanged(dialogkit::WideToUtf8(unitText_), unitTested);
}

std::wstring KeyBench::EndUnit(const KeyUnitTally& tally, int32_t layout) {
    std::string unit = ids_.EndUnit();
    if (tally.anythingTested()) lastTestedUnitId_ = unit;
    const unit_verdict::UnitRecord record =
        KeyUnitRecord(tally, profile_, layout, std::move(unit), unit_verdict::LocalTimeNow(), toolVersion_);
    outcome_.UnitEnded(record.anythingTested, record.verdict.passed());
    if (ledgerPath_.empty() || !record.anythingTested) return {};
    return Written(unit_verdict::AppendToLedgerFile(writer_, ledgerPath_, record));
}

std::wstring KeyBench::RetryLedger() {
    if (ledgerPath_.empty() || writer_.pendingRows() == 0) return {};
    unit_verdict::LedgerFileWin file(ledgerPath_);
    return Written(writer_.Flush(file));
}

std::wstring KeyBench::FlushLedger() {
    const ULONGLONG deadline = GetTickCount64() + kLedgerRetryMs;
    std::wstring error = RetryLedger();
    while (ledgerBusy_ && GetTickCount64() < deadline) {
        Sleep(kLedgerRetryStepMs);
        error = RetryLedger();
    }
    return error;
}

std::wstring KeyBench::Written(const unit_verdict::AppendResult& result) {
    ledgerBusy_ = result.status == unit_verdict::AppendStatus::kBusy;
    const std::string failure = unit_verdict::AppendFailureText(result, writer_.pendingRows());
    if (failure.empty()) {
        ledgerStatus_ = result.status == unit_verdict::AppendStatus::kWritten ? L"Ledger: row written." : L"";
        return {};
    }
    ledgerStatus_ = dialogkit::Utf8ToWide(failure) + L" (" + ledgerPath_ + L")";
    return ledgerStatus_;
}

int KeyBench::ExitCode(bool benchAsked) const {
    if (valueMissing_) return static_cast<int>(unit_verdict::ExitCode::kWriteFailed);
    if (!benchAsked) return 0;
    // A row that failed once and went into the file with a later one is
    // recorded; only a row still waiting at the end is missing.
    unit_verdict::BenchOutcome outcome = outcome_;
    if (writer_.pendingRows() > 0) outcome.WriteFailed();
    return static_cast<int>(outcome.Code());
}

}  // namespace keyboard_tester
