#include "rate_verdict_win.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench_captions.h"
#include "data_exchange.h"
#include "dialog.h"
#include "ledger_file_win.h"
#include "rate_files_win.h"
#include "trackmere_resource.h"
#include "unit_box_win.h"
#include "unit_id.h"

namespace mouse_tester {

namespace {

// The panel's button counts, by the combo's index.
constexpr int kButtonChoices[] = {2, 3, 5};
constexpr COLORREF kPassColour = RGB(0, 128, 0), kFailColour = RGB(200, 0, 0);

// The panel's captions: caption i is string IDS_RATE_BENCH_<language> + i.
// The last one is the expected rate's "None".
constexpr int kBenchCaptionControls[] = {
    IDC_RATE_VERDICT_GROUP, IDC_RATE_BUTTONS_LABEL, IDC_RATE_VERDICT_NOWHEEL,
    IDC_RATE_RATE_LABEL,    IDC_RATE_UNIT_LABEL,    IDC_RATE_NEXT_UNIT,
};
constexpr int kNoneCaption = 6;
constexpr int kTiltCaption = 7;  // the Tilt wheel box, which came after the others

int BenchCaptionBase(unit_verdict::CaptionLanguage language) {
    switch (language) {
        case unit_verdict::CaptionLanguage::kSimplifiedChinese: return IDS_RATE_BENCH_ZH_HANS;
        case unit_verdict::CaptionLanguage::kTraditionalChinese: return IDS_RATE_BENCH_ZH_HANT;
        default: return IDS_RATE_BENCH_EN;
    }
}

// "1.4.0.0", the file version in the program's version resource.
std::string ToolVersion() {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16) /* RT_VERSION */);
    const HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    const DWORD size = found != nullptr ? SizeofResource(nullptr, found) : 0;
    // VS_FIXEDFILEINFO starts with its signature on a DWORD boundary.
    for (DWORD at = 0; bytes != nullptr && at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
        VS_FIXEDFILEINFO info;
        memcpy(&info, bytes + at, sizeof info);
        if (info.dwSignature != 0xFEEF04BD) continue;
        char text[48];
        std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(info.dwFileVersionMS)),
                      static_cast<unsigned long>(LOWORD(info.dwFileVersionMS)),
                      static_cast<unsigned long>(HIWORD(info.dwFileVersionLS)),
                      static_cast<unsigned long>(LOWORD(info.dwFileVersionLS)));
        return text;
    }
    return "";
}

}  // namespace

void RateVerdictPanel::ApplyOptions(const RateOptions& options) {
    const auto buttons = std::find(std::begin(kButtonChoices), std::end(kButtonChoices), options.verdict.buttons);
    buttonsChoice = buttons != std::end(kButtonChoices) ? static_cast<int>(buttons - std::begin(kButtonChoices)) : 2;
    noWheel = options.verdict.wheel ? 0 : 1;
    tilt = options.verdict.tilt ? 1 : 0;
    const auto rate = std::find(std::begin(kNominalRates), std::end(kNominalRates), options.verdict.expectedHz);
    rateChoice = rate != std::end(kNominalRates) ? 1 + static_cast<int>(rate - std::begin(kNominalRates)) : 0;
    unitText = unit_verdict::CleanUnitId(dialogkit::WideToUtf8(options.unitId));
    ids_ = unit_verdict::UnitIdFlow(unit_verdict::CounterFrequency());
    ids_.BoxChanged(unitText, false, unit_verdict::CounterNow());
    ledgerPath_ = options.ledgerPath;
    if (!ledgerPath_.empty()) ledger_ = std::make_unique<unit_verdict::LedgerWorkerWin>(ledgerPath_);
}

