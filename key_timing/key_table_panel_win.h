// The Key timing window's table panel: the chatter threshold with its spin
// buttons, the keys held now and at most, the injected events ignored, the
// list of keys with their figures, and "Copy report", "Save report..." and
// "Reset".
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data_exchange.h"
#include "key_bench_win.h"
#include "key_timing.h"
#include "key_timing_panel_win.h"

namespace keyboard_tester {

class KeyTablePanel {
public:
    KeyTablePanel(KeyPanelHost& host, KeyTiming& timing, const int32_t& layoutIndex, KeyBench& bench)
        : host_(host), timing_(timing), layoutIndex_(layoutIndex), bench_(bench) {}

    // The threshold in force, before the window's data exchange shows it.
    void Prepare();
    // The list's columns and style, the held mark and the spin's range.
    void Init();
    // How much wider the list must be to show every column whole; 0 when
    // it shows them already.
    int MissingWidth() const;
    // The threshold typed into its box takes effect once it is complete:
    // Enter, the spin buttons, or the focus leaving the box.
    void CompleteThreshold();
    bool IsSpin(HWND control) const { return control != nullptr && control == spin.hwnd(); }

    void Copy();
    void Save();
    void Reset();
    // The figures and the list's rows; a row is written only where it changed.
    void Show();

    // Bound to the panel's controls by the window's data exchange.
    dialogkit::Control list;
    dialogkit::Control spin;
    std::wstring thresholdText;

private:
    using Cells = std::array<std::wstring, 7>;
    void ShowRows(const std::vector<Cells>& rows);

    KeyPanelHost& host_;
    KeyTiming& timing_;
    const int32_t& layoutIndex_;
    KeyBench& bench_;
    std::wstring heldMark_;
    std::vector<Cells> shownRows_;
};

}  // namespace keyboard_tester
