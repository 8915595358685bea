// Trackmere start-up: one modal main window; the program ends when it closes.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "mouse_test_dialog_win.h"
#include "rate_options.h"
#include "raw_input_reader_win.h"

namespace {

// /rate, /load and the bench switches, for scripts.
mouse_tester::RateOptions CommandLineRateOptions() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    for (int i = 1; argv != nullptr && i < count; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
    return mouse_tester::ParseRateOptions(args);
}

// The summary through a temporary file and a rename, so that a script never
// reads half of it. False when it could not be written.
bool WriteSummary(const std::wstring& path, const std::string& summary) {
    const std::wstring temporary = path + L".tmp";
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, summary.data(), static_cast<DWORD>(summary.size()), &written, nullptr) &&
                    written == summary.size();
    CloseHandle(file);
    if (ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileW(temporary.c_str());
    return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The report-rate window's raw-input reader is this program too.
    if (mouse_tester::IsRawInputReaderCommandLine(GetCommandLineW())) {
        return mouse_tester::RunRawInputReaderProcess(GetCommandLineW());
    }
    // The gauges and the balance slider are common controls.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);

    const mouse_tester::RateOptions rateOptions = CommandLineRateOptions();
    mouse_tester::MouseTestDialog dialog;
    dialog.OpenRateAtStart(rateOptions);
    dialog.RunModal();  // its result is not looked at
    const bool summaryFailed =
        !rateOptions.summaryPath.empty() && !WriteSummary(rateOptions.summaryPath, dialog.RateSummary());
    // The DirectInput objects are left to the end of the process.
    // With /rate or /ledger the exit code is the last unit's: 0 passed, 1
    // failed, 2 the summary or a ledger row not written.
    if (!rateOptions.benchExitCode()) return 0;
    if (summaryFailed) return static_cast<int>(unit_verdict::ExitCode::kWriteFailed);
    return static_cast<int>(dialog.RateExitCode());
}
