// The Report rate window's Verdict panel: the rule's settings (buttons, no
// wheel, expected rate), PASS or FAIL in large type with its reasons, the
// unit's serial number, and the unit's row in the ledger when the unit ends.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "diagnostics_dialog_win.h"
#include "exit_code.h"
#include "ledger.h"
#include "ledger_worker_win.h"
#include "mouse_verdict.h"
#include "rate_options.h"
#include "rate_panel_host_win.h"
#include "unit_id.h"
#include "verdict.h"

namespace mouse_tester {

class RateVerdictPanel {
public:
    RateVerdictPanel(RatePanelHost& host, const DiagnosticsDialog& diagnostics)
        : host_(host), diagnostics_(diagnostics) {}

    // The bench switches (/buttons, /nowheel, /expect-rate, /unit, /ledger):
    // the panel starts with them.
    void ApplyOptions(const RateOptions& options);
    // The captions in the system's language, the selectors' items and the
    // verdict's large font (made here, deleted by Detach).
    void Init();
    void Detach();

    MouseVerdictSettings Settings() const;
    // Every input of the verdict, from the figures shown.
    MouseVerdictInputs Inputs(const RateFigures& f) const;
    unit_verdict::Verdict Current() const;
    void Show(const RateFigures& f);
    // The verdict's two statics, drawn in the verdict's colour.
    bool Owns(HWND control) const;
    void Colour(HDC dc) const;

    // Whether the session tested anything of the unit judged; the click that
    // closes the window, once said, is not counted.
    bool UnitTested() const;
    // The window closes by a left click (a Close button, the caption's Close).
    void CloseClicked() { closingClicks_ = 1; }
    // The Unit box's text as typed or scanned, and its completion (Enter,
    // Tab, the box losing the focus): the one rule of UnitIdFlow.
    void UnitChanged();
    void UnitCompleted();
    // The Testing box completed: its text corrects the unit under test's ID.
    void TestingCompleted();
    // Ten times a second: a scan that paused frozen, the frozen ID shown.
    void ShowUnitId();
    // The unit ends (Reset, Next unit, close): its outcome, and its ledger
    // row, which a worker thread writes.
    void EndUnit();
    // Ten times a second: the unit's ID (ShowUnitId); a row that waits or
    // failed on the status line.
    void ShowLedger();
    // The window closes: the rows still waiting are waited for, at most
    // kLedgerCloseWaitMs, and said in a message box when they are not written.
    void FlushLedger();
    // Next unit: the box emptied when it shows the ended unit's ID (an ID
    // scanned before stays, the next unit's), the focus in it for the next scan.
    void NextUnit();
    unit_verdict::ExitCode ExitCode() const { return outcome_.Code(); }
    // The ledger in use ("" without `/ledger`), for the Station figures window.
    const std::wstring& ledgerPath() const { return ledgerPath_; }

    // Bound to the panel's controls by the window's data exchange.
    int buttonsChoice = 2;  // 2, 3, 5 buttons
    int noWheel = 0;
    int tilt = 0;           // the Tilt wheel box: judged when checked (/tilt)
    int rateChoice = 0;     // 0 none, then kNominalRates
    std::string unitText;

private:
    RatePanelHost& host_;
    const DiagnosticsDialog& diagnostics_;
    std::wstring ledgerPath_;
    std::unique_ptr<unit_verdict::LedgerWorkerWin> ledger_;
    unit_verdict::LedgerQueueStatus shownLedger_;
    bool ledgerSaid_ = false;  // the status line says the ledger's state
    std::string lastWrittenVerdict_;
    unit_verdict::UnitIdFlow ids_;
    unit_verdict::BenchOutcome outcome_;
    HFONT font_ = nullptr;  // the window's font, large and bold
    bool passed_ = false;
    uint64_t closingClicks_ = 0;
    std::string shownVerdict_, shownReasons_;
};

}  // namespace mouse_tester
