/*
 * Loads a chosen log into an analysis of its own and hands it to the host's view, which holds the
 * comparison from then on; the panel keeps no copy. Compare and Clear both end by refreshing the
 * host, and Show builds its texts from the view and the figures passed in.
 */
#include "rate_comparison_win.h"

#include "data_exchange.h"
#include "rate_files_win.h"
#include "rate_log.h"
#include "trackmere_resource.h"

namespace mouse_tester {

void RateComparisonPanel::Compare() {
    const HWND window = host_.window();
    wchar_t path[MAX_PATH] = L"";
    OPENFILENAMEW box = CsvLogBox(window, path, L"Compare with log", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
    // Cancelling leaves an earlier comparison in place, as do the failures below.
    if (!GetOpenFileNameW(&box)) return;
    // Sharing for reading only: the open fails while another handle has the log open for writing.
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ShowRateMessage(window, std::wstring(L"Cannot read the log ") + path + L".");
        return;
    }
    // Read here, on the window's thread: a compared log is read once, whole.
    LogLoadProgress progress;
    // The callback returns the bytes read, 0 at the end of the file and -1 when the read fails.
    LoadedLog loaded = LoadCsvLog(
        [file](char* data, size_t bytes) -> int64_t {
            DWORD got = 0;
            return ReadFile(file, data, static_cast<DWORD>(bytes), &got, nullptr) ? static_cast<int64_t>(got) : -1;
        },
        host_.BounceThresholdMs(), progress);
    CloseHandle(file);
    const std::string name = dialogkit::WideToUtf8(FileNameOf(path));
    if (loaded.end != LogLoadEnd::Loaded || !loaded.analysis || loaded.analysis->empty()) {
        host_.SetStatus(name + ": " + DescribeLoad(loaded.result) + " Nothing to compare.");
        return;
    }
    // The analysis is given away here; only loaded.result is used afterwards, for the status.
    host_.view().Compare(std::move(loaded.analysis),
                         loaded.result.description.empty() ? name : loaded.result.description,
                         host_.BounceThresholdMs());
    EnableWindow(GetDlgItem(window, IDC_RATE_COMPARE_CLEAR), TRUE);
    host_.SetStatus("Compared with " + name + ": " + DescribeLoad(loaded.result));
    host_.Refresh();
}

void RateComparisonPanel::Clear() {
    host_.view().ClearComparison();
    EnableWindow(GetDlgItem(host_.window(), IDC_RATE_COMPARE_CLEAR), FALSE);
    SetFocus(GetDlgItem(host_.window(), IDC_RATE_COMPARE));  // not left on a disabled button
    host_.SetStatus("The comparison is cleared.");
    host_.Refresh();
}

void RateComparisonPanel::Show(const RateFigures& shown) {
    for (const ControlText& text : ComparisonTexts(host_.view(), shown)) shown_.Set(host_.window(), text.id, text.text);
}

}  // namespace mouse_tester
