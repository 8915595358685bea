/*
 * Passes each figure's text on to the dialog control with its id.
 */
#include "rate_figures_win.h"

#include "rate_view.h"

namespace mouse_tester {

void RateFiguresPanel::Show(const RateFigures& f, bool showingLog, bool amountsKnown) {
    // Needs Attach first: until then dialog_ is null.
    for (const ControlText& figure : FigureTexts(f, showingLog, amountsKnown)) shown_.Set(dialog_, figure.id, figure.text);
}

}  // namespace mouse_tester
