// The measurements of the mouse tester: X and Y sums with their extremes,
// resolution and angle, wheel counts with gauges and balance slider, and the
// button images. Portable; reaches the window only through MouseControls.
#pragma once

#include <cstdint>
#include <string>

#include "mouse_controls.h"
#include "mouse_state.h"
#include "trackmere_resource.h"

namespace mouse_tester {

// The options the window exchanges with its check boxes and distance list.
struct MouseOptions {
    int32_t resolutionMode = 0;    // "&RES"
    int32_t clearOnStart = 1;      // "&Clear"
    std::string distanceText = "1";  // selected text of the distance list
    int32_t fixCursor = 1;         // "&Fix"
};

// One button's two image controls; they share a cell of the row.
struct ButtonImages {
    int pressedId;
    int releasedId;
};

// Indexed by rgbButtons index. The row reads L, M, R, 4..8, so the right
// button (1) sits in the third cell and the middle one (2) in the second.
inline constexpr int kButtonCount = 8;
inline constexpr ButtonImages kButtonImages[kButtonCount] = {
    {IDC_PRESSED_CELL0, IDC_RELEASED_CELL0},  // 0 "L"
    {IDC_PRESSED_CELL2, IDC_RELEASED_CELL2},  // 1 "R"
    {IDC_PRESSED_CELL1, IDC_RELEASED_CELL1},  // 2 "M"
    {IDC_PRESSED_CELL3, IDC_RELEASED_CELL3},  // 3 "4"
    {IDC_PRESSED_CELL4, IDC_RELEASED_CELL4},  // 4 "5"
    {IDC_PRESSED_CELL5, IDC_RELEASED_CELL5},  // 5 "6"
    {IDC_PRESSED_CELL6, IDC_RELEASED_CELL6},  // 6 "7"
    {IDC_PRESSED_CELL7, IDC_RELEASED_CELL7},  // 7 "8"
};

inline constexpr int32_t kWheelDelta = 120;        // lZ of one notch
inline constexpr int32_t kSliderCentre = 50;
inline constexpr double kDegreesPerRadian = 57.29577951471995;  // 180 / 3.1415926535

// sscanf("%d") of `text`: leading white space, an optional sign and decimal
// digits. False (and `value` untouched) when no digit follows, or when the
// number does not fit an int.
bool ParseDecimal(const std::string& text, int32_t& value);

// Largest r with r * r <= n, exact for every 64-bit n.
uint64_t IntegerSqrt(uint64_t n);

// Counts per inch for the sums over `distanceInches`; 0 for a distance of 0.
int32_t ResolutionOf(int32_t sumX, int32_t sumY, uint8_t distanceInches);

// Direction of the accumulated motion in whole degrees, 0..360, counter-
// clockwise from straight right with y growing towards the user. Both sums 0
// have no direction; the read-out then shows 0.
int32_t AngleOf(int32_t sumX, int32_t sumY);

class MouseMeasurements {
public:
    explicit MouseMeasurements(MouseControls& controls) : controls_(controls) {}

    // Sampling thread: once per run before the first poll.
    void ResetMeasurements();
    // Sampling thread: for each good poll, in this order.
    void MeasureMotion();
    void MeasureWheel();
    void MeasureButtons();
    void SwapButtonImage(int hideId, int showId);

    // GUI thread: BN_CLICKED of "&RES".
    void OnResClicked();
    // GUI thread, window initialisation: every button counts as released.
    void ClearButtonStates();

    // The window's measurement members, in their declared order.
    int32_t buttonDown[kButtonCount] = {};
    int32_t maxY = 0, maxX = 0;
    uint8_t distanceInches = 1;
    int32_t countsPerInch = 0;
    int32_t wheelDownCount = 0, wheelUpCount = 0;
    int32_t sumY = 0, sumX = 0;
    DIMOUSESTATE2 sample = {};

    // Bound options, written by the window's data exchange on the GUI thread.
    MouseOptions options;
    // The options of the current run: copied from `options` while no
    // sampling thread exists, read by the sampling thread.
    MouseOptions runOptions;

private:
    void Show(int id, int32_t value);

    MouseControls& controls_;
};

}  // namespace mouse_tester
