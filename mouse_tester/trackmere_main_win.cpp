// Trackmere start-up: one modal main window; the program ends when it closes.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "command_line_win.h"
#include "mouse_test_dialog_win.h"
#include "rate_options.h"
#include "raw_input_reader_win.h"
#include "station_command_win.h"

namespace {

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
    // /station LEDGER OUT: the station figures for a script, and no window.
    if (int code = 0; unit_verdict::RunStationCommandLine(unit_verdict::CommandLineArgs(), code)) return code;
    // The gauges and the balance slider are common controls.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);

    // /rate, /load and the bench switches, for scripts.
    const mouse_tester::RateOptions rateOptions =
        mouse_tester::ParseRateOptions(unit_verdict::CommandLineArgs(), unit_verdict::FullPath);
    mouse_tester::MouseTestDialog dialog;
    dialog.OpenRateAtStart(rateOptions);
    dialog.RunModal();  // its result is not looked at
    const bool summaryFailed =
        !rateOptions.summaryPath.empty() && !WriteSummary(rateOptions.summaryPath, dialog.RateSummary());
    // The DirectInput objects are left to the end of the process.
    // With /rate or /ledger the exit code is the last unit's: 0 passed, 1
    // failed, 2 the summary or a ledger row not written. A switch that came
    // without its value gives 2 whatever was asked.
    if (rateOptions.valueMissing) return static_cast<int>(unit_verdict::ExitCode::kWriteFailed);
    if (!rateOptions.benchExitCode()) return 0;
    if (summaryFailed) return static_cast<int>(unit_verdict::ExitCode::kWriteFailed);
    return static_cast<int>(dialog.RateExitCode());
}
