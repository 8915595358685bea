#include "key_table_panel_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "key_names.h"
#include "key_report.h"
#include "key_report_win.h"
#include "keyboard_layout.h"
#include "taplore_resource.h"

namespace keyboard_tester {

namespace {

// The list's columns: heading string, the widest figure it shows (the key
// column's with the held mark after it) and alignment. Each column is as wide
// as its heading or its widest figure, in the list's font, with room around
// the text: the headings differ in width from language to language and grow
// with the screen's dpi.
struct Column {
    int stringId;
    const wchar_t* widest;
    int format;
};
constexpr Column kColumns[] = {
    {IDS_TIMING_COL_KEY, L"Right Shift", LVCFMT_LEFT},  {IDS_TIMING_COL_PRESSES, L"00000", LVCFMT_RIGHT},
    {IDS_TIMING_COL_CHATTER, L"00000", LVCFMT_RIGHT},   {IDS_TIMING_COL_GAP, L"0000.0", LVCFMT_RIGHT},
    {IDS_TIMING_COL_MEDIAN, L"0000.0", LVCFMT_RIGHT},   {IDS_TIMING_COL_LONGEST, L"0000.0", LVCFMT_RIGHT},
    {IDS_TIMING_COL_PHANTOM, L"00000", LVCFMT_RIGHT},
};
// Room beside a column's text, in dialog units: the header draws its text
// inset by three edges (SM_CXEDGE) on either side, a cell by about as much.
constexpr int kColumnMarginDlu = 8;

std::wstring Wide(const std::string& text) { return dialogkit::Utf8ToWide(text); }

}  // namespace

void KeyTablePanel::Prepare() { thresholdText = Number(static_cast<uint64_t>(timing_.thresholdMs())); }

void KeyTablePanel::Init() {
    heldMark_ = host_.Caption(IDS_TIMING_HELD);
    RECT margin{0, 0, kColumnMarginDlu, 0};
    MapDialogRect(host_.window(), &margin);
    auto textWidth = [this](const std::wstring& text) {
        return static_cast<int>(list.Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
    };
    int index = 0;
    for (const Column& column : kColumns) {
        std::wstring heading = host_.Caption(column.stringId);
        std::wstring widest = column.widest;
        if (index == 0) widest += L" (" + heldMark_ + L")";
        LVCOLUMNW lvc{};
        lvc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        lvc.fmt = column.format;
        lvc.cx = std::max(textWidth(heading), textWidth(widest)) + margin.right;
        lvc.pszText = heading.data();
        list.Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&lvc));
    }
    spin.Send(UDM_SETRANGE32, kMinChatterThresholdMs, kMaxChatterThresholdMs);
    spin.Send(UDM_SETPOS32, 0, timing_.thresholdMs());
    list.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_GRIDLINES);
}

int KeyTablePanel::MissingWidth() const {
    int columns = 0;
    const int count = static_cast<int>(std::size(kColumns));
    for (int i = 0; i < count; ++i) columns += static_cast<int>(list.Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i)));
    RECT client{};
    GetClientRect(list.hwnd(), &client);
    // Room for the vertical scroll bar that a long list gets.
    return std::max(0, columns + GetSystemMetrics(SM_CXVSCROLL) - static_cast<int>(client.right));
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
    // A BR keyboard's keys are named as BR names them once one of its own is tested.
    const int32_t naming = KeyNameLayout(layoutIndex_, FollowedLayout(TallyUnit(timing_).tested, layoutIndex_));
    std::wstring most = Number(static_cast<uint64_t>(timing_.mostHeld()));
    if (timing_.mostHeld() > 0) most += L" (" + Wide(KeyNames(timing_.mostHeldKeys(), naming)) + L")";
    SetTextIfChanged(window, IDC_TIMING_MOST_HELD, most);
    SetTextIfChanged(window, IDC_TIMING_IGNORED, Number(timing_.ignoredEvents()));

    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    std::vector<Cells> rows;
    for (const KeyTimingRow& row : ReportRows(timing_, now.QuadPart)) {
        std::wstring name = Wide(keymap::KeyName(row.key, naming));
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
