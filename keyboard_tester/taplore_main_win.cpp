// Taplore: the keyboard tester. One modal dialog; the program ends when it closes.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "dialog.h"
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
    keyboard_tester::KeyboardTestDialog dialog;
    dialog.RunModal();
    return keyboard_tester::FinishReportAtClose(
        reportPath,
        [&] {
            if (keyboard_tester::WriteReportFile(reportPath, dialog.KeyReport())) return std::wstring();
            return keyboard_tester::SystemErrorText(GetLastError());
        },
        [&](const std::wstring& text) { MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING); });
}
