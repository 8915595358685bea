// One mouse sample through the measurements, against control operations that
// do nothing: MeasureMotion, MeasureWheel and MeasureButtons in the order of a
// poll. Samples: nothing happened (the common poll), motion with the
// resolution read-outs off and on, one wheel notch, a button changing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "mouse_controls.h"
#include "mouse_measurements.h"

namespace {

using namespace mouse_tester;

class NullControls : public MouseControls {
public:
    void SetText(int, const char* text) override { benchmark::DoNotOptimize(text); }
    intptr_t Send(int, uint32_t, uintptr_t wParam, intptr_t) override {
        benchmark::DoNotOptimize(wParam);
        return 0;
    }
    void Show(int, bool) override {}
    void Enable(int, bool) override {}
    void Focus(int) override {}
    void SetVisibleStyle(int, bool) override {}
    void Invalidate(int) override {}
    void ExchangeFromControls() override {}
};

enum class Kind { Idle, Motion, MotionWithResolution, Wheel, Button };

void OneSample(benchmark::State& state, Kind kind) {
    NullControls controls;
    MouseMeasurements m(controls);
    m.runOptions.resolutionMode = kind == Kind::MotionWithResolution;
    m.runOptions.distanceText = std::string(1, '3');  // not from a literal: GCC 12 warns wrongly (-Wrestrict)
    m.ResetMeasurements();
    unsigned n = 0;
    for (auto _ : state) {
        ++n;
        m.sample = {};
        switch (kind) {
        case Kind::Idle: break;
        case Kind::Motion:
        case Kind::MotionWithResolution:
            m.sample.lX = (n & 1) ? 3 : -2;
            m.sample.lY = (n & 2) ? 1 : -1;
            break;
        case Kind::Wheel: m.sample.lZ = (n & 1) ? 120 : -120; break;
        case Kind::Button: m.sample.rgbButtons[0] = (n & 1) ? 0x80 : 0; break;
        }
        m.MeasureMotion();
        m.MeasureWheel();
        m.MeasureButtons();
        benchmark::DoNotOptimize(m.sumX);
    }
}

BENCHMARK_CAPTURE(OneSample, nothing_happened, Kind::Idle);
BENCHMARK_CAPTURE(OneSample, motion, Kind::Motion);
BENCHMARK_CAPTURE(OneSample, motion_with_resolution_and_angle, Kind::MotionWithResolution);
BENCHMARK_CAPTURE(OneSample, wheel_notch, Kind::Wheel);
BENCHMARK_CAPTURE(OneSample, button_change, Kind::Button);

}  // namespace