void RateVerdictPanel::Init() {
    const HWND dialog = host_.window();
    shownVerdict_.clear();
    shownReasons_.clear();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const int base = BenchCaptionBase(unit_verdict::BenchCaptionLanguage(GetSystemDefaultLCID()));
    auto caption = [&](int index) { return dialogkit::LoadStringResource(instance, static_cast<UINT>(base + index)); };
    for (size_t i = 0; i < std::size(kBenchCaptionControls); ++i) {
        SetDlgItemTextW(dialog, kBenchCaptionControls[i], caption(static_cast<int>(i)).c_str());
    }
    SetDlgItemTextW(dialog, IDC_RATE_VERDICT_TILT, caption(kTiltCaption).c_str());
    auto add = [dialog](int id, const std::wstring& item) {
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    };
    SendDlgItemMessageW(dialog, IDC_RATE_VERDICT_BUTTONS, CB_RESETCONTENT, 0, 0);
    for (int buttons : kButtonChoices) add(IDC_RATE_VERDICT_BUTTONS, std::to_wstring(buttons));
    SendDlgItemMessageW(dialog, IDC_RATE_VERDICT_RATE, CB_RESETCONTENT, 0, 0);
    add(IDC_RATE_VERDICT_RATE, caption(kNoneCaption));
    for (int hz : kNominalRates) add(IDC_RATE_VERDICT_RATE, std::to_wstring(hz) + L" Hz");
    // The verdict in large type: the window's font, three times as high and bold.
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
    font.lfHeight = font.lfHeight * 3;
    font.lfWeight = FW_BOLD;
    if (font_ == nullptr) font_ = CreateFontIndirectW(&font);
    SendDlgItemMessageW(dialog, IDC_RATE_VERDICT, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendDlgItemMessageW(dialog, IDC_RATE_UNIT, EM_LIMITTEXT, unit_verdict::kMaxUnitIdChars, 0);
    SendDlgItemMessageW(dialog, IDC_RATE_TESTING, EM_LIMITTEXT, unit_verdict::kMaxUnitIdChars, 0);
}

void RateVerdictPanel::Detach() {
    SendDlgItemMessageW(host_.window(), IDC_RATE_VERDICT, WM_SETFONT, 0, 0);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = nullptr;
}

MouseVerdictSettings RateVerdictPanel::Settings() const {
    MouseVerdictSettings settings;
    settings.buttons = kButtonChoices[std::clamp(buttonsChoice, 0, 2)];
    settings.wheel = noWheel == 0;
    settings.tilt = tilt != 0;
    const int rates = static_cast<int>(std::size(kNominalRates));
    settings.expectedHz = rateChoice >= 1 && rateChoice <= rates ? kNominalRates[rateChoice - 1] : 0;
    return settings;
}

MouseVerdictInputs RateVerdictPanel::Inputs(const RateFigures& f) const {
    const RateView& view = host_.view();
    // A loaded log's wheel is not judged; its tilt, where its rows carry
    // the amounts (the buttondata column).
    MouseVerdictInputs in = VerdictInputsFromFigures(f, !view.showingLog());
    in.tiltKnown = view.amountsKnown();
    DiagnosticVerdictInputs(view.Shown().Diagnostics(host_.JudgedDevice()), in);
    return in;
}

unit_verdict::Verdict RateVerdictPanel::Current() const {
    if (!host_.view().has()) return MouseVerdict({}, Settings(), diagnostics_.rules());
    return MouseVerdict(Inputs(host_.view().Shown().Figures(host_.JudgedDevice(), host_.Now())), Settings(),
                        diagnostics_.rules());
}

bool RateVerdictPanel::UnitTested() const {
    const RateView& view = host_.view();
    return view.has() &&
           MouseUnitTested(Inputs(view.Shown().Figures(host_.JudgedDevice(), host_.Now())), closingClicks_);
}

void RateVerdictPanel::UnitChanged() {
    const std::wstring text = dialogkit::Control(GetDlgItem(host_.window(), IDC_RATE_UNIT)).Text();
    ids_.BoxChanged(dialogkit::WideToUtf8(text), UnitTested(), unit_verdict::MessageTimeTicks());
}

void RateVerdictPanel::UnitCompleted() { ids_.Complete(); }

void RateVerdictPanel::TestingCompleted() {
    // Only a frozen ID is corrected, and only by a text the operator changed.
    const std::string text =
        dialogkit::WideToUtf8(dialogkit::Control(GetDlgItem(host_.window(), IDC_RATE_TESTING)).Text());
    if (ids_.Frozen(UnitTested()) && unit_verdict::CleanUnitId(text) != ids_.unitId()) ids_.Correct(text);
}

void RateVerdictPanel::ShowUnitId() {
    const HWND dialog = host_.window();
    // A scan that paused is the unit's; the next one replaces it in the box.
    if (ids_.Poll(unit_verdict::CounterNow())) SendDlgItemMessageW(dialog, IDC_RATE_UNIT, EM_SETSEL, 0, -1);
    const bool tested = UnitTested();
    unit_verdict::ShowTestingId(GetDlgItem(dialog, IDC_RATE_TESTING), ids_.Frozen(tested) ? ids_.unitId() : "");
}

void RateVerdictPanel::Show(const RateFigures& shown) {
    // The figures shown may be another device's, or all devices': the
    // verdict is the judged device's.
    const RateFigures judged = host_.JudgedDevice() == host_.SelectedDevice()
                                   ? shown
                                   : host_.view().Shown().Figures(host_.JudgedDevice(), host_.Now());
    const unit_verdict::Verdict verdict = MouseVerdict(Inputs(judged), Settings(), diagnostics_.rules());
    const std::string word(verdict.Word());
    // One after the other, wrapped by the box (which scrolls if they ever
    // fill it): seven reasons take three lines at the smallest size.
    std::string reasons;
    for (const std::string& reason : verdict.reasons()) reasons += (reasons.empty() ? "" : "; ") + reason;
    // Two devices tested something: the verdict names the one it judged.
    const int tested = host_.TestedDevices();
    if (tested >= 2) {
        reasons = "Judged: " + host_.JudgedName() + " (" + std::to_string(tested) + " devices tested)" +
                  (reasons.empty() ? "" : ". " + reasons);
    }
    if (word == shownVerdict_ && reasons == shownReasons_) return;
    passed_ = verdict.passed();
    shownVerdict_ = word;
    shownReasons_ = reasons;
    const HWND dialog = host_.window();
    SetDlgItemTextW(dialog, IDC_RATE_VERDICT, dialogkit::Utf8ToWide(word).c_str());
    SetDlgItemTextW(dialog, IDC_RATE_VERDICT_REASONS, dialogkit::Utf8ToWide(reasons).c_str());
    // The colour changes with the word: both are drawn again.
    InvalidateRect(GetDlgItem(dialog, IDC_RATE_VERDICT), nullptr, TRUE);
    InvalidateRect(GetDlgItem(dialog, IDC_RATE_VERDICT_REASONS), nullptr, TRUE);
}

bool RateVerdictPanel::Owns(HWND control) const {
    const HWND dialog = host_.window();
    return control == GetDlgItem(dialog, IDC_RATE_VERDICT) || control == GetDlgItem(dialog, IDC_RATE_VERDICT_REASONS);
}

void RateVerdictPanel::Colour(HDC dc) const {
    // The reasons' box is a read-only edit, which asks for a static's
    // colours; its background is painted, not left transparent, so that
    // scrolled text leaves no trace.
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, passed_ ? kPassColour : kFailColour);
}

