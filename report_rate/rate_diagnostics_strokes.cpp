// The diagnostics of strokes and clicks: angle snapping, resolution passes,
// motion on click (rate_diagnostics.h). Portable.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rate_diagnostics.h"

namespace mouse_tester {

void RateDiagnostics::StrokeReport(int32_t x, int32_t y) {
    // A jump: more counts across than a straight line at the stroke's angle
    // so far gives with this report's counts along (k tan a, rounded up),
    // by more than one. Both axes are tried as the main one; the stroke's
    // end says which it was.
    const int64_t ax = std::llabs(int64_t{x}), ay = std::llabs(int64_t{y});
    const int64_t sx = std::llabs(stroke_.sumX), sy = std::llabs(stroke_.sumY);
    auto jump = [](int64_t along, int64_t across, int64_t sumAlong, int64_t sumAcross) {
        // across > ceil(along * sumAcross / sumAlong) + 1, without a division:
        // for whole numbers, across - 2 >= along * tan a.
        if (sumAlong == 0 || across < 2) return false;  // no angle yet, or no more than one count
        return static_cast<double>(across - 2) * static_cast<double>(sumAlong) >=
               static_cast<double>(along) * static_cast<double>(sumAcross);
    };
    if (jump(ax, ay, sx, sy)) stroke_.jumpsX += static_cast<uint64_t>(ay);
    if (jump(ay, ax, sy, sx)) stroke_.jumpsY += static_cast<uint64_t>(ax);
    stroke_.sumX += x;
    stroke_.sumY += y;
    stroke_.travelX += static_cast<uint64_t>(ax);
    stroke_.travelY += static_cast<uint64_t>(ay);
    ++stroke_.moving;
}

void RateDiagnostics::CloseStroke(const Stroke& stroke, StrokeTotals& totals) {
    const int64_t ax = std::llabs(stroke.sumX), ay = std::llabs(stroke.sumY);
    const bool xMain = ax >= ay;
    const int64_t along = xMain ? ax : ay, across = xMain ? ay : ax;
    if (along < kMinStrokeCounts || stroke.moving == 0) return;

    if (stroke.pass) {
        ++totals.passes;
        const double value = static_cast<double>(along);
        const double delta = value - totals.passMean;
        totals.passMean += delta / static_cast<double>(totals.passes);
        totals.passM2 += delta * (value - totals.passMean);
        totals.passMin = totals.passes == 1 ? along : std::min(totals.passMin, along);
        totals.passMax = totals.passes == 1 ? along : std::max(totals.passMax, along);
        totals.passCounts[totals.passHead] = along;
        totals.passHead = (totals.passHead + 1) % kMaxPassesKept;
    }

    static const double kNearAxis = std::tan(kSnapNearAxisDegrees * 3.14159265358979323846 / 180.0);
    if (static_cast<double>(across) > kNearAxis * static_cast<double>(along)) return;
    ++totals.judged;
    const uint64_t travel = xMain ? stroke.travelY : stroke.travelX;
    const uint64_t jumps = xMain ? stroke.jumpsX : stroke.jumpsY;
    if (travel == 0 || static_cast<double>(jumps) >= kSnapJumpShare * static_cast<double>(travel)) ++totals.snapped;
}

void RateDiagnostics::CloseClick(const ClickWindow& window, std::array<ClickFigures, kRateButtonCount>& clicks) {
    ClickFigures& c = clicks[static_cast<size_t>(window.button)];
    ++c.watched;
    if (window.counts > 0) ++c.withMotion;
    c.largestCounts = std::max(c.largestCounts, window.counts);
}

void RateDiagnostics::Clicks(const RawReport& report, double ms, int64_t counts) {
    for (int i = 0; i < openCount_;) {
        ClickWindow& w = open_[static_cast<size_t>(i)];
        if (w.endMs < ms) {
            CloseClick(w, clicks_);
            w = open_[static_cast<size_t>(--openCount_)];
        } else {
            w.counts += counts;
            ++i;
        }
    }
    if ((report.buttonFlags & 0x03FF) == 0) return;
    // Quiet since the last counts, or since the stream began.
    if (ms - (moved_ ? lastMotionMs_ : firstMs_) < kClickQuietMs) return;
    for (int button = 0; button < kRateButtonCount; ++button) {
        for (int edge = 0; edge < 2; ++edge) {
            if ((report.buttonFlags & (1u << (2 * button + edge))) == 0) continue;
            if (openCount_ == kMaxOpenClicks) {
                // Full (ten events in 50 ms): the one ending first closes early.
                auto first = std::min_element(open_.begin(), open_.end(),
                                              [](const ClickWindow& a, const ClickWindow& b) { return a.endMs < b.endMs; });
                CloseClick(*first, clicks_);
                *first = open_[static_cast<size_t>(--openCount_)];
            }
            open_[static_cast<size_t>(openCount_++)] = ClickWindow{ms + kClickWatchMs, counts, button};
        }
    }
}

}  // namespace mouse_tester
