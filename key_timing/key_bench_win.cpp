#include "key_bench_win.h"

#include <shellapi.h>

#include <vector>

#include "bench_options.h"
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

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH];
    const DWORD length = path.empty() ? 0 : GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(full, length) : path;
}

void KeyBench::ReadCommandLine() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    for (int i = 1; argv != nullptr && i < count; ++i) args.emplace_back(argv[i]);
    if (argv != nullptr) LocalFree(argv);

    const std::wstring title = dialogkit::ExecutableBaseName();
    const auto tell = [&](const std::wstring& text) {
        MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
    };
    const unit_verdict::BenchOptions bench = unit_verdict::ParseBenchOptions(args);
    if (!bench.error.empty()) tell(bench.error);
    unitText_ = bench.unitId;
    ledgerPath_ = FullPath(bench.ledgerPath);

    const LayoutOption layout = ParseLayoutOption(args);
    if (!layout.error.empty()) tell(layout.error + L" The layout follows the keys.");
    profile_.unitLayout = layout.error.empty() ? layout.layout : kLayoutFollowKeys;

    const KeysOption keys = ParseKeysOption(args);
    if (!keys.error.empty()) tell(keys.error + L" The profile is Full size.");
    if (!keys.given || !keys.error.empty()) return;
    if (keys.kind != KeyProfileKind::kCustom) {
        profile_.kind = keys.kind;
        return;
    }
    const std::wstring error = LoadProfileFile(keys.path);
    if (!error.empty()) tell(L"Cannot use the key profile " + keys.path + L": " + error + L". The profile is Full size.");
}

std::wstring KeyBench::LoadProfileFile(const std::wstring& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return SystemErrorText(GetLastError());
    const CustomProfile custom = ParseCustomProfile(bytes);
    if (!custom.ok()) return dialogkit::Utf8ToWide(custom.error);
    profile_.kind = KeyProfileKind::kCustom;
    profile_.customKeys = custom.keys;
    const std::size_t slash = path.find_last_of(L"\\/");
    profile_.fileName = dialogkit::WideToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
    return {};
}

std::string KeyBench::UnitId() const { return unit_verdict::CleanUnitId(dialogkit::WideToUtf8(unitText_)); }

std::wstring KeyBench::EndUnit(const KeyUnitTally& tally, int32_t layout) {
    const unit_verdict::UnitRecord record =
        KeyUnitRecord(tally, profile_, layout, UnitId(), unit_verdict::LocalTimeNow(), toolVersion_);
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

int KeyBench::ExitCode(bool reportAsked) const {
    if (!reportAsked && ledgerPath_.empty()) return 0;
    // A row that failed once and went into the file with a later one is
    // recorded; only a row still waiting at the end is missing.
    unit_verdict::BenchOutcome outcome = outcome_;
    if (writer_.pendingRows() > 0) outcome.WriteFailed();
    return static_cast<int>(outcome.Code());
}

}  // namespace keyboard_tester
