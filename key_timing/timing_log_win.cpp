/*
 * Saves and loads the kept presses as text files, turning each failure into a message for the
 * user, with an empty string for success.
 */
#include "timing_log_win.h"

#include <windows.h>

#include "data_exchange.h"
#include "key_bench_win.h"
#include "key_log.h"
#include "key_report_win.h"

namespace keyboard_tester {

std::wstring SaveTimingLogFile(const std::wstring& path, const KeyGaps& gaps) {
    if (WriteReportFile(path, TimingLogText(gaps))) return {};
    return L"Could not write the timing log to " + path + L": " + SystemErrorText(GetLastError());
}

std::wstring OpenTimingLogFile(const std::wstring& path, KeyGaps& gaps) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        // Taken before anything else runs, since Reset and the building of the message could
        // change the thread's last error.
        const DWORD error = GetLastError();
        gaps.Reset();
        return L"Could not read the timing log " + path + L": " + SystemErrorText(error);
    }
    std::string why;
    if (LoadTimingLog(text, gaps, &why)) return {};
    return path + L" is no timing log (" + dialogkit::Utf8ToWide(why) + L").";
}

}  // namespace keyboard_tester
