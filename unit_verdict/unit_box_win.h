// The unit-ID boxes of both tools on Windows: when a character came, where
// the focus went, and the box that shows (and corrects) the frozen ID of
// the unit under test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace unit_verdict {

// The performance counter's ticks per second.
int64_t CounterFrequency();
// The performance counter now.
int64_t CounterNow();
// When the input of the message being handled came, in performance-counter
// ticks: a box's EN_CHANGE is handled after its WM_CHAR, which the thread
// may take late (a busy moment), so the pace of a scan is read from the
// messages' own times (GetMessageTime), not from when they were handled.
int64_t MessageTimeTicks();
// Whether the focus is now on a control of `window`: a Tab or a click moved
// it there, deliberately. Asked from a message posted at EN_KILLFOCUS, when
// the new focus is set (during EN_KILLFOCUS it is not yet).
bool FocusInWindow(HWND window);
// The Testing box: the frozen ID of the unit under test ("" when none),
// left alone while the operator edits it.
void ShowTestingId(HWND box, const std::string& id);

}  // namespace unit_verdict
