// The Keyboard timing window's two plots, drawn with the shared plot core:
// the gaps between presses from 0 to 20 ms, and the gaps folded modulo a
// candidate poll. Each draws the whole of `area` (double-buffer it).
#pragma once

#include <windows.h>

#include "key_gaps.h"
#include "key_rate.h"

namespace keyboard_tester {

enum class KeyRatePlot { kGaps, kFit };

struct KeyRatePlotData {
    const KeyGaps* gaps = nullptr;
    KeyRateReading rate;
    int fitHz = 125;  // the period the fit plot folds by
};

void DrawKeyRatePlot(HDC dc, const RECT& area, HFONT font, KeyRatePlot which, const KeyRatePlotData& data);

}  // namespace keyboard_tester
