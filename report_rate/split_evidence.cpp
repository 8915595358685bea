#include "split_evidence.h"

#include <cstdlib>

namespace mouse_tester {

void SplitEvidence::Pairing::Add(int64_t difference) {
    up = up && (difference == 0 || difference == 1);
    down = down && (difference == 0 || difference == -1);
    ones += difference != 0;
}

void SplitEvidence::Restart() {
    broken_ = false;
    reports_ = reads_ = 0;
    even_ = Pairing{};
    odd_ = Pairing{};
}

void SplitEvidence::Add(int32_t x, int32_t y) {
    const int64_t ax = std::llabs(int64_t{x}), ay = std::llabs(int64_t{y});
    if (reports_ == 0) {
        onX_ = ax >= ay;
        sign_ = (onX_ ? x : y) < 0 ? -1 : 1;
    }
    // Along the block's main axis, the way it went.
    const int64_t u = sign_ * (onX_ ? int64_t{x} : int64_t{y});
    if (u < kSplitCounts) {
        broken_ = true;
        return;
    }
    if (reports_ > 0) (reports_ % 2 == 1 ? even_ : odd_).Add(last_ - u);
    last_ = u;
    ++reports_;
}

void SplitEvidence::Read(int rateClass) {
    // A report too slow or the other way, a run's first read, or a read of
    // another rate than the block's (a poll left empty, reports that came
    // faster than one a poll): the block starts again after this read.
    if (broken_ || rateClass < 0 || (reads_ > 0 && rateClass != rateClass_)) {
        Restart();
        return;
    }
    rateClass_ = rateClass;
    ++reads_;
    if (reports_ < kSplitBlockReports) return;
    const size_t k = static_cast<size_t>(rateClass);
    ++blocks_[k];
    oneWay_[k] += even_.OneWay() || odd_.OneWay();
    Restart();
}

bool SplitEvidence::Split(size_t rateClass) const {
    const uint64_t blocks = blocks_[rateClass];
    return blocks >= kMinSplitBlocks &&
           static_cast<double>(oneWay_[rateClass]) >= kSplitBlockShare * static_cast<double>(blocks);
}

}  // namespace mouse_tester
