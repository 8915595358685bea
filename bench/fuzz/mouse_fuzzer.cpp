// The mouse measurements with any sample: any lX, lY, lZ and button bytes, any
// distance text, resolution mode on or off, resets in between. Built with
// UBSan and ASan; after every sample:
//  - sumX and sumY are the samples' sums modulo 2^32 (they wrap, they never
//    overflow into undefined behaviour), maxX and maxY follow the
//    strictly-greater-magnitude rule, and the read-outs show the members;
//  - the wheel counts are the truncated notches of each sample (modulo 2^32),
//    each gauge steps by the sample's notches, the balance text and the
//    slider position follow the counts;
//  - each button's state follows bit 7 of its byte, and an image pair is
//    swapped exactly when the state changes;
//  - with RES on, the resolution is floor(sqrt(sumX^2 + sumY^2)) / distance
//    (computed here exactly, another way) and the angle lies in 0..360 in the
//    quadrant of the sums.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "mouse_controls.h"
#include "mouse_measurements.h"
#include "trackmere_resource.h"

using namespace mouse_tester;

namespace {

// The abort makes libFuzzer report and keep the failing input. Step 0 means the reset before the
// first sample.
[[noreturn]] void Violation(const char* what, int step) {
    std::fprintf(stderr, "invariant broken at sample %d: %s\n", step, what);
    std::abort();
}

// Stands in for the window and records just what the checks compare. The maps outlive a sample, so
// a text or a visibility holds the last value written.
class CheckingControls : public MouseControls {
public:
    std::map<int, std::string> texts;
    std::map<int, int64_t> lastStep;  // PBM_SETSTEP per gauge
    int64_t sliderPos = 50;
    // A swap shows one image and hides the other, so counting the shows alone counts each pair
    // once.
    int swaps = 0;
    std::map<int, bool> visible;

    void SetText(int id, const char* text) override { texts[id] = text; }
    intptr_t Send(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == kPbmSetStep) lastStep[id] = static_cast<int64_t>(wParam);
        if (id == IDC_BALANCE_SLIDER && message == kTbmSetPos) sliderPos = lParam;
        return 0;
    }
    void Show(int, bool) override {}
    void Enable(int, bool) override {}
    void Focus(int) override {}
    void SetVisibleStyle(int id, bool v) override {
        visible[id] = v;
        if (v) ++swaps;
    }
    void Invalidate(int) override {}
    void ExchangeFromControls() override {}
};

// Keeps lo * lo <= n while halving the range. The midpoint rounds up, so lo = mid always moves
// forward: for n = 10 the last range 3..4 tries 4, 16 is too big, and 3 is returned.
uint64_t IsqrtBySearch(uint64_t n) {
    uint64_t lo = 0, hi = 0xFFFFFFFFULL;  // (2^32 - 1)^2 > 2^63 >= n
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo + 1) / 2;
        if (mid * mid <= n) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// Widens before negating, because the magnitude of INT32_MIN, 2147483648, does not fit in 32 bits.
int64_t Abs64(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : v; }

