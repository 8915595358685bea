// The Report rate window's Figures and Buttons panels: the rate, interval,
// motion, wheel and capture figures and each button's presses and bounces,
// as FigureTexts gives them.
#pragma once

#include <windows.h>

#include "rate_analysis.h"
#include "shown_texts.h"

namespace mouse_tester {

class RateFiguresPanel {
public:
    // The window was built: every figure is set once at the next Show.
    void Attach(HWND dialog) {
        dialog_ = dialog;
        shown_.Forget();
    }
    // `showingLog`: a loaded log, which loses no report; `amountsKnown`:
    // the wheel's and tilt's amounts are known (live, or a log with them).
    void Show(const RateFigures& f, bool showingLog, bool amountsKnown);

private:
    HWND dialog_ = nullptr;
    dialogkit::ShownTexts shown_;
};

}  // namespace mouse_tester
