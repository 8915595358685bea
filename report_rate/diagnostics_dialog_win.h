// The "Diagnostics" window (dialog 112): a modeless window owned by the Report
// rate window that shows the sensor and switch diagnostics of the device
// selected there (holes, early reports, skipped polls, angle snapping, motion
// on click, resolution passes), takes the pass distance, and holds the
// switches of the diagnostics' verdict rules. It reads the Report rate
// window's analysis through `Source` and refreshes when that window does.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialog.h"
#include "rate_analysis.h"

namespace mouse_tester {

class DiagnosticsDialog : public dialogkit::Dialog {
public:
    // What the Report rate window lends: its analysis (null while there is
    // none; it is replaced at Reset and when a log loads), the selected
    // device and its name, and where "Use as CPI" puts the mean.
    struct Source {
        std::function<RateAnalysis*()> analysis;
        std::function<int()> device;
        std::function<std::string()> deviceName;
        std::function<void(int cpi)> useCpi;
    };

    explicit DiagnosticsDialog(Source source);

    // Adds "&Diagnostics..." to `window`'s system menu.
    static void AddMenuItem(HWND window);
    // Opens the window owned by `owner`, or brings it to the front.
    void Open(HWND owner);
    bool isOpen() const { return hwnd() != nullptr; }
    // Shows the figures now; nothing while the window is closed.
    void Refresh();
    // The verdict rules as switched in the window.
    const DiagnosticRules& rules() const { return rules_; }
    // The pass distance typed in the window, in inches; 0 none. It stays
    // while the window is closed.
    double passInches() const { return passInches_; }

protected:
    dialogkit::Reply HandleMessage(const dialogkit::Message& m) override;
    void DoDataExchange(dialogkit::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    dialogkit::Reply OnDistance(const dialogkit::Message& m);
    dialogkit::Reply OnClearPasses(const dialogkit::Message& m);
    dialogkit::Reply OnUseCpi(const dialogkit::Message& m);
    dialogkit::Reply OnRule(const dialogkit::Message& m);

    void ShowPasses(const DiagnosticFigures& f);
    void SetTextIfChanged(int id, const std::string& text);

    Source source_;
    DiagnosticRules rules_;
    double passInches_ = 0;
    std::string distanceText_;
    int unit_ = 0;  // 0 mm, 1 inches
    int ruleHoles_ = 1, ruleSkipped_ = 1, ruleClick_ = 0;
    int usedCpi_ = 0;  // what "Use as CPI" last gave; 0 none
    bool exchanging_ = true;  // the controls are being filled: their changes are not the user's
    std::vector<std::wstring> shownPassRows_;  // what the list of passes shows
    std::array<std::string, 50> shownTexts_;  // by control id - IDC_DIAG_DEVICE
};

}  // namespace mouse_tester
