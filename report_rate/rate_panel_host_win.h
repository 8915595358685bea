// What the Report rate window lends its panels (the figures, the plots, the
// comparison, the verdict): the window, what it shows, the device chosen, the
// time now and its status line. The window implements it; each panel keeps a
// reference from the window's construction on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "rate_view.h"

namespace mouse_tester {

class RatePanelHost {
public:
    virtual HWND window() const = 0;
    virtual RateView& view() = 0;
    virtual const RateView& view() const = 0;
    // The device chosen (an index of the analysis, or RateAnalysis::kAllDevices) and its name.
    virtual int SelectedDevice() const = 0;
    virtual std::string SelectedName() const = 0;
    // The device the verdict judges (the unit under test, or the one picked) and its name.
    virtual int JudgedDevice() const = 0;
    virtual std::string JudgedName() const = 0;
    // How many devices tested anything (DevicesTested): from two on, the
    // verdict names the device it judged.
    virtual int TestedDevices() const = 0;
    // The counter value the figures are of: now live, a log's last report.
    virtual int64_t Now() const = 0;
    virtual int BounceThresholdMs() const = 0;
    virtual void SetStatus(const std::string& text) = 0;
    // The fields from the controls (the window's one data exchange).
    virtual void ExchangeFromControls() = 0;
    // Every figure, plot and the verdict shown anew.
    virtual void Refresh() = 0;

protected:
    ~RatePanelHost() = default;
};

}  // namespace mouse_tester