std::string Dec(int64_t v) { return std::to_string(v); }

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Past the end it yields 0, so a sample begun on the last bytes is still completed.
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // The first byte picks the range, so that small values and exact notches are as common as
    // extremes. Bytes 100 and 254 give 120 * -2 = -240, two notches down.
    int32_t Int() {
        const uint8_t how = Byte();
        if (how < 96) return static_cast<int8_t>(Byte());              // small motion
        if (how < 128) return 120 * static_cast<int8_t>(Byte());       // whole notches
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return static_cast<int32_t>(v);                                 // anything
    }
    bool More() const { return at < size; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    CheckingControls controls;
    MouseMeasurements m(controls);
    // The model below starts with every button up, so the states must start clear as well.
    m.ClearButtonStates();
    // Unsigned, so that the model's own sums wrap with defined behaviour.
    uint32_t sumX = 0, sumY = 0, up = 0, down = 0;
    int64_t maxX = 0, maxY = 0;  // magnitudes of the extremes
    bool buttons[kButtonCount] = {};
    int step = 0;

    // Bit 0 sets resolution mode, bit 1 says whether the distance text changes, and the higher
    // bits pick it: 7 turns the mode on and picks "9". The model's button states are not cleared
    // here, so a button held across a reset must not count as a change.
    auto reset = [&] {
        const uint8_t how = in.Byte();
        m.runOptions.resolutionMode = how & 1;
        if (how & 2) {
            static const char* const kTexts[] = {"1", "9", "0", "-3", "256", " 7x", "", "x", "2147483648", "+5"};
            m.runOptions.distanceText = kTexts[(how >> 2) % 10];
        }
        m.ResetMeasurements();
        sumX = sumY = up = down = 0;
        maxX = maxY = 0;
        if (m.sumX || m.sumY || m.maxX || m.maxY || m.wheelUpCount || m.wheelDownCount)
            Violation("a reset left a measurement", step);
        if (controls.sliderPos != 50) Violation("a reset left the slider off centre", step);
    };
    reset();

    while (in.More() && step < 10000) {
        ++step;
        const uint8_t op = in.Byte();
        if (op < 8) {
            reset();
            continue;
        }
        // Fields the op does not select stay zero, so a sample without bit 0x80 releases every
        // held button.
        m.sample = {};
        m.sample.lX = (op & 0x10) ? in.Int() : 0;
        m.sample.lY = (op & 0x20) ? in.Int() : 0;
        m.sample.lZ = (op & 0x40) ? in.Int() : 0;
        if (op & 0x80) {
            for (uint8_t& b : m.sample.rgbButtons) b = in.Byte();
        }
        const DIMOUSESTATE2 s = m.sample;
        const int swapsBefore = controls.swaps;
        // Without this, a step left by an earlier sample could pass for this one's.
        controls.lastStep.clear();

        m.MeasureMotion();
        m.MeasureWheel();
        m.MeasureButtons();

        sumX += static_cast<uint32_t>(s.lX);
        sumY += static_cast<uint32_t>(s.lY);
        if (static_cast<uint32_t>(m.sumX) != sumX || static_cast<uint32_t>(m.sumY) != sumY)
            Violation("a sum is not the samples' sum", step);
        // The extreme is that of the running sum, not of a single sample: X samples 5, -8, 2 give
        // sums 5, -3, -1, and maxX stays 5.
        if (s.lX != 0) {
            if (Abs64(m.sumX) > maxX) maxX = Abs64(m.sumX);
            if (Abs64(m.maxX) != maxX) Violation("maxX does not follow the rule", step);
            if (controls.texts[IDC_SUM_X] != Dec(m.sumX) || controls.texts[IDC_MAX_X] != Dec(m.maxX))
                Violation("the X read-outs do not show the members", step);
        }
        if (s.lY != 0) {
            if (Abs64(m.sumY) > maxY) maxY = Abs64(m.sumY);
            if (Abs64(m.maxY) != maxY) Violation("maxY does not follow the rule", step);
            if (controls.texts[IDC_SUM_Y] != Dec(m.sumY) || controls.texts[IDC_MAX_Y] != Dec(m.maxY))
                Violation("the Y read-outs do not show the members", step);
        }
        if (m.runOptions.resolutionMode && (s.lX != 0 || s.lY != 0)) {
            // Each magnitude is at most 2^31, so the two squares add up to at most 2^63 and fit.
            const uint64_t ax = static_cast<uint64_t>(Abs64(m.sumX)), ay = static_cast<uint64_t>(Abs64(m.sumY));
            const uint64_t root = IsqrtBySearch(ax * ax + ay * ay);
            // Sums 3000 and -4000 give root 5000, and a distance of 9 gives 555. A zero distance
            // must give 0. The root can reach 3037000499, so a result above INT32_MAX is not
            // compared.
            const int64_t want = m.distanceInches ? static_cast<int64_t>(root / m.distanceInches) : 0;
            if (want <= INT32_MAX && m.countsPerInch != want) Violation("resolution is not floor(sqrt(n)) / d", step);
            if (controls.texts[IDC_CPI] != Dec(m.countsPerInch)) Violation("CPI read-out", step);
            const int angle = std::atoi(controls.texts[IDC_ANGLE].c_str());
            if (angle < 0 || angle > 360) Violation("angle outside 0..360", step);
            // Negative Y counts as up, so right and up is the first quadrant. The bounds are
            // inclusive because an angle close to an axis may be shown as the axis itself; a sum
            // of zero leaves the quadrant unchecked.
            const bool xPos = m.sumX > 0, xNeg = m.sumX < 0, yPos = m.sumY > 0, yNeg = m.sumY < 0;
            if ((xPos && yNeg && angle > 90) || (xNeg && yNeg && (angle < 90 || angle > 180)) ||
                (xNeg && yPos && (angle < 180 || angle > 270)) || (xPos && yPos && angle < 270))
                Violation("angle in the wrong quadrant", step);
        }
        if (s.lZ > 0) {
            // The remainder is dropped, not carried to the next sample: 300 counts 2 notches, and
            // 119 counts none but must still leave a gauge step of 0.
            const int64_t k = s.lZ / 120;
            up += static_cast<uint32_t>(k);
            if (controls.lastStep[IDC_WHEEL_UP_GAUGE] != k) Violation("up gauge step", step);
        } else if (s.lZ < 0) {
            // Dividing by -120 gives a positive count without negating lZ, which would overflow
            // for INT32_MIN.
            const int64_t k = s.lZ / -120;
            down += static_cast<uint32_t>(k);
            if (controls.lastStep[IDC_WHEEL_DOWN_GAUGE] != k) Violation("down gauge step", step);
        }
        // Checked for every sample, so the counts must also hold still when the wheel did not
        // move.
        if (static_cast<uint32_t>(m.wheelUpCount) != up || static_cast<uint32_t>(m.wheelDownCount) != down)
            Violation("wheel counts are not the notches", step);
        if (s.lZ != 0) {
            if (controls.texts[IDC_BALANCE_TEXT] != Dec(static_cast<int32_t>(up - down)))
                Violation("balance text", step);
            // The slider runs opposite to the balance, around 50: 5 up and 2 down give balance 3
            // and position 47. The cast turns a wrapped difference back into a negative position,
            // as 60 up and 0 down give -10.
            if (controls.sliderPos != static_cast<int32_t>(down - up + 50)) Violation("slider position", step);
        }
        int changes = 0;
        for (int n = 0; n < kButtonCount; ++n) {
            const bool pressed = s.rgbButtons[n] & 0x80;
            if (pressed != buttons[n]) ++changes;
            buttons[n] = pressed;
            if ((m.buttonDown[n] != 0) != pressed) Violation("a button state does not follow its byte", step);
            // A button that never changed has no recorded image yet, so count() skips it.
            if (controls.visible.count(kButtonImages[n].pressedId) &&
                controls.visible[kButtonImages[n].pressedId] != pressed)
                Violation("a button shows the wrong image", step);
        }
        // Compares totals after the loop, so a needless swap on any button is caught too.
        if (controls.swaps - swapsBefore != changes) Violation("images swapped without a change", step);
    }
    return 0;
}
