#include "key_table_panel_win.h"

#include <commctrl.h>

#include <cwchar>

#include "key_names.h"
#include "key_report.h"
#include "key_report_win.h"
#include "keyboard_layout.h"
#include "taplore_resource.h"

namespace keyboard_tester {

namespace {

// The list's columns: heading string and width in pixels.
struct Column {
    int stringId;
    int width;
    int format;
};
constexpr Column kColumns[] = {
    {IDS_TIMING_COL_KEY, 104, LVCFMT_LEFT},     {IDS_TIMING_COL_PRESSES, 60, LVCFMT_RIGHT},
    {IDS_TIMING_COL_CHATTER, 44, LVCFMT_RIGHT}, {IDS_TIMING_COL_GAP, 90, LVCFMT_RIGHT},
    {IDS_TIMING_COL_MEDIAN, 90, LVCFMT_RIGHT},  {IDS_TIMING_COL_LONGEST, 90, LVCFMT_RIGHT},
    {IDS_TIMING_COL_PHANTOM, 60, LVCFMT_RIGHT},
};

std::wstring Wide(const std::string& text) { return dialogkit::Utf8ToWide(text); }

}  // namespace

void KeyTablePanel::Prepare() { thresholdText = Number(static_cast<uint64_t>(timing_.thresholdMs())); }

void KeyTablePanel::Init() {
    heldMark_ = host_.Caption(IDS_TIMING_HELD);
    int index = 0;
    for (const Column& column : kColumns) {
        std::wstring heading = host_.Caption(column.stringId);
        LVCOLUMNW lvc{};
        lvc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        lvc.fmt = column.format;
        lvc.cx = column.width;
        lvc.pszText = heading.data();
        list.Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&lvc));
    }
    spin.Send(UDM_SETRANGE32, kMinChatterThresholdMs, kMaxChatterThresholdMs);
    spin.Send(UDM_SETPOS32, 0, timing_.thresholdMs());
    list.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_GRIDLINES);
}

void KeyTablePanel::CompleteThreshold() {
    host_.Exchange(true);
    // An empty box changes nothing; numbers out of range are clamped by the
    // core. The box then shows the threshold in force.
    const int ms = static_cast<int>(std::wcstol(thresholdText.c_str(), nullptr, 10));
    if (!thresholdText.empty() && ms != timing_.thresholdMs()) {
        timing_.SetThresholdMs(ms);
        host_.RepaintOwner();
        host_.Refresh();
    }
    thresholdText = Number(static_cast<uint64_t>(timing_.thresholdMs()));
    host_.Exchange(false);
}

void KeyTablePanel::Copy() {
    const HWND window = host_.window();
    if (!CopyReportToClipboard(window, CurrentKeyReport(timing_, layoutIndex_, bench_.profile(), bench_.UnitId()))) {
        ShowMessage(window, L"Could not copy the report to the clipboard.");
    }
}

void KeyTablePanel::Save() {
    const HWND window = host_.window();
    wchar_t path[MAX_PATH] = L"Taplore key report.txt";
    if (!ChooseFile(window, FileDialog::kSave, kTextFilter, path)) return;
    // The report as of the moment the file was chosen.
    if (!WriteReportFile(path, CurrentKeyReport(timing_, layoutIndex_, bench_.profile(), bench_.UnitId()))) {
        const std::wstring text = std::wstring(L"Could not save the report to ") + path + L": " +
                                  SystemErrorText(GetLastError());
        ShowMessage(window, text.c_str());
    }
}

void KeyTablePanel::Reset() {
    timing_.Reset(/*keepHeld=*/true);
    host_.RepaintOwner();
    host_.Refresh();
}

void KeyTablePanel::Show() {
    const HWND window = host_.window();
    SetTextIfChanged(window, IDC_TIMING_HELD_NOW, Number(static_cast<uint64_t>(timing_.heldNow())));
    std::wstring most = Number(static_cast<uint64_t>(timing_.mostHeld()));
    if (timing_.mostHeld() > 0) most += L" (" + Wide(KeyNames(timing_.mostHeldKeys(), layoutIndex_)) + L")";
    SetTextIfChanged(window, IDC_TIMING_MOST_HELD, most);
    SetTextIfChanged(window, IDC_TIMING_IGNORED, Number(timing_.ignoredEvents()));

    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    std::vector<Cells> rows;
    for (const KeyTimingRow& row : ReportRows(timing_, now.QuadPart)) {
        std::wstring name = Wide(keymap::KeyName(row.key, layoutIndex_));
        if (row.heldLong) name += L" (" + heldMark_ + L")";
        rows.push_back(Cells{name, Number(row.presses), Number(row.chatter), Wide(FormatMs(row.shortestChatterGapMs)),
                             Wide(FormatMs(row.medianHoldMs)), Wide(FormatMs(row.longestHoldMs)),
                             Number(row.phantomReleases)});
    }
    if (rows != shownRows_) ShowRows(rows);
}

void KeyTablePanel::ShowRows(const std::vector<Cells>& rows) {
    list.Send(WM_SETREDRAW, FALSE);
    const int shown = static_cast<int>(list.Send(LVM_GETITEMCOUNT));
    for (int i = shown; i > static_cast<int>(rows.size()); --i) list.Send(LVM_DELETEITEM, static_cast<WPARAM>(i - 1));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t column = 0; column < rows[i].size(); ++column) {
            std::wstring text = rows[i][column];
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(i);
            item.iSubItem = static_cast<int>(column);
            item.pszText = text.data();
            if (column == 0 && static_cast<int>(i) >= shown) {
                list.Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            } else if (i >= shownRows_.size() || shownRows_[i][column] != text) {
                list.Send(LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
            }
        }
    }
    shownRows_ = rows;
    list.Send(WM_SETREDRAW, TRUE);
    InvalidateRect(list.hwnd(), nullptr, FALSE);
}

}  // namespace keyboard_tester