void RateVerdictPanel::EndUnit() {
    const RateView& view = host_.view();
    if (!view.has()) return;
    host_.ExchangeFromControls();  // the settings as they are now
    const RateFigures f = view.Shown().Figures(host_.JudgedDevice(), host_.Now());
    const MouseVerdictInputs in = Inputs(f);
    unit_verdict::UnitRecord record;
    record.time = unit_verdict::LocalTimeNow();
    record.tool = "Trackmere";
    record.toolVersion = ToolVersion();
    record.unit = ids_.EndUnit();
    record.layoutOrDevice = host_.JudgedName();
    record.device = record.layoutOrDevice;  // the device JudgedDevice(analysis, choice) gives
    record.profileOrButtons = VerdictSettingsText(Settings());
    record.verdict = MouseVerdict(in, Settings(), diagnostics_.rules());
    record.counts = MouseLedgerCounts(in);
    record.anythingTested = MouseUnitTested(in, closingClicks_);
    outcome_.UnitEnded(record.anythingTested, record.verdict.passed());
    if (!ledger_ || !record.anythingTested) return;
    lastWrittenVerdict_ = std::string(record.verdict.Word());
    ledger_->Post(record);
}

void RateVerdictPanel::ShowLedger() {
    ShowUnitId();
    if (!ledger_) return;
    const unit_verdict::LedgerQueueStatus status = ledger_->Status();
    if (status.waiting == shownLedger_.waiting && status.writing == shownLedger_.writing &&
        status.writes == shownLedger_.writes) {
        return;  // the reader's state keeps the line
    }
    shownLedger_ = status;
    // A row written at once leaves the line to the reader's state; one that
    // waits, fails, or is written after it waited, is said.
    const bool waiting = status.waiting > 0;
    if (!waiting && !ledgerSaid_) return;
    ledgerSaid_ = waiting;
    const int rows = status.last.rowsWritten;
    host_.SetStatus(unit_verdict::LedgerStatusText(
        status, "Ledger: " + std::to_string(rows) + (rows == 1 ? " row" : " rows") + " written (" +
                    lastWrittenVerdict_ + ")."));
}

void RateVerdictPanel::FlushLedger() {
    if (!ledger_) return;
    // The window goes now: what is not in the ledger is said, and the exit
    // code says it too. Rows an earlier unit left pending get one more try;
    // a write that hangs is waited for no longer than the bound.
    const int notWritten = ledger_->Finish(unit_verdict::kLedgerCloseWaitMs);
    if (notWritten == 0) return;
    outcome_.WriteFailed();
    const std::wstring text =
        dialogkit::Utf8ToWide(unit_verdict::LedgerCloseText(ledger_->Status(), notWritten)) + L"\n" + ledgerPath_;
    ShowRateMessage(nullptr, text);
}

void RateVerdictPanel::NextUnit() {
    const HWND dialog = host_.window();
    if (ids_.BoxShowsEndedUnit()) {
        unitText.clear();
        SetDlgItemTextW(dialog, IDC_RATE_UNIT, L"");
    }
    // The next ID is typed or scanned into the box. WM_NEXTDLGCTL, not
    // SetFocus, so that the dialog's default button follows; it selects the
    // box's text, so that a scan replaces it.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_RATE_UNIT)), TRUE);
}

}  // namespace mouse_tester
