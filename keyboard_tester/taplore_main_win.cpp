// Taplore: the keyboard tester. One modal dialog; the program ends when it closes.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "command_line_win.h"
#include "dialog.h"
#include "key_bench_win.h"
#include "key_report.h"
#include "key_report_win.h"
#include "keyboard_test_dialog_win.h"
#include "station_command_win.h"
#include "taplore_options.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    // /station LEDGER OUT: the station figures for a script, and no window.
    if (int code = 0; unit_verdict::RunStationCommandLine(unit_verdict::CommandLineArgs(), code)) return code;
    InitCommonControls();
    const std::wstring title = dialogkit::ExecutableBaseName();
    const auto tell = [&](const std::wstring& text) {
        MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
    };
    // One reading of the command line; what is wrong with it is told now.
    const keyboard_tester::TaploreOptions options =
        keyboard_tester::ParseTaploreOptions(unit_verdict::CommandLineArgs(), unit_verdict::FullPath);
    if (!options.errors.text.empty()) tell(options.errors.text);
    // Bench use: `/keys` sets the key profile, `/unit` the first unit's ID,
    // `/ledger` the file that gets one row per unit. With `/report` or
    // `/ledger` the exit code tells a script the last unit's verdict.
    keyboard_tester::KeyBench bench(TAPLORE_VERSION_TEXT);
    bench.Configure(options);
    // Key timing: `/report <path>` writes the key report to <path> when the
    // window closes, whichever way it closes. A path that cannot be written
    // is reported now, and the program runs on without it; the exit code
    // says, as at close, that the report was not written.
    std::wstring reportPath = options.reportPath;
    if (!reportPath.empty() && !keyboard_tester::CanWriteReportFile(reportPath)) {
        tell(L"Cannot write the report to " + reportPath + L"; no report will be written.");
        reportPath.clear();
        bench.ReportNotWritten();
    }
    keyboard_tester::KeyboardTestDialog dialog(bench);
    dialog.RunModal();
    // The close ends the last unit, whichever way the window was closed.
    const std::wstring ledgerError = dialog.EndLastUnit();
    if (!ledgerError.empty()) tell(ledgerError);
    const int reportCode = keyboard_tester::FinishReportAtClose(
        reportPath,
        [&] {
            if (keyboard_tester::WriteReportFile(reportPath, dialog.ReportAtClose())) return std::wstring();
            return keyboard_tester::SystemErrorText(GetLastError());
        },
        tell);
    if (reportCode != 0) bench.ReportNotWritten();
    return bench.ExitCode(options.benchExitCode());
}
