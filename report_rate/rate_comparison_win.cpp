#include "rate_comparison_win.h"

#include "data_exchange.h"
#include "rate_files_win.h"
#include "rate_log.h"
#include "trackmere_resource.h"

namespace mouse_tester {

std::wstring RateComparisonPanel::ChooseLog() {
    wchar_t path[MAX_PATH] = L"";
    OPENFILENAMEW box =
        CsvLogBox(host_.window(), path, L"Compare with log", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
    return GetOpenFileNameW(&box) ? std::wstring(path) : std::wstring();
}

void RateComparisonPanel::Take(LoadedLog& loaded, const std::string& name) {
    if (loaded.end != LogLoadEnd::Loaded || !loaded.analysis || loaded.analysis->empty()) {
        host_.SetStatus(name + ": " + DescribeLoad(loaded.result) + (loaded.readFailed ? " Reading failed." : "") +
                        " Nothing to compare.");
        return;
    }
    host_.view().Compare(std::move(loaded.analysis),
                         loaded.result.description.empty() ? name : loaded.result.description,
                         host_.BounceThresholdMs());
    EnableWindow(GetDlgItem(host_.window(), IDC_RATE_COMPARE_CLEAR), TRUE);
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
