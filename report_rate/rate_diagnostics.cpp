#include "rate_diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mouse_tester {

namespace {

constexpr size_t kRateCount = std::size(kNominalRates);

// The index in kNominalRates of the nearest nominal rate to 1000 / ms, as
// NominalRate() picks it: a rate midway between two goes to the lower one.
size_t RateClassOf(double ms) {
    if (!(ms > 0)) return kRateCount - 1;
    const double hz = 1000.0 / ms;
    size_t i = 0;
    while (i + 1 < kRateCount && hz > (kNominalRates[i] + kNominalRates[i + 1]) / 2.0) ++i;
    return i;
}

std::string Count(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Fixed(double value, int decimals) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

}  // namespace

RateDiagnostics::RateDiagnostics() = default;

void RateDiagnostics::Clear() {
    const int nominal = fixedNominalHz_;
    const double inches = passInches_;
    *this = RateDiagnostics();
    fixedNominalHz_ = nominal;
    passInches_ = inches;
}

void RateDiagnostics::ClearPasses() {
    const StrokeTotals kept = strokes_;
    strokes_ = StrokeTotals();
    strokes_.judged = kept.judged;
    strokes_.snapped = kept.snapped;
    // The stroke under way began before: it is no pass.
    stroke_.pass = false;
}

int RateDiagnostics::MedianRateHz() const {
    // The class of the median judged interval (nearest rank, counted from
    // the shortest interval, i.e. the highest rate): the nominal rate of
    // 1000 / median, since the class follows the interval monotonically.
    const uint64_t rank = (judged_ + 1) / 2;
    if (rank == 0) return 0;
    uint64_t seen = 0;
    for (size_t i = kRateCount; i-- > 0;) {
        seen += rateClasses_[i];
        if (seen >= rank) return kNominalRates[i];
    }
    return kNominalRates[0];
}

void RateDiagnostics::Judge(double intervalMs, ReportMarks marks) {
    if (marks.estimated || marks.afterLost) {
        ++leftOut_;
        return;
    }
    ++judged_;
    // Kept also while the caller sets the rate, for when it stops doing so.
    ++rateClasses_[RateClassOf(intervalMs)];
    medianRateHz_ = MedianRateHz();
    const double nominalMs = 1000.0 / NominalHz();
    if (intervalMs > kHoleFactor * nominalMs) {
        ++holes_;
        longestHoleMs_ = std::max(longestHoleMs_, intervalMs);
    } else if (intervalMs < kEarlyFactor * nominalMs) {
        ++early_;
    }
}

void RateDiagnostics::Add(const RawReport& report, double ms, ReportMarks marks) {
    bool judged = false;
    double interval = 0;
    if (!started_ || ms - lastMs_ > kPauseMs) {
        // The first report, or the first after a pause: motion starts here.
        if (!started_) firstMs_ = ms;
        motionStartMs_ = ms;
        ++run_;
    } else if (lastMs_ - motionStartMs_ >= kLeadInMs) {
        interval = ms - lastMs_;
        Judge(interval, marks);
        judged = !(marks.estimated || marks.afterLost);
    }
    started_ = true;
    lastMs_ = ms;

    // Positions of an absolute device are no motion; they end a steady run.
    if (report.absolute) ++run_;
    const int32_t x = report.absolute ? 0 : report.x;
    const int32_t y = report.absolute ? 0 : report.y;

    recent_[static_cast<size_t>(recentCount_ % kLookAhead)] = Recent{x, y, static_cast<float>(interval), judged, run_};
    ++recentCount_;
    if (recentCount_ >= kLookAhead) CheckSkippedPoll();

    const int64_t counts = std::llabs(int64_t{x}) + std::llabs(int64_t{y});
    Clicks(report, ms, counts);
    if (counts > 0) {
        if (stroke_.moving > 0 && ms - lastMotionMs_ > kPauseMs) {
            CloseStroke(stroke_, strokes_);
            stroke_ = Stroke();
        }
        stroke_.sumX += x;
        stroke_.sumY += y;
        ++stroke_.moving;
        stroke_.zeroX += x == 0;
        stroke_.zeroY += y == 0;
        moved_ = true;
        lastMotionMs_ = ms;
    }
}

void RateDiagnostics::CheckSkippedPoll() {
    // The candidate is the middle of the nine newest reports.
    auto at = [&](int i) -> const Recent& {
        return recent_[static_cast<size_t>((recentCount_ - kLookAhead + static_cast<uint64_t>(i)) % kLookAhead)];
    };
    constexpr int kMiddle = kLookAhead / 2;
    const Recent& candidate = at(kMiddle);
    if (!candidate.judged) return;
    const int nominalHz = NominalHz();
    if (nominalHz <= 0) return;
    const double nominalMs = 1000.0 / nominalHz;
    if (candidate.intervalMs < kSkipIntervalLow * nominalMs || candidate.intervalMs > kSkipIntervalHigh * nominalMs) {
        return;
    }
    int64_t sumX = 0, sumY = 0;
    for (int i = 0; i < kLookAhead; ++i) {
        if (at(i).run != candidate.run) return;  // a pause inside: not steady
        sumX += at(i).x;
        sumY += at(i).y;
    }
    const bool xMain = std::llabs(sumX) >= std::llabs(sumY);
    const int64_t along = xMain ? candidate.x : candidate.y;
    if (along == 0) return;
    std::array<int64_t, kSkipNeighbours> around{};
    size_t n = 0;
    for (int i = 0; i < kLookAhead; ++i) {
        if (i == kMiddle) continue;
        const int64_t v = xMain ? at(i).x : at(i).y;
        if (v == 0 || (v > 0) != (along > 0)) return;  // not moving steadily one way
        around[n++] = std::llabs(v);
    }
    std::sort(around.begin(), around.end());
    const double median = (around[kSkipNeighbours / 2 - 1] + around[kSkipNeighbours / 2]) / 2.0;
    if (static_cast<double>(std::llabs(along)) >= kSkipCountFactor * median) ++skippedPolls_;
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
    const double moving = stroke.moving;
    const double observed = (xMain ? stroke.zeroY : stroke.zeroX) / moving;
    const double expected = 1.0 - std::min(1.0, static_cast<double>(across) / moving);
    if (across == 0 || observed - expected >= kSnapExcessShare) ++totals.snapped;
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

DiagnosticFigures RateDiagnostics::Figures() const {
    DiagnosticFigures f;
    f.nominalHz = NominalHz();
    f.judged = judged_;
    f.leftOut = leftOut_;
    f.holes = holes_;
    f.early = early_;
    f.longestHoleMs = longestHoleMs_;
    if (judged_ > 0) {
        f.holesPercent = 100.0 * static_cast<double>(holes_) / static_cast<double>(judged_);
        f.earlyPercent = 100.0 * static_cast<double>(early_) / static_cast<double>(judged_);
    }
    f.skippedPolls = skippedPolls_;

    StrokeTotals totals = strokes_;
    CloseStroke(stroke_, totals);
    f.strokes = totals.judged;
    f.snappedStrokes = totals.snapped;
    if (totals.judged > 0) {
        f.snappedPercent = 100.0 * static_cast<double>(totals.snapped) / static_cast<double>(totals.judged);
    }
    if (totals.judged < kSnapMinStrokes) {
        f.snapping = SnappingVerdict::NotEnoughStrokes;
    } else {
        f.snapping = f.snappedPercent >= 100.0 * kSnapLikelyShare ? SnappingVerdict::Likely : SnappingVerdict::NoSign;
    }

    f.clicks = clicks_;
    for (int i = 0; i < openCount_; ++i) CloseClick(open_[static_cast<size_t>(i)], f.clicks);
    for (const ClickFigures& c : f.clicks) {
        f.allClicks.watched += c.watched;
        f.allClicks.withMotion += c.withMotion;
        f.allClicks.largestCounts = std::max(f.allClicks.largestCounts, c.largestCounts);
    }

    f.passes = totals.passes;
    if (passInches_ > 0 && totals.passes > 0) {
        const size_t kept = static_cast<size_t>(std::min<uint64_t>(totals.passes, kMaxPassesKept));
        for (size_t i = 0; i < kept; ++i) {
            const size_t slot = (totals.passHead + kMaxPassesKept - kept + i) % kMaxPassesKept;
            f.passCpi.push_back(static_cast<double>(totals.passCounts[slot]) / passInches_);
        }
        f.meanCpi = totals.passMean / passInches_;
        const double sd = totals.passes > 1 ? std::sqrt(totals.passM2 / static_cast<double>(totals.passes - 1)) : 0.0;
        f.sdPercent = 100.0 * sd / totals.passMean;
        f.rangePercent = 100.0 * static_cast<double>(totals.passMax - totals.passMin) / totals.passMean;
    }
    return f;
}

std::string FormatDiagnosticLines(const DiagnosticFigures& f) {
    constexpr char kEol[] = "\r\n";
    std::string s = "Holes: " + std::to_string(f.holes) + " (" + Fixed(f.holesPercent, 2) + " %), longest " +
                    Fixed(f.longestHoleMs, 3) + " ms";
    if (f.leftOut > 0) s += ", " + Count(f.leftOut, "interval", "intervals") + " left out";
    s += kEol;
    s += "Early reports: " + std::to_string(f.early) + " (" + Fixed(f.earlyPercent, 2) + " %)" + kEol;
    s += "Skipped polls: " + std::to_string(f.skippedPolls) + kEol;
    static constexpr const char* kVerdicts[] = {"not enough strokes", "no sign of snapping", "snapping likely"};
    s += std::string("Angle snapping: ") + kVerdicts[static_cast<int>(f.snapping)] + " (" +
         Count(f.strokes, "stroke", "strokes") + ")" + kEol;
    if (f.allClicks.watched == 0) {
        s += std::string("Motion on click: no button events") + kEol;
    } else {
        s += "Motion on click: " + std::to_string(f.allClicks.withMotion) + " of " +
             Count(f.allClicks.watched, "button event", "button events") + ", largest " +
             Count(static_cast<uint64_t>(f.allClicks.largestCounts), "count", "counts") + kEol;
    }
    if (f.passCpi.empty()) {
        s += std::string("Resolution passes: none") + kEol;
    } else {
        s += "Resolution passes: " + std::to_string(f.passes) + ", mean " + Fixed(f.meanCpi, 0) + " CPI, sd " +
             Fixed(f.sdPercent, 2) + " %, range " + Fixed(f.rangePercent, 2) + " %" + kEol;
    }
    return s;
}

std::vector<std::string> BrokenRules(const DiagnosticFigures& f, const DiagnosticRules& rules) {
    std::vector<std::string> broken;
    if (rules.holes && f.holesPercent > kHoleRulePercent) broken.push_back(Fixed(f.holesPercent, 2) + " % holes");
    if (rules.skippedPolls && f.skippedPolls > 0) broken.push_back(Count(f.skippedPolls, "skipped poll", "skipped polls"));
    if (rules.motionOnClick && f.allClicks.withMotion > 0) {
        broken.push_back(Count(f.allClicks.withMotion, "click", "clicks") + " with motion");
    }
    return broken;
}

double PassDistanceInches(const std::string& text, bool inInches) {
    // Digits with at most one decimal point or comma, and at most 12 characters.
    if (text.empty() || text.size() > 12) return 0;
    double whole = 0, scale = 0;
    bool digits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            if (scale > 0) {
                scale /= 10;
                whole += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else if ((c == '.' || c == ',') && scale == 0) {
            scale = 1;
        } else {
            return 0;
        }
    }
    if (!digits || !(whole > 0)) return 0;
    return inInches ? whole : whole / kMmPerInch;
}

}  // namespace mouse_tester
