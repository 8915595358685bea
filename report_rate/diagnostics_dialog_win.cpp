/*
 * Turns the analysis lent through the source callbacks into the texts of the window's controls,
 * and the user's edits back into settings. Edits of the distance, unit and passes update the
 * members and then go through Refresh, which hands the distance to the analysis, takes one set of
 * figures and writes them out. What each control last showed is cached, so a frequent refresh
 * touches just the controls that changed. The caches must be reset whenever the window is created,
 * since this object and its settings outlive the window.
 */
#include "diagnostics_dialog_win.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "data_exchange.h"
#include "trackmere_resource.h"

namespace mouse_tester {

namespace {

// The index is the value of unit_: OnDistance takes 1 as inches, so the order must stay.
constexpr const wchar_t* kUnits[] = {L"mm", L"inches"};

std::string Decimal(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The summary's line that starts with `label`, without the label and the
// line's end; empty when there is none.
std::string SummaryValue(const std::string& lines, const std::string& label) {
    const size_t at = lines.find(label);
    if (at == std::string::npos) return {};
    const size_t from = at + label.size();
    // When the last line has no line end, find gives npos and the length is far too large; substr
    // then stops at the end of the string.
    return lines.substr(from, lines.find("\r\n", from) - from);
}

}  // namespace

// The check box members are copied from rules_, so the boxes first show the rules' own defaults.
// This relies on rules_ being declared before them in the class.
DiagnosticsDialog::DiagnosticsDialog(Source source)
    : Dialog(IDD_DIAGNOSTICS_DIALOG),
      source_(std::move(source)),
      ruleHoles_(rules_.holes),
      ruleSkipped_(rules_.skippedPolls),
      ruleClick_(rules_.motionOnClick) {}

void DiagnosticsDialog::AddMenuItem(HWND window) {
    // FALSE asks for the window's own copy of the system menu, which may be changed without
    // affecting other windows.
    const HMENU menu = GetSystemMenu(window, FALSE);
    const std::wstring text = dialogkit::LoadStringResource(GetModuleHandleW(nullptr), IDS_DIAGNOSTICS_MENU);
    if (menu == nullptr || text.empty()) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_DIAGNOSTICS, text.c_str());
}

void DiagnosticsDialog::Open(HWND owner) {
    if (isOpen()) {
        ShowWindow(hwnd(), SW_RESTORE);
        SetForegroundWindow(hwnd());
        return;
    }
    CreateModeless(owner);
}

dialogkit::Reply DiagnosticsDialog::HandleMessage(const dialogkit::Message& m) {
    using H = dialogkit::Handler<DiagnosticsDialog>;
    static constexpr H kHandlers[] = {
        H::OnCommand(IDC_DIAG_DISTANCE, EN_CHANGE, &DiagnosticsDialog::OnDistance),
        H::OnCommand(IDC_DIAG_UNIT, CBN_SELCHANGE, &DiagnosticsDialog::OnDistance),
        H::OnCommand(IDC_DIAG_CLEAR_PASSES, BN_CLICKED, &DiagnosticsDialog::OnClearPasses),
        H::OnCommand(IDC_DIAG_USE_CPI, BN_CLICKED, &DiagnosticsDialog::OnUseCpi),
        H::OnCommand(IDC_DIAG_RULE_HOLES, BN_CLICKED, &DiagnosticsDialog::OnRule),
        H::OnCommand(IDC_DIAG_RULE_SKIPPED, BN_CLICKED, &DiagnosticsDialog::OnRule),
        H::OnCommand(IDC_DIAG_RULE_CLICK, BN_CLICKED, &DiagnosticsDialog::OnRule),
    };
    // A message that no entry takes gives an empty reply and falls through to the base class.
    if (auto reply = dialogkit::Dispatch(*this, kHandlers, m)) return reply;
    return Dialog::HandleMessage(m);
}

void DiagnosticsDialog::DoDataExchange(dialogkit::DataExchange& dx) {
    dx.Text(IDC_DIAG_DISTANCE, distanceText_);
    dx.ComboIndex(IDC_DIAG_UNIT, unit_);
    dx.Check(IDC_DIAG_RULE_HOLES, ruleHoles_);
    dx.Check(IDC_DIAG_RULE_SKIPPED, ruleSkipped_);
    dx.Check(IDC_DIAG_RULE_CLICK, ruleClick_);
}

bool DiagnosticsDialog::OnInitDialog() {
    shownTexts_.fill(std::string(1, '\x01'));  // nothing shown yet: every figure is set once
    shownPassRows_ = {L"\x01"};  // nothing shown yet: the list is filled once
    // The units must be in the box before the base class fills the controls, or there is no entry
    // for unit_ to select.
    for (const wchar_t* unit : kUnits) SendItemMessage(IDC_DIAG_UNIT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
    // Filling the distance box sends EN_CHANGE before the unit is chosen.
    exchanging_ = true;
    Dialog::OnInitDialog();
    exchanging_ = false;
    SendItemMessage(IDC_DIAG_DISTANCE, EM_LIMITTEXT, 12);
    Refresh();
    return true;
}

dialogkit::Reply DiagnosticsDialog::OnDistance(const dialogkit::Message&) {
    // Reading the controls back while they are being filled would overwrite unit_ with the
    // selection of a box not yet set.
    if (exchanging_) return dialogkit::kHandled;
    UpdateData(true);
    passInches_ = PassDistanceInches(distanceText_, unit_ == 1);
    Refresh();  // gives the analysis the new distance, which starts new passes
    return dialogkit::kHandled;
}

dialogkit::Reply DiagnosticsDialog::OnClearPasses(const dialogkit::Message&) {
    if (RateAnalysis* analysis = source_.analysis()) analysis->ClearPasses();
    Refresh();
    return dialogkit::kHandled;
}

dialogkit::Reply DiagnosticsDialog::OnUseCpi(const dialogkit::Message&) {
    const RateAnalysis* analysis = source_.analysis();
    if (analysis == nullptr) return dialogkit::kHandled;
    const DiagnosticFigures f = analysis->Diagnostics(source_.device());
    // Without a measured pass there is no mean to use. The button is disabled then too, but by the
    // last refresh, which may be behind the analysis.
    if (f.passCpi.empty()) return dialogkit::kHandled;
    // Rounded to the nearest whole CPI: 799.6 becomes 800. It is stored before Refresh, which
    // shows it in the note.
    usedCpi_ = static_cast<int>(std::lround(f.meanCpi));
    source_.useCpi(usedCpi_);
    Refresh();
    return dialogkit::kHandled;
}

dialogkit::Reply DiagnosticsDialog::OnRule(const dialogkit::Message&) {
    UpdateData(true);
    // The values are matched by position, so their order must follow the members of
    // DiagnosticRules. No refresh is needed, as the figures shown here do not depend on the rules.
    rules_ = DiagnosticRules{ruleHoles_ != 0, ruleSkipped_ != 0, ruleClick_ != 0};
    return dialogkit::kHandled;
}

void DiagnosticsDialog::Refresh() {
    if (!isOpen()) return;
    RateAnalysis* analysis = source_.analysis();
    if (analysis == nullptr) return;
    // A new analysis (Reset, a loaded log) takes the distance in force.
    if (analysis->passDistanceInches() != passInches_) analysis->SetPassDistanceInches(passInches_);
    const DiagnosticFigures f = analysis->Diagnostics(source_.device());
    // The values are cut out of the formatted text by label, so a label below must match the
    // formatter's wording exactly; one that is not found leaves its control empty.
    const std::string lines = FormatDiagnosticLines(f) + FormatJudgingLines(f);
    std::string snapping = SummaryValue(lines, "Angle snapping: ");
    if (f.strokes > 0) {
        snapping += ", " + std::to_string(f.snappedStrokes) + " snapped (" + Decimal(f.snappedPercent, 2) + " %)";
    }
    const struct {
        int id;
        std::string text;
    } figures[] = {
        {IDC_DIAG_DEVICE, "Device: " + source_.deviceName()},
        {IDC_DIAG_HOLES, SummaryValue(lines, "Holes: ")},
        {IDC_DIAG_EARLY, SummaryValue(lines, "Early reports: ")},
        {IDC_DIAG_LEFT_OUT, f.leftOut == 0 ? std::string("none")
                                           : std::to_string(f.leftOut) +
                                                 " intervals: read in batches, after lost reports, or too near them"},
        {IDC_DIAG_SKIPPED, SummaryValue(lines, "Skipped polls: ")},
        {IDC_DIAG_LATE, SummaryValue(lines, "Late reads: ")},
        {IDC_DIAG_FAST, SummaryValue(lines, "Fast motion: ")},
        {IDC_DIAG_MISSING, SummaryValue(lines, "Missing reports: ")},
        {IDC_DIAG_SNAPPING, snapping},
    };
    for (const auto& figure : figures) SetTextIfChanged(figure.id, figure.text);
    // Each button has three controls with consecutive ids: button 1 uses IDC_DIAG_CLICK_FIRST + 3,
    // + 4 and + 5.
    for (int b = 0; b < kRateButtonCount; ++b) {
        const ClickFigures& click = f.clicks[static_cast<size_t>(b)];
        SetTextIfChanged(IDC_DIAG_CLICK_FIRST + 3 * b, std::to_string(click.watched));
        SetTextIfChanged(IDC_DIAG_CLICK_FIRST + 3 * b + 1, std::to_string(click.withMotion));
        // A dash, not 0, while no click has been watched: 0 would read as a measured result.
        SetTextIfChanged(IDC_DIAG_CLICK_FIRST + 3 * b + 2, click.watched ? std::to_string(click.largestCounts) : "-");
    }
    ShowPasses(f);
}

void DiagnosticsDialog::ShowPasses(const DiagnosticFigures& f) {
    std::string figures;
    if (passInches_ <= 0) {
        figures = "Enter the distance of a pass.";
    } else if (f.passes == 0) {
        figures = "No pass yet: move along the ruler, pausing between passes.";
    } else {
        figures = SummaryValue(FormatDiagnosticLines(f), "Resolution passes: ") + " passes";
    }
    SetTextIfChanged(IDC_DIAG_PASS_FIGURES, figures);
    SetTextIfChanged(IDC_DIAG_CPI_NOTE, usedCpi_ > 0 ? "Saved logs give " + std::to_string(usedCpi_) + " CPI." : "");
    EnableWindow(Item(IDC_DIAG_USE_CPI), f.passCpi.empty() ? FALSE : TRUE);
    // The list is refilled only when a row changes: the stroke under way is
    // the last pass, and its CPI grows with it.
    std::vector<std::wstring> rows;
    // The CPI values belong to the latest passes, so numbering starts after those without one:
    // with 12 passes and 10 values the rows run from Pass 3 to Pass 12.
    const size_t first = static_cast<size_t>(f.passes) - f.passCpi.size() + 1;
    for (size_t i = 0; i < f.passCpi.size(); ++i) {
        rows.push_back(L"Pass " + std::to_wstring(first + i) + L": " + std::to_wstring(std::lround(f.passCpi[i])) + L" CPI");
    }
    if (rows == shownPassRows_) return;
    shownPassRows_ = std::move(rows);
    // Redrawing is off while the rows are replaced, so the list does not flicker; turning it on
    // again does not repaint, hence the InvalidateRect.
    SendItemMessage(IDC_DIAG_PASSES, WM_SETREDRAW, FALSE);
    SendItemMessage(IDC_DIAG_PASSES, LB_RESETCONTENT);
    for (const std::wstring& row : shownPassRows_) {
        SendItemMessage(IDC_DIAG_PASSES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    }
    SendItemMessage(IDC_DIAG_PASSES, WM_SETREDRAW, TRUE);
    InvalidateRect(Item(IDC_DIAG_PASSES), nullptr, TRUE);
}

// The id must lie from IDC_DIAG_DEVICE to 49 above it, as the array index is not checked. A new
// control outside that span needs a larger array.
void DiagnosticsDialog::SetTextIfChanged(int id, const std::string& text) {
    std::string& shown = shownTexts_[static_cast<size_t>(id - IDC_DIAG_DEVICE)];
    if (shown == text) return;
    shown = text;
    SetWindowTextW(Item(id), dialogkit::Utf8ToWide(text).c_str());
}

}  // namespace mouse_tester
