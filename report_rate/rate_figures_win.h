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
    // `showingLog`: a loaded log, which holds no wheel amounts and loses no report.
    void Show(const RateFigures& f, bool showingLog);

private:
    HWND dialog_ = nullptr;
    dialogkit::ShownTexts shown_;
};

}  // namespace mouse_tester
