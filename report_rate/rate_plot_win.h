// The two plots of the "Report rate" window, drawn with GDI into an
// off-screen bitmap and copied to the control in one step (no flicker).
#pragma once

#include <windows.h>

#include <cstdint>

#include "rate_analysis.h"

namespace mouse_tester {

// An off-screen bitmap of `area`'s size: draw into dc() in the area's
// coordinates; the destructor copies it to `target` and frees it.
class BufferedDc {
public:
    BufferedDc(HDC target, const RECT& area);
    ~BufferedDc();
    BufferedDc(const BufferedDc&) = delete;
    BufferedDc& operator=(const BufferedDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC target_;
    RECT area_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_;
};

// Interval against time for the 10 s before `nowTicks`, in ms on a log scale
// from 0.1 to 100 ms, a dot per interval.
void DrawIntervalPlot(HDC dc, const RECT& area, HFONT font, const RateAnalysis& analysis, int device,
                      int64_t nowTicks);

// The session's intervals as a histogram over a log scale of 0.1 to 100 ms.
void DrawHistogramPlot(HDC dc, const RECT& area, HFONT font, const IntervalHistogram& histogram);

}  // namespace mouse_tester
