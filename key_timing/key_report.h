// The key report: the same text for the clipboard, the file that "Save
// report..." writes and the one `/report <path>` writes at exit. Lines end in
// CRLF. The format is documented in docs/formats.md for scripts to parse, with
// the patterns the end-to-end test checks; change it only together with them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "key_profile.h"
#include "keyboard_layout.h"
#include "key_timing.h"

namespace keyboard_tester {

// The keys that layout L's picture shows, by key index, each once
// (keymap::KeyOf: keypad 5's second code shares keypad 5's rectangle).
std::vector<int> ShownKeys(int32_t layout);

// The rows of the report's table and of the timing window's list: every key
// pressed at least once or released without a press (a phantom release),
// chattering keys first, each group in key-index order.
std::vector<KeyTimingRow> ReportRows(const KeyTiming& timing, int64_t nowTicks);

// "9.8": milliseconds with one decimal; "" when negative (nothing to show).
std::string FormatMs(double ms);

// The key names of a set, in key-index order, joined by ", ", by the legends
// of layout L's keyboard.
std::string KeyNames(const KeySet& keys, int32_t layout);

// The layout by whose legends keys are named: the picture's (`shown`), or BR
// when a BR unit is judged (it is shown on the UK picture, and names the key
// of scan 0x73 "ABNT2 Slash" where JP's picture has Ro).
inline int32_t KeyNameLayout(int32_t shown, int32_t judged) { return judged == keymap::kLayoutBr ? judged : shown; }

// The untested keys that the picture of layout `shown` does not draw (the two
// ABNT2 keys on the UK picture), which the Key timing window lists beside the
// verdict: "Not on the picture: ABNT2 Slash, ABNT2 Numpad Period", by the
// names of layout `naming`; "" when there are none.
std::string UntestedOffThePicture(const KeySet& untested, int32_t shown, int32_t naming);

// `layout` is the one the picture shows, by whose legends keys are named;
// `profile` decides which keys "Keys tested", "Untested keys" and the
// verdict count, on the layout it judges; `unit` is the unit's ID ("" without
// one); `date` the local time, written as the ledger writes it.
std::string BuildKeyReport(const KeyTiming& timing, int32_t layout, const KeyProfile& profile,
                           const std::string& unit, const unit_verdict::LocalTime& date, int64_t nowTicks);

// The exit code of a run whose `/report` file could not be written at close.
inline constexpr int kExitReportNotWritten = 2;

// The end of a run with `/report <path>` (nothing to do for an empty path):
// `write` writes the report and returns the reason it failed, empty when it
// did not. A failure is told through `tell`, in a text that names the path
// and the reason, and gives kExitReportNotWritten. Returns the exit code.
int FinishReportAtClose(const std::wstring& path, const std::function<std::wstring()>& write,
                        const std::function<void(const std::wstring&)>& tell);

}  // namespace keyboard_tester
