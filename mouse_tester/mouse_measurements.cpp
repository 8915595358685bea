/*
 * Turns each mouse sample into running totals and sends the results to the window's controls.
 * ResetMeasurements starts a run from zero; after that each poll fills `sample`, and the Measure
 * methods read it, update the members and queue the read-outs. The resolution and angle are
 * computed from the accumulated sums, not from the single poll. During a run only runOptions is
 * consulted, while OnResClicked works on `options`, which belongs to the GUI thread.
 */
#include "mouse_measurements.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace mouse_tester {
namespace {

// Sums and counts wrap around on overflow, as 32-bit registers do; done in
// unsigned arithmetic so that it is defined.
int32_t WrapAdd(int32_t a, int32_t b) {
    // For example 2147483647 + 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// Widened first because the magnitude of -2147483648 does not fit 32 bits.
int64_t Magnitude(int32_t v) { return std::llabs(static_cast<int64_t>(v)); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool ParseDecimal(const std::string& text, int32_t& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && IsSpace(*p)) ++p;
    bool negative = false;
    // The sign is taken by hand because from_chars accepts no '+'. As the digits are then read as
    // unsigned, a second sign such as in "+-5" is refused.
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    uint64_t magnitude = 0;
    // Reading stops at the first character that is no digit, so "3 in" gives 3.
    const auto [rest, error] = std::from_chars(p, end, magnitude);
    if (error != std::errc() || rest == p) return false;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (magnitude > (negative ? 0x80000000ULL : 0x7FFFFFFFULL)) return false;
    value = negative ? static_cast<int32_t>(0 - magnitude) : static_cast<int32_t>(magnitude);
    return true;
}

uint64_t IntegerSqrt(uint64_t n) {
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    // The double's rounding can miss by one either way; r stays below 2^32,
    // so r * r and (r + 1) * (r + 1) fit in 64 bits.
    r = std::min<uint64_t>(r, 0xFFFFFFFFULL);
    while (r * r > n) --r;
    while (r < 0xFFFFFFFFULL && (r + 1) * (r + 1) <= n) ++r;
    return r;
}

namespace {
uint64_t SquareSum(int32_t x, int32_t y) {
    const uint64_t ax = static_cast<uint64_t>(Magnitude(x));
    const uint64_t ay = static_cast<uint64_t>(Magnitude(y));
    return ax * ax + ay * ay;  // at most 2^63
}
}  // namespace

// Uses the straight-line length of the motion, so the mouse may be moved in any direction: sums
// 3000 and 4000 have length 5000, which over 2 inches gives 2500. Root and quotient are both
// rounded down.
int32_t ResolutionOf(int32_t sumX, int32_t sumY, uint8_t distanceInches) {
    if (distanceInches == 0) return 0;
    const uint64_t perInch = IntegerSqrt(SquareSum(sumX, sumY)) / distanceInches;
    // Only sums near the 32-bit limits over 1 inch go past the member's range.
    return perInch > INT32_MAX ? INT32_MAX : static_cast<int32_t>(perInch);
}

int32_t AngleOf(int32_t sumX, int32_t sumY) {
    if (sumX == 0 && sumY == 0) return 0;
    const double r = std::sqrt(static_cast<double>(SquareSum(sumX, sumY)));
    // Rounding of very large sums may put the quotient a hair above 1.
    const double q = std::min(static_cast<double>(Magnitude(sumY)) / r, 1.0);
    // Here a is the angle to the horizontal axis, 0..90; the signs of the sums then choose the
    // quadrant. kDegreesPerRadian lies slightly above 180 / pi, which keeps an exact 90 from being
    // floored to 89.
    const int32_t a = static_cast<int32_t>(std::floor(std::asin(q) * kDegreesPerRadian));
    // Negative Y is upward: (100, -100) gives 45 and (-100, -100) gives 135.
    if (sumY < 0) return sumX >= 0 ? a : 180 - a;
    // Purely horizontal motion has a = 0, so right gives 0 and left 180.
    if (sumY == 0) return sumX > 0 ? a : 180 - a;
    // Downward: (100, 100) gives 315 and (0, 100) gives 270. A slight slope such as (1000, 1)
    // floors a to 0 and yields 360.
    return sumX > 0 ? 360 - a : 180 + a;
}

void MouseMeasurements::Show(int id, int32_t value) {
    // Formatted into the thread's own buffer: the bound strings of the window
    // belong to the GUI thread's data exchange.
    char text[16];
    // to_chars writes no terminating zero, so one byte is held back for it.
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    controls_.SetText(id, text);
}

// buttonDown is left alone: it must go on matching the images on display, which are not reset
// either.
void MouseMeasurements::ResetMeasurements() {
    maxY = maxX = sumY = sumX = 0;
    for (int id : {IDC_SUM_X, IDC_SUM_Y, IDC_MAX_X, IDC_MAX_Y, IDC_CPI}) controls_.SetText(id, "0");
    int32_t distance = 0;
    // A text without a valid number leaves the previous distance in force.
    if (ParseDecimal(runOptions.distanceText, distance)) distanceInches = static_cast<uint8_t>(distance);
    controls_.SetText(IDC_ANGLE, "0");
    wheelDownCount = wheelUpCount = 0;
    controls_.Send(IDC_WHEEL_UP_GAUGE, kPbmSetRange, 0, RangeParam(0, 100));
    controls_.Send(IDC_WHEEL_UP_GAUGE, kPbmSetPos, 0, 0);
    controls_.SetText(IDC_WHEEL_UP_TEXT, "0");
    controls_.Send(IDC_WHEEL_DOWN_GAUGE, kPbmSetRange, 0, RangeParam(0, 100));
    controls_.Send(IDC_WHEEL_DOWN_GAUGE, kPbmSetPos, 0, 0);
    controls_.SetText(IDC_WHEEL_DOWN_TEXT, "0");
    controls_.Send(IDC_BALANCE_SLIDER, kTbmSetRange, 0, RangeParam(0, 100));
    // The 1 in wParam makes the trackbar redraw its slider at the new position.
    controls_.Send(IDC_BALANCE_SLIDER, kTbmSetPos, 1, kSliderCentre);
    controls_.SetText(IDC_BALANCE_TEXT, "0");
}

void MouseMeasurements::MeasureMotion() {
    const int32_t dx = sample.lX;
    const int32_t dy = sample.lY;
    if (dx != 0) {
        sumX = WrapAdd(sumX, dx);
        Show(IDC_SUM_X, sumX);
        // The extreme keeps its sign: after sums of 5 and then -8, maxX is -8. An equal magnitude
        // does not replace it.
        if (Magnitude(sumX) > Magnitude(maxX)) maxX = sumX;
        Show(IDC_MAX_X, maxX);
    }
    if (dy != 0) {
        sumY = WrapAdd(sumY, dy);
        Show(IDC_SUM_Y, sumY);
        if (Magnitude(sumY) > Magnitude(maxY)) maxY = sumY;
        Show(IDC_MAX_Y, maxY);
    }
    // Without motion the sums are unchanged, so the read-outs would be too.
    if (!runOptions.resolutionMode || (dx == 0 && dy == 0)) return;
    countsPerInch = ResolutionOf(sumX, sumY, distanceInches);
    Show(IDC_CPI, countsPerInch);
    Show(IDC_ANGLE, AngleOf(sumX, sumY));
}

void MouseMeasurements::MeasureWheel() {
    const int32_t z = sample.lZ;
    if (z == 0) return;
    if (z > 0) {
        // Whole notches only: 240 gives 2, while 60 gives 0.
        const int32_t k = z / kWheelDelta;
        wheelUpCount = WrapAdd(wheelUpCount, k);
        Show(IDC_WHEEL_UP_TEXT, wheelUpCount);
        // The step must be set first, because PBM_STEPIT advances by the step last set; past the
        // maximum the bar starts over from its minimum.
        controls_.Send(IDC_WHEEL_UP_GAUGE, kPbmSetStep, static_cast<uintptr_t>(k), 0);
        controls_.Send(IDC_WHEEL_UP_GAUGE, kPbmStepIt, 0, 0);
    } else {
        // The negative divisor makes the count positive: -240 gives 2.
        const int32_t k = z / -kWheelDelta;
        wheelDownCount = WrapAdd(wheelDownCount, k);
        Show(IDC_WHEEL_DOWN_TEXT, wheelDownCount);
        controls_.Send(IDC_WHEEL_DOWN_GAUGE, kPbmSetStep, static_cast<uintptr_t>(k), 0);
        controls_.Send(IDC_WHEEL_DOWN_GAUGE, kPbmStepIt, 0, 0);
    }
    Show(IDC_BALANCE_TEXT, WrapSub(wheelUpCount, wheelDownCount));
    // The slider runs opposite to the balance text: 3 up and 1 down show 2 and put the slider at
    // 50 - 2 = 48.
    const int32_t position = WrapAdd(WrapSub(wheelDownCount, wheelUpCount), kSliderCentre);
    controls_.Send(IDC_BALANCE_SLIDER, kTbmSetPos, 1, position);
}

void MouseMeasurements::MeasureButtons() {
    for (int n = 0; n < kButtonCount; ++n) {
        const bool pressed = (sample.rgbButtons[n] & kButtonDownBit) != 0;
        // Acts only on a change against buttonDown, so a held button queues nothing on later
        // polls.
        if (pressed && !buttonDown[n]) {
            SwapButtonImage(kButtonImages[n].releasedId, kButtonImages[n].pressedId);
            buttonDown[n] = 1;
        } else if (!pressed && buttonDown[n]) {
            SwapButtonImage(kButtonImages[n].pressedId, kButtonImages[n].releasedId);
            buttonDown[n] = 0;
        }
    }
}

// Changing the style bit repaints nothing, so the shown image has redrawing switched on and is
// then invalidated. The hidden one needs no repaint because both share a cell.
void MouseMeasurements::SwapButtonImage(int hideId, int showId) {
    controls_.SetVisibleStyle(hideId, false);
    controls_.SetVisibleStyle(showId, true);
    controls_.Send(showId, kWmSetRedraw, 1, 0);
    controls_.Invalidate(showId);
}

void MouseMeasurements::OnResClicked() {
    // Must come first: it brings the check box's new state into options.resolutionMode, read next.
    controls_.ExchangeFromControls();
    const bool on = options.resolutionMode != 0;
    for (int id : {IDC_CPI, IDC_CPI_LABEL, IDC_ANGLE, IDC_ANGLE_LABEL}) controls_.Show(id, on);
    for (int id : {IDC_FIX, IDC_DISTANCE, IDC_INCHES}) controls_.Enable(id, on);
    controls_.Focus(IDC_START);
}

// Resets only the flags and swaps no image, so the released images must be the ones showing.
void MouseMeasurements::ClearButtonStates() {
    for (int32_t& down : buttonDown) down = 0;
}

}  // namespace mouse_tester
