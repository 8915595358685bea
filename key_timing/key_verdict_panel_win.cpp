#include "key_verdict_panel_win.h"

#include <iterator>
#include <string>

#include "data_exchange.h"
#include "unit_box_win.h"
#include "key_report.h"
#include "key_report_win.h"
#include "key_timing_window_win.h"
#include "keyboard_layout.h"
#include "taplore_resource.h"

namespace keyboard_tester {

namespace {

constexpr COLORREF kPassColor = RGB(0, 140, 0);
constexpr COLORREF kFailColor = RGB(210, 0, 0);
constexpr int kVerdictFontHeight = 34;  // pixels

// The profile combo's items, in the order of KeyProfileKind.
constexpr int kProfileItems[] = {IDS_TIMING_PROFILE_FULL, IDS_TIMING_PROFILE_MEDIA, IDS_TIMING_PROFILE_TKL,
                                 IDS_TIMING_PROFILE_CUSTOM};

std::wstring Wide(const std::string& text) { return dialogkit::Utf8ToWide(text); }

// The handlers and ShowProfile work with item indices, so entries must stay in the order in which
// they are added.
void AddComboItem(HWND combo, const std::wstring& text) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

KeyVerdictPanel::~KeyVerdictPanel() {
    // WM_SETFONT doesn't hand the font over to the control, so it is deleted here; it is still
    // null if Init did not run.
    if (font_ != nullptr) DeleteObject(font_);
}

void KeyVerdictPanel::AddItems() {
    for (int item : kProfileItems) AddComboItem(Item(IDC_TIMING_PROFILE), host_.Caption(item));
    // The unit's layout: "Follow keys", the four pictures' layouts by their
    // names, then BR, judged on the UK picture.
    AddComboItem(Item(IDC_TIMING_LAYOUT), host_.Caption(IDS_TIMING_LAYOUT_FOLLOW));
    for (const keymap::LayoutInfo& layout : keymap::kLayouts) AddComboItem(Item(IDC_TIMING_LAYOUT), Wide(layout.comboText));
    AddComboItem(Item(IDC_TIMING_LAYOUT), Wide(keymap::kBrLayoutBoxText));
}

void KeyVerdictPanel::Init() {
    font_ = CreateFontW(kVerdictFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH, L"Arial");
    SendMessageW(Item(IDC_TIMING_VERDICT), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageW(Item(IDC_TIMING_UNIT), EM_LIMITTEXT, unit_verdict::kMaxUnitIdChars, 0);
    SendMessageW(Item(IDC_TIMING_TESTING), EM_LIMITTEXT, unit_verdict::kMaxUnitIdChars, 0);
    SetDlgItemTextW(host_.window(), IDC_TIMING_UNIT, bench_.unitText().c_str());
    ShowProfile();
}

// GetDlgItem gives null for a missing control, so without the null test a null handle would match
// it.
bool KeyVerdictPanel::Owns(HWND control) const { return control != nullptr && control == Item(IDC_TIMING_VERDICT); }

void KeyVerdictPanel::Colour(HDC dc) const {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, passed_ ? kPassColor : kFailColor);
}

void KeyVerdictPanel::ProfileSelected() {
    const int item = static_cast<int>(SendMessageW(Item(IDC_TIMING_PROFILE), CB_GETCURSEL, 0, 0));
    if (item < 0 || item >= static_cast<int>(std::size(kProfileItems))) return;
    const auto kind = static_cast<KeyProfileKind>(item);
    if (kind != KeyProfileKind::kCustom) {
        bench_.profile().kind = kind;
    } else {
        wchar_t path[MAX_PATH] = L"";
        if (ChooseFile(host_.window(), FileDialog::kOpen, kProfileFilter, path)) {
            const std::wstring error = bench_.LoadProfileFile(path, layoutIndex_);
            const std::wstring text = L"Cannot use the key profile " + std::wstring(path) + L": " + error;
            if (!error.empty()) ShowMessage(host_.window(), text.c_str());
        }
    }
    // A cancelled or failed choice leaves the profile as it was.
    ShowProfile();
    host_.RepaintOwner();
    host_.Refresh();
}

void KeyVerdictPanel::LayoutChosen() {
    const int item = static_cast<int>(SendMessageW(Item(IDC_TIMING_LAYOUT), CB_GETCURSEL, 0, 0));
    if (item < 0 || item > keymap::kJudgedLayoutCount) return;
    // Item 0 follows the keys; items 1 to 5 set US, UK, KR, JP, BR.
    bench_.profile().unitLayout = item == 0 ? kLayoutFollowKeys : item - 1;
    if (bench_.profile().LayoutSet()) ShowLayoutOnOwner(keymap::PictureOf(bench_.profile().unitLayout));
    host_.RepaintOwner();
    host_.Refresh();
}

void KeyVerdictPanel::ShowLayoutOnOwner(int32_t L) {
    const HWND owner = GetWindow(host_.window(), GW_OWNER);
    const HWND combo = owner != nullptr ? GetDlgItem(owner, IDC_LAYOUT) : nullptr;
    if (combo == nullptr || L == layoutIndex_) return;
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand for the owner to
    // act on the new selection. SendMessageW returns only once the owner has handled it, before
    // LayoutChosen goes on to repaint.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(L), 0);
    SendMessageW(owner, WM_COMMAND, MAKEWPARAM(IDC_LAYOUT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void KeyVerdictPanel::Learn() {
    const KeyUnitTally tally = TallyCounts(timing_);
    if (!tally.anythingTested()) {
        ShowMessage(host_.window(), L"No key has been tested yet: there is nothing to save as a profile.");
        return;
    }
    wchar_t path[MAX_PATH] = L"Taplore key profile.txt";
    if (!ChooseFile(host_.window(), FileDialog::kSave, kProfileFilter, path)) return;
    // The keys tested as of the moment the file was chosen.
    if (!WriteReportFile(path, LearnedProfileText(TallyCounts(timing_).tested))) {
        const std::wstring text = std::wstring(L"Could not save the profile to ") + path + L": " +
                                  SystemErrorText(GetLastError());
        ShowMessage(host_.window(), text.c_str());
    }
}

void KeyVerdictPanel::UnitChanged() {
    bench_.UnitBoxChanged(dialogkit::Control(Item(IDC_TIMING_UNIT)).Text(), TallyCounts(timing_).anythingTested(),
                          unit_verdict::MessageTimeTicks());
}

void KeyVerdictPanel::UnitCompleted() { bench_.UnitBoxCompleted(); }

void KeyVerdictPanel::TestingCompleted() {
    // Only a frozen ID is corrected, and only by a text the operator changed.
    const std::string frozen = bench_.FrozenUnitId(TallyCounts(timing_).anythingTested());
    const std::wstring text = dialogkit::Control(Item(IDC_TIMING_TESTING)).Text();
    if (frozen.empty() || unit_verdict::CleanUnitId(dialogkit::WideToUtf8(text)) == frozen) return;
    bench_.CorrectUnitId(text);
}

void KeyVerdictPanel::NextUnit() {
    // Must come first: BoxShowsEndedUnit below asks about the unit that this call ends.
    ender_.EndUnitAndRestart();
    // An ID scanned before the click is the next unit's and stays; the ended
    // unit's own is cleared. The focus stays off the box, so that the next
    // unit's keys count: a scan goes into the box once it is clicked.
    if (bench_.BoxShowsEndedUnit()) SetDlgItemTextW(host_.window(), IDC_TIMING_UNIT, L"");
    host_.Refresh();
}

void KeyVerdictPanel::ShowProfile() {
    const KeyProfile& profile = bench_.profile();
    // Selecting by message raises no CBN_SELCHANGE, so this doesn't lead back into
    // ProfileSelected.
    SendMessageW(Item(IDC_TIMING_PROFILE), CB_SETCURSEL, static_cast<WPARAM>(profile.kind), 0);
    const std::wstring file = profile.kind == KeyProfileKind::kCustom ? Wide(profile.fileName) : std::wstring();
    SetDlgItemTextW(host_.window(), IDC_TIMING_PROFILE_FILE, file.c_str());
    // Layout 2 (KR) is item 3, since item 0 stands for following the keys.
    SendMessageW(Item(IDC_TIMING_LAYOUT), CB_SETCURSEL,
                 static_cast<WPARAM>(profile.LayoutSet() ? profile.unitLayout + 1 : 0), 0);
}

void KeyVerdictPanel::Show() {
    const HWND dialog = host_.window();
    // The report rate is read (a few milliseconds) only when a rate is expected.
    const int32_t expectRateHz = bench_.profile().expectRateHz;
    const KeyUnitTally tally = expectRateHz != 0 ? TallyUnit(timing_) : TallyCounts(timing_);
    const ProfileOutcome outcome = JudgeUnit(tally, bench_.profile().Keys(layoutIndex_, tally.tested), expectRateHz);
    SetTextIfChanged(dialog, IDC_TIMING_TESTED, Number(static_cast<uint64_t>(outcome.tested)) + L" / " +
                                                    Number(static_cast<uint64_t>(outcome.total)));
    // Keys the picture cannot show untested (a BR unit's own two on the UK
    // picture) are named under the reasons.
    const int32_t judged = bench_.profile().JudgedLayout(layoutIndex_, tally.tested);
    std::string reasons = outcome.verdict.ReasonsText();
    const std::string off = UntestedOffThePicture(outcome.untested, layoutIndex_, KeyNameLayout(layoutIndex_, judged));
    if (!off.empty()) reasons += "\r\n" + off;
    const std::string hint = RateHint(tally.rate, expectRateHz);
    if (!hint.empty()) reasons += "\r\n" + hint;
    SetTextIfChanged(dialog, IDC_TIMING_REASONS, Wide(reasons));
    SetTextIfChanged(dialog, IDC_TIMING_BENCH_STATUS, bench_.ledgerStatus());
    // A scan that paused is the unit's; the next one replaces it in the box.
    if (bench_.PollUnitId(unit_verdict::CounterNow())) SendMessageW(Item(IDC_TIMING_UNIT), EM_SETSEL, 0, -1);
    unit_verdict::ShowTestingId(Item(IDC_TIMING_TESTING), bench_.FrozenUnitId(tally.anythingTested()));
    if (outcome.verdict.passed() != passed_) {
        passed_ = outcome.verdict.passed();
        // The colour goes with the word: the control is drawn again either way.
        SetDlgItemTextW(dialog, IDC_TIMING_VERDICT, L"");
    }
    SetTextIfChanged(dialog, IDC_TIMING_VERDICT, Wide(std::string(outcome.verdict.Word())));
}

}  // namespace keyboard_tester
