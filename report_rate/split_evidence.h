// Reports whose counts were split over two polls: a mouse that takes one
// sample every other poll and sends half its counts at each of the two
// (c / 2 and c - c / 2 on each axis, always in the same order), new data at
// half the polls behind a poll twice as fast. Portable; fed each report's
// counts, and at the end of each read its rate class, by LossEvidence.
// Fixed memory, no allocation.
//
// Why it works (docs/trackmere.md's "Diagnostics" says the same in words):
// such a mouse's two halves of a sample differ by at most a count, and
// always the same way (the first never above the second, or never below),
// at every speed. A sensor's frames make two polls' counts differ by a
// frame's counts where the polls took different numbers of frames, and by
// the rounding of the position where they took the same number, which
// falls on either poll of a pair as the speed drifts: its pairs are all one
// way only while the speed sits near a whole or half count a poll. So the
// counts of kSplitBlockReports reports in a row, a poll apart, each with at
// least kSplitCounts on the block's main axis, are taken in pairs (both
// ways of pairing them); a block is one way where every pair of one
// pairing differs by 0 or by the same one count, kMinSplitPairs of them
// by the count. A mouse most of whose blocks are one way
// (kSplitBlockShare, of at least kMinSplitBlocks) splits its samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "raw_report.h"

namespace mouse_tester {

// At 10 counts a poll, a frame of any sensor at up to five frames a poll
// (40,000 a second at 8 kHz) carries 2 counts or more, so that two polls of
// unequal frames differ by 2 or more: only a split leaves them within one.
inline constexpr int64_t kSplitCounts = 10;
// 16 pairs: a block all one way by chance, on a sensor whose rounding falls
// on either poll, is one in thousands.
inline constexpr uint32_t kSplitBlockReports = 32;
// Half the samples odd: about 8 pairs of 16 differ by a count; 4 at least.
inline constexpr uint32_t kMinSplitPairs = 4;
inline constexpr uint64_t kMinSplitBlocks = 10;
inline constexpr double kSplitBlockShare = 0.5;

class SplitEvidence {
public:
    void Report(int32_t x, int32_t y) {
        if (broken_) return;  // mostly: slower motion
        if (x < kSplitCounts && x > -kSplitCounts && y < kSplitCounts && y > -kSplitCounts) {
            broken_ = true;
            return;
        }
        Add(x, y);
    }
    // A read ends: `rateClass`, of its interval a report (kNominalRates'
    // index; -1 for a run's first read), must be the block's so far, else
    // the block starts again after it.
    void Read(int rateClass);
    // Blocks judged at a rate class, and of them one way.
    uint64_t Blocks(size_t rateClass) const { return blocks_[rateClass]; }
    uint64_t OneWay(size_t rateClass) const { return oneWay_[rateClass]; }
    // Most blocks one way, at rate class `rateClass`: new data at half its polls.
    bool Split(size_t rateClass) const;

private:
    // One way of pairing the reports: whether every pair so far differs by
    // 0 or +1 (first minus second), by 0 or -1, and how many by one.
    struct Pairing {
        bool up = true, down = true;
        uint32_t ones = 0;
        void Add(int64_t difference);
        bool OneWay() const { return (up || down) && ones >= kMinSplitPairs; }
    };
    void Add(int32_t x, int32_t y);
    void Restart();

    std::array<uint64_t, std::size(kNominalRates)> blocks_{}, oneWay_{};
    int rateClass_ = -1;       // the block's reads'
    bool broken_ = false;      // a report of the read under way did not fit
    uint32_t reports_ = 0, reads_ = 0;  // of the block
    bool onX_ = true;          // the block's main axis
    int64_t sign_ = 1, last_ = 0;
    Pairing even_, odd_;       // pairs from the block's first report, and from its second
};

}  // namespace mouse_tester
