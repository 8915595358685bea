// Taplore: the keyboard tester. One modal dialog; the program ends when it closes.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "dialog.h"
#include "key_bench_win.h"
#include "key_report.h"
#include "key_report_win.h"
#include "keyboard_test_dialog_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    InitCommonControls();
    // Key timing: `/report <path>` writes the key report to <path> when the
    // window closes, whichever way it closes. A path that cannot be written
    // is reported now, and the program runs on without it; one that cannot be
    // written at close is reported then, and the exit code says so.
    const std::wstring title = dialogkit::ExecutableBaseName();
    bool missingPath = false;
    std::wstring reportPath = keyboard_tester::ReportPathFromCommandLine(missingPath);
    if (missingPath) {
        MessageBoxW(nullptr, L"/report needs a file path; no report will be written.", title.c_str(),
                    MB_OK | MB_ICONWARNING);
    } else if (!reportPath.empty() && !keyboard_tester::CanWriteReportFile(reportPath)) {
        const std::wstring text = L"Cannot write the report to " + reportPath + L"; no report will be written.";
        MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
        reportPath.clear();
    }
    // Bench use: `/keys` sets the key profile, `/unit` the first unit's ID,
    // `/ledger` the file that gets one row per unit. With `/report` or
    // `/ledger` the exit code tells a script the last unit's verdict.
    keyboard_tester::KeyBench bench(TAPLORE_VERSION_TEXT);
    bench.ReadCommandLine();
    keyboard_tester::KeyboardTestDialog dialog(bench);
    dialog.RunModal();
    // The close ends the last unit, whichever way the window was closed.
    const std::wstring ledgerError = dialog.EndLastUnit();
    if (!ledgerError.empty()) MessageBoxW(nullptr, ledgerError.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
    const int reportCode = keyboard_tester::FinishReportAtClose(
        reportPath,
        [&] {
            if (keyboard_tester::WriteReportFile(reportPath, dialog.KeyReport())) return std::wstring();
            return keyboard_tester::SystemErrorText(GetLastError());
        },
        [&](const std::wstring& text) { MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING); });
    if (reportCode != 0) bench.ReportNotWritten();
    return bench.ExitCode(!reportPath.empty());
}
