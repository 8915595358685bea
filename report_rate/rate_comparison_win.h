// The Report rate window's Comparison panel: "Compare with log..." reads a
// second CSV log, which the plots draw over the window's own and whose
// figures stand beside the window's; "Clear comparison" returns to one set.
#pragma once

#include <windows.h>

#include "rate_panel_host_win.h"
#include "shown_texts.h"

namespace mouse_tester {

class RateComparisonPanel {
public:
    explicit RateComparisonPanel(RatePanelHost& host) : host_(host) {}

    void Attach() { shown_.Forget(); }
    void Compare();
    void Clear();
    // The window's figures (`shown`) beside the compared log's.
    void Show(const RateFigures& shown);

private:
    RatePanelHost& host_;
    dialogkit::ShownTexts shown_;
};

}  // namespace mouse_tester
