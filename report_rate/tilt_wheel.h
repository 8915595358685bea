// The tilt wheel (a wheel tilted to the side, or a horizontal wheel):
// RI_MOUSE_HWHEEL reports, whose usButtonData is the amount, positive to
// the right, 120 a step as the vertical wheel's notch. A tilt held down
// repeats its report, each a step. Portable.
#pragma once

#include <cstdint>

namespace mouse_tester {

class TiltCount {
public:
    // One report's amount. High-resolution wheels report parts of a step;
    // parts one way add up to steps, and a turn the other way starts anew.
    void Add(int amount) {
        if ((amount > 0 && remainder_ < 0) || (amount < 0 && remainder_ > 0)) remainder_ = 0;
        remainder_ += amount;
        if (remainder_ >= kStep) {
            right_ += static_cast<uint64_t>(remainder_ / kStep);
            remainder_ %= kStep;
        } else if (remainder_ <= -kStep) {
            left_ += static_cast<uint64_t>(-remainder_ / kStep);
            remainder_ = -(-remainder_ % kStep);
        }
    }
    uint64_t left() const { return left_; }
    uint64_t right() const { return right_; }

private:
    static constexpr int64_t kStep = 120;
    uint64_t left_ = 0, right_ = 0;
    int64_t remainder_ = 0;
};

}  // namespace mouse_tester
