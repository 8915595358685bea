/*
 * Turns a stream of time-stamped mouse reports into interval, button, wheel and travel figures,
 * for each device slot and for all devices together. A report goes from RateAnalysis::Add to its
 * device's RateStream, which gathers reports of equal time into one read. When a later report
 * closes that read, CloseRead spreads its reports over time and passes on the intervals, button
 * events and diagnostics; travel and wheel amounts are summed at once. Figures and Diagnostics
 * close a copy, so asking for them leaves the open read as it was. The raw reports also go into a
 * ring, which serves the live rate and the replay of recent reports.
 */
#include "rate_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace mouse_tester {

// ------------------------------------------------------------ histogram

IntervalHistogram::IntervalHistogram() : bins_(static_cast<size_t>(kBins), 0) {}

// Bins are equally wide in the logarithm: an interval of ten times kLowestMs lands in bin
// kBinsPerDecade. The negated comparison sends NaN to bin 0 too, and the upper limit is tested
// before the cast, because converting an infinite or huge double to int is undefined.
int IntervalHistogram::BinOf(double ms) {
    if (!(ms > kLowestMs)) return 0;
    const double position = std::log10(ms / kLowestMs) * kBinsPerDecade;
    if (position >= kBins - 1) return kBins - 1;
    return static_cast<int>(position);
}

// The inverse of BinOf: the lower edge of the bin, so bin 0 starts at kLowestMs.
double IntervalHistogram::BinLowMs(int bin) {
    return kLowestMs * std::pow(10.0, static_cast<double>(bin) / kBinsPerDecade);
}

void IntervalHistogram::Add(double ms) {
    uint32_t& bin = bins_[static_cast<size_t>(BinOf(ms))];
    // A full bin stays at its maximum instead of wrapping to 0, while count_ goes on counting.
    if (bin != std::numeric_limits<uint32_t>::max()) ++bin;
    ++count_;
}

void IntervalHistogram::Clear() {
    std::fill(bins_.begin(), bins_.end(), 0u);
    count_ = 0;
}

// Nearest rank: the first bin at which the running count reaches p percent of all intervals. With
// 5 intervals the median has rank ceil(2.5) = 3. The clamp keeps p = 0 at rank 1. An empty
// histogram gives NaN, so callers check the count first.
double IntervalHistogram::Percentile(double p) const {
    if (count_ == 0) return std::numeric_limits<double>::quiet_NaN();
    uint64_t rank = static_cast<uint64_t>(std::ceil(p / 100.0 * static_cast<double>(count_)));
    rank = std::clamp<uint64_t>(rank, 1, count_);
    uint64_t seen = 0;
    for (int i = 0; i < kBins; ++i) {
        seen += bins_[static_cast<size_t>(i)];
        // Half a bin further in the exponent is the bin's centre on the logarithmic scale.
        if (seen >= rank) return BinLowMs(i) * std::pow(10.0, 0.5 / kBinsPerDecade);
    }
    // Reached when bins stopped at their maximum, so that their sum falls short of count_.
    return BinLowMs(kBins - 1);
}

// ------------------------------------------------------------ one stream

void RateStream::Clear() {
    // Everything returns to its default except the bounce threshold, which is a setting. The
    // histogram and the vectors are moved out, emptied and moved back, so their storage is used
    // again by the next session.
    const int threshold = bounceThresholdMs_;
    IntervalHistogram histogram = std::move(histogram_);
    histogram.Clear();
    std::vector<PendingButtons> readButtons = std::move(readButtons_);
    readButtons.clear();
    std::vector<RawReport> readReports = std::move(readReports_);
    readReports.clear();
    RateDiagnostics diagnostics = std::move(diagnostics_);
    diagnostics.Clear();
    *this = RateStream();
    histogram_ = std::move(histogram);
    readButtons_ = std::move(readButtons);
    readReports_ = std::move(readReports);
    diagnostics_ = std::move(diagnostics);
    bounceThresholdMs_ = threshold;
}

void RateStream::Add(const RawReport& report, double ms) {
    ++reports_;
    // Equal ticks convert to the same double, so an exact comparison is enough to tell one read
    // from the next. The older read must be closed before readMs_ and readCount_ are overwritten,
    // since CloseRead works from both.
    if (!readOpen_ || ms != readMs_ || readCount_ >= kMaxBatch) {
        CloseRead();
        readOpen_ = true;
        readMs_ = ms;
        readCount_ = 0;
    }
    // The mark is handed over after CloseRead, which clears readAfterLoss_ at its end. Set any
    // earlier, it would fall on the older read and be gone for the one that follows the loss.
    if (lossPending_) {
        readAfterLoss_ = true;
        lossPending_ = false;
    }
    constexpr uint16_t kButtonBits = (1u << (2 * kRateButtonCount)) - 1;
    // Two bits belong to each button, so five buttons would give the mask 0x3FF. The events wait
    // with their report's index within the read, because the report's own time is known only once
    // the read is closed.
    if (report.buttonFlags & kButtonBits) readButtons_.push_back({readCount_, report.buttonFlags});
    ++readCount_;
    readReports_.push_back(report);

    // Absolute reports carry positions instead of steps, so they add nothing to the sums or the
    // travel.
    if (!report.absolute) {
        sumX_ += report.x;
        sumY_ += report.y;
        // Widened to 64 bits before the sign is dropped, as the lowest 32-bit value has no
        // positive counterpart in 32 bits.
        travelX_ += static_cast<uint64_t>(std::llabs(static_cast<int64_t>(report.x)));
        travelY_ += static_cast<uint64_t>(std::llabs(static_cast<int64_t>(report.y)));
    }
    if (report.buttonFlags & kRiWheel) Wheel(report.buttonData, ms);
    if (report.buttonFlags & kRiHWheel) tilt_.Add(report.buttonData);
}

// The median of the latest per-report read intervals, or 0 while there are fewer than three. It
// sorts a copy, because readMeans_ is overwritten in turn. With an even number the upper middle
// one is taken: 1, 1, 2 and 8 ms give 2 ms, so one long gap hardly shifts it.
double RateStream::TypicalReadMs() const {
    if (readMeanCount_ < 3) return 0;
    const size_t n = std::min<size_t>(readMeanCount_, kTypicalReads);
    std::array<double, kTypicalReads> means = readMeans_;
    std::nth_element(means.begin(), means.begin() + n / 2, means.begin() + n);
    return means[n / 2];
}

// Gives each report of the read its own time. If the last report was at 10 ms and four arrive
// stamped 14 ms, span is 4, step is 1, and they are placed at 11, 12, 13 and 14 ms. The first read
// of a session has no earlier time to spread from, so its reports keep the stamp.
void RateStream::CloseRead() {
    if (!readOpen_) return;
    readOpen_ = false;
    const uint32_t n = readCount_;
    // The read's reports are spread evenly over `span`, ending at its stamp.
    double span = 0;
    if (started_) {
        const double sinceLastRead = readMs_ - lastMs_;
        span = sinceLastRead;
        if (n > 1) {
            // After an idle pause the time since the last read is not the
            // batch's span: n typical read intervals at most.
            const double typical = TypicalReadMs();
            // Four reports stamped 510 ms after one at 10 ms would otherwise be spread 125 ms
            // apart. With a typical interval of 1 ms the span becomes 4, and they fall at 507 to
            // 510 ms.
            if (typical > 0) span = std::min(span, n * typical);
        }
        // Gaps after a loss or a pause say nothing about the usual interval and stay out of the
        // median. The entry is made after TypicalReadMs was asked, so a read does not influence
        // its own limit.
        if (!readAfterLoss_ && sinceLastRead <= kPauseMs) {
            readMeans_[readMeanCount_++ % kTypicalReads] = sinceLastRead / n;
        }
    }
    if (n > 1) batched_ += n;
    const double step = span / n;
    size_t nextButtons = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double ms = readMs_ - (n - 1 - i) * step;
        if (!started_ || ms - lastMs_ > kPauseMs) {
            // The first report, or the first after a pause: motion starts here.
            motionStartMs_ = ms;
        } else if (lastMs_ - motionStartMs_ >= kLeadInMs && !readAfterLoss_) {
            // Not counted are the pause itself, the first kLeadInMs of motion after it, and the
            // intervals of a read that follows a loss.
            AddInterval(ms - lastMs_);
        }
        started_ = true;
        lastMs_ = ms;
        // The events were stored in report order, so one cursor moving forward finds them all.
        // They get the spread time of their report, which is what the press gaps are measured
        // from.
        for (; nextButtons < readButtons_.size() && readButtons_[nextButtons].index == i; ++nextButtons) {
            Buttons(readButtons_[nextButtons].flags, ms);
        }
        diagnostics_.Add(readReports_[i], ms, ReportMarks{n > 1, readAfterLoss_, n, i == 0});
    }
    readButtons_.clear();
    readReports_.clear();
    readAfterLoss_ = false;
}

// Welford's running mean and sum of squared deviations, which needs no stored intervals. For 1 and
// 3 ms the mean goes from 1 to 2 and m2_ becomes 2 * (3 - 2) = 2, a deviation of sqrt(2 / 1) =
// 1.41 ms. delta must be taken before mean_ changes.
void RateStream::AddInterval(double ms) {
    ++n_;
    if (n_ == 1) {
        min_ = max_ = ms;
    } else {
        min_ = std::min(min_, ms);
        max_ = std::max(max_, ms);
    }
    const double delta = ms - mean_;
    mean_ += delta / static_cast<double>(n_);
    m2_ += delta * (ms - mean_);
    histogram_.Add(ms);
}

void RateStream::Buttons(uint16_t flags, double ms) {
    for (int i = 0; i < kRateButtonCount; ++i) {
        const bool down = (flags & (1u << (2 * i))) != 0;
        const bool up = (flags & (1u << (2 * i + 1))) != 0;
        // One report can hold both edges without their order. If the button was down, the release
        // must have come first, and the press after it records a gap of 0 ms; if it was up, the
        // press is taken first.
        if (down && up && buttons_[static_cast<size_t>(i)].down) {
            // Released and pressed again within one report: no gap between.
            Button(i, false, ms);
            Button(i, true, ms);
        } else {
            if (down) Button(i, true, ms);
            if (up) Button(i, false, ms);
        }
    }
}

void RateStream::Button(int index, bool down, double ms) {
    ButtonState& button = buttons_[static_cast<size_t>(index)];
    if (down) {
        ++button.presses;
        // The first press has no release before it, so it counts as a press but yields no gap.
        if (button.released) {
            const double gap = std::max(0.0, ms - button.releaseMs);
            // Gaps are kept by whole milliseconds, 7.9 ms in bucket 7, so that Figures can count
            // bounces for whatever threshold is set later. Longer gaps have no bucket and are
            // dropped; the max above keeps the index from going negative.
            if (gap < kGapBuckets) {
                ++button.gapBuckets[static_cast<size_t>(gap)];
                if (button.shortestGapMs < 0 || gap < button.shortestGapMs) button.shortestGapMs = gap;
            }
        }
        button.down = true;
    } else {
        button.down = false;
        button.released = true;
        button.releaseMs = ms;
    }
}

// Counts whole notches each way, and reversals, by following runs of one direction. Up at 0 ms,
// one notch down at 10 ms and up at 20 ms make one reversal, counted at 20 ms, provided both 10 ms
// gaps lie within kReversalWindowMs.
void RateStream::Wheel(int amount, double ms) {
    const int direction = amount > 0 ? 1 : (amount < 0 ? -1 : 0);
    if (direction == 0) return;
    if (direction != wheelDirection_) {
        // The run that ends was a blip when it came between two runs of this
        // way, close on both sides, and moved no more than one notch.
        if (wheelDirection_ != 0 && wheelBeforeDirection_ == direction &&
            wheelRunFirstMs_ - wheelBeforeLastMs_ <= kReversalWindowMs && ms - wheelLastMs_ <= kReversalWindowMs &&
            (wheelRunAmount_ < 0 ? -wheelRunAmount_ : wheelRunAmount_) <= 120) {
            ++reversals_;
        }
        // The run that ends becomes the one before. Its last time has to be saved here, as
        // wheelLastMs_ is overwritten below.
        wheelBeforeDirection_ = wheelDirection_;
        wheelBeforeLastMs_ = wheelLastMs_;
        wheelDirection_ = direction;
        wheelRunAmount_ = 0;
        wheelRunFirstMs_ = ms;
        // A part-notch the other way does not count against this direction.
        wheelRemainder_ = 0;
    }
    wheelRunAmount_ += amount;
    wheelLastMs_ = ms;
    // High-resolution wheels report parts of a notch; they add up.
    wheelRemainder_ += amount;
    // Three steps of 50 make 150: one notch up, with 30 left towards the next. The branch below
    // works on the negated value, so -150 gives one notch down and leaves -30.
    if (wheelRemainder_ >= 120) {
        wheelUp_ += static_cast<uint64_t>(wheelRemainder_ / 120);
        wheelRemainder_ %= 120;
    } else if (wheelRemainder_ <= -120) {
        wheelDown_ += static_cast<uint64_t>(-wheelRemainder_ / 120);
        wheelRemainder_ = -(-wheelRemainder_ % 120);
    }
}

RateFigures RateStream::Figures() const {
    if (readOpen_) {
        // The open read may still grow; its figures are those of a copy.
        RateStream closed(*this);
        // Closing the read clears readOpen_ in the copy, so the call below goes one level deep and
        // no further.
        closed.CloseRead();
        return closed.Figures();
    }
    RateFigures f;
    f.reports = reports_;
    f.intervals = n_;
    if (n_ > 0) {
        f.meanMs = mean_;
        f.minMs = min_;
        f.maxMs = max_;
        // The sample deviation divides by n - 1, so a single interval is given 0 instead of a
        // division by zero.
        f.sdMs = n_ > 1 ? std::sqrt(m2_ / static_cast<double>(n_ - 1)) : 0.0;
        // A bin's centre may lie outside what was seen: steady intervals
        // then read exactly.
        auto percentile = [&](double p) { return std::clamp(histogram_.Percentile(p), min_, max_); };
        f.medianMs = percentile(50);
        f.p1Ms = percentile(1);
        f.p99Ms = percentile(99);
        f.sessionHz = mean_ > 0 ? 1000.0 / mean_ : 0.0;
        f.nominalHz = diagnostics_.NominalHz();
        f.rateReached = diagnostics_.RateReached();
    }
    f.polling = diagnostics_.Polling();
    f.sumX = sumX_;
    f.sumY = sumY_;
    f.travelX = travelX_;
    f.travelY = travelY_;
    for (int i = 0; i < kRateButtonCount; ++i) {
        const ButtonState& button = buttons_[static_cast<size_t>(i)];
        ButtonFigures& b = f.buttons[static_cast<size_t>(i)];
        b.presses = button.presses;
        // A threshold of 8 adds up buckets 0 to 7, the gaps shorter than 8 ms. As the buckets are
        // kept, a new threshold also applies to presses already recorded.
        for (int ms = 0; ms < bounceThresholdMs_ && ms < kGapBuckets; ++ms) b.bounces += button.gapBuckets[static_cast<size_t>(ms)];
        // The shortest gap of all is a bounce's whenever there is one.
        if (b.bounces > 0) b.shortestGapMs = button.shortestGapMs;
    }
    f.wheelUp = wheelUp_;
    f.wheelDown = wheelDown_;
    f.reversals = reversals_;
    f.tiltLeft = tilt_.left();
    f.tiltRight = tilt_.right();
    f.batched = batched_;
    if (reports_ > 0) {
        const double share = static_cast<double>(batched_) / static_cast<double>(reports_);
        f.batchedPercent = 100.0 * share;
        f.estimated = share >= kEstimatedBatchedShare;
    }
    return f;
}

DiagnosticFigures RateStream::Diagnostics() const {
    if (readOpen_) {
        RateStream closed(*this);
        closed.CloseRead();
        return closed.diagnostics_.Figures();
    }
    return diagnostics_.Figures();
}

// ------------------------------------------------------------ ring

ReportRing::ReportRing(size_t capacity, size_t first)
    : entries_(std::clamp<size_t>(first, 1, std::max<size_t>(capacity, 1))), capacity_(std::max<size_t>(capacity, 1)) {}

// Storage grows until it reaches capacity_, and from then on the newest entry replaces the oldest.
// With a capacity of 4 the fifth report goes to index 0 and head_ moves to 1, so the oldest is
// then at index 1.
void ReportRing::Push(const RawReport& report, uint8_t slot) {
    const Entry entry{report.ticks, report.x,  report.y,       report.buttonFlags,
                      report.buttonData, slot, report.absolute};
    if (size_ == entries_.size() && size_ < capacity_) Grow();
    const size_t room = entries_.size();
    if (size_ < room) {
        entries_[(head_ + size_) % room] = entry;
        ++size_;
    } else {
        wrapped_ = true;
        entries_[head_] = entry;  // over the oldest
        head_ = head_ + 1 == room ? 0 : head_ + 1;
    }
}

void ReportRing::Grow() {
    // Full so far, but not yet at its capacity: it never wrapped, so the
    // oldest is at 0.
    entries_.resize(std::min(capacity_, 2 * entries_.size()));
}

// The storage keeps its grown size. head_ must return to 0, which Grow relies on.
void ReportRing::Clear() {
    head_ = 0;
    size_ = 0;
    wrapped_ = false;
}

// ------------------------------------------------------------ all devices

RateAnalysis::RateAnalysis(int64_t frequency, size_t ringCapacity, size_t ringFirst)
    : frequency_(frequency > 0 ? frequency : 1), ring_(ringCapacity, ringFirst) {
    // SlotOf adds no more than kMaxDevices entries, so the vector does not reallocate and move its
    // streams while a session runs.
    devices_.reserve(kMaxDevices);
}

// Forgets the session's reports and devices, so slots are handed out afresh and the next report
// sets the time origin. The bounce threshold stays.
void RateAnalysis::Reset() {
    devices_.clear();
    lost_ = readerLost_ = 0;
    all_.Clear();
    allApart_ = false;
    ring_.Clear();
    started_ = false;
    originTicks_ = 0;
    lastDevice_ = kAllDevices;
    lastTicks_ = 0;
    pendingClicks_.clear();
    pendingPresses_.clear();
}

void RateAnalysis::NoteOwnWindowClick(int64_t ticks) { MatchOwnClick(pendingPresses_, ticks, -1, pendingClicks_); }

// Pairs a click on the program's own window with the raw left press behind it, whichever is noted
// first. The one that finds no partner within kOwnClickMatchMs waits in `mine`; a partner found is
// removed, so each serves once.
void RateAnalysis::MatchOwnClick(std::vector<Pending>& others, int64_t ticks, int slot, std::vector<Pending>& mine) {
    // Bookkeeping only: a handful wait at a time, the oldest go first.
    constexpr size_t kMaxPending = 16;
    const int64_t reach = TicksOfMs(kOwnClickMatchMs);
    for (size_t i = 0; i < others.size(); ++i) {
        const int64_t gap = others[i].ticks > ticks ? others[i].ticks - ticks : ticks - others[i].ticks;
        if (gap > reach) continue;
        // Window clicks come with slot -1 and raw presses with their device, so one side of the
        // pair names the slot to credit.
        const int pressSlot = slot >= 0 ? slot : others[i].slot;
        ++devices_[static_cast<size_t>(pressSlot)].ownClicks;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
    if (mine.size() == kMaxPending) mine.erase(mine.begin());
    mine.push_back({ticks, slot});
}

// Zero, negative and NaN distances become 0. The value is kept in passInches_ as well, for devices
// that appear later.
void RateAnalysis::SetPassDistanceInches(double inches) {
    passInches_ = inches > 0 ? inches : 0;
    all_.diagnostics().SetPassDistanceInches(passInches_);
    for (Device& device : devices_) device.stream.diagnostics().SetPassDistanceInches(passInches_);
}

void RateAnalysis::ClearPasses() {
    all_.diagnostics().ClearPasses();
    for (Device& device : devices_) device.stream.diagnostics().ClearPasses();
}

DiagnosticFigures RateAnalysis::Diagnostics(int device) const { return StreamOf(device).Diagnostics(); }

void RateAnalysis::SetBounceThresholdMs(int ms) {
    bounceThresholdMs_ = std::clamp(ms, kMinBounceMs, kMaxBounceMs);
    all_.set_bounceThresholdMs(bounceThresholdMs_);
    for (Device& device : devices_) device.stream.set_bounceThresholdMs(bounceThresholdMs_);
}

// A slot is the device's index in order of first appearance. Once kMaxDevices are known, further
// handles share the last slot and their figures run together.
int RateAnalysis::SlotOf(uint64_t handle) {
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (devices_[i].handle == handle) return static_cast<int>(i);
    }
    if (devices_.size() < static_cast<size_t>(kMaxDevices)) {
        devices_.push_back(Device{handle, RateStream()});
        // The setters reach only streams that exist at the time, so a new one is given the current
        // settings here.
        devices_.back().stream.set_bounceThresholdMs(bounceThresholdMs_);
        devices_.back().stream.diagnostics().SetPassDistanceInches(passInches_);
        return static_cast<int>(devices_.size() - 1);
    }
    return kMaxDevices - 1;
}

double RateAnalysis::MsOf(int64_t ticks) const {
    // The difference is taken in integers first, because a large counter value would lose its low
    // digits as a double. At 10,000,000 ticks a second, 10,000 ticks are 1 ms.
    return static_cast<double>(ticks - originTicks_) * 1000.0 / static_cast<double>(frequency_);
}

// Converts a duration, not a time of the session: the origin is not added.
int64_t RateAnalysis::TicksOfMs(double ms) const {
    return static_cast<int64_t>(std::llround(ms * static_cast<double>(frequency_) / 1000.0));
}

void RateAnalysis::Add(const RawReport& report) {
    if (!started_) {
        started_ = true;
        originTicks_ = report.ticks;
    }
    if (report.lostBefore > 0) {
        // Of no known device: every stream's next interval spans them.
        lost_ += report.lostBefore;
        // Until the streams part, the first device's stream stands for all, and its mark is copied
        // along with it. Marking comes before the report is added, so that the report's own read
        // carries it.
        if (allApart_) all_.MarkLoss();
        for (Device& device : devices_) device.stream.MarkLoss();
    }
    const int slot = SlotOf(report.device);
    const double ms = MsOf(report.ticks);
    if (!allApart_ && devices_.size() > 1) {
        // A second device: All devices is no longer the first one's stream.
        all_ = devices_.front().stream;
        allApart_ = true;
    }
    devices_[static_cast<size_t>(slot)].stream.Add(report, ms);
    if (allApart_) all_.Add(report, ms);
    ring_.Push(report, static_cast<uint8_t>(slot));
    if (report.buttonFlags & kRiLeftDown) MatchOwnClick(pendingClicks_, report.ticks, slot, pendingPresses_);
    lastDevice_ = slot;
    lastTicks_ = report.ticks;
}

const RateStream& RateAnalysis::StreamOf(int device) const {
    // A number outside the known slots means all devices.
    if (device >= 0 && device < deviceCount()) return devices_[static_cast<size_t>(device)].stream;
    // One device so far: it is all of them.
    return allApart_ || devices_.empty() ? all_ : devices_.front().stream;
}

const IntervalHistogram& RateAnalysis::Histogram(int device) const { return StreamOf(device).histogram(); }

// Adds the session-wide counts, the same for whichever device is asked, and the live rate up to
// `nowTicks`.
RateFigures RateAnalysis::Figures(int device, int64_t nowTicks) const {
    RateFigures f = StreamOf(device).Figures();
    f.lost = lost();
    f.rowsSkipped = rowsSkipped_;
    f.firstSkippedLine = firstSkippedLine_;
    f.clockSteps = clockSteps_;
    const bool all = device < 0 || device >= deviceCount();
    uint64_t live = 0;
    for (size_t i = ring_.size(); i-- > 0;) {
        const ReportRing::Entry& e = ring_.at(i);
        // frequency_ ticks are one second, so the number of reports in the second up to nowTicks
        // is the rate in Hz. The ring is in time order and read from the newest back, so the first
        // entry that is too old ends the search.
        if (e.ticks <= nowTicks - frequency_) break;
        if (e.ticks <= nowTicks && (all || e.slot == device)) ++live;
    }
    f.liveHz = static_cast<double>(live);
    return f;
}

// Replays the ring's reports with their original stamps, not the spread times, so reports read
// together come with an interval of 0. The interval runs from the previous report visited, of the
// same device when one is chosen, and is -1 for the first.
void RateAnalysis::ForEachReport(int device, int64_t fromTicks,
                                 const std::function<void(const RawReport&, double)>& visit) const {
    const bool all = device < 0 || device >= deviceCount();
    // The ring is in time order: find the first report at or after fromTicks.
    size_t low = 0, high = ring_.size();
    // For ticks 10, 20, 20 and 30 and a start of 20 this ends at index 1, the first of the equal
    // ones. If all are older, low ends at the size and nothing is visited.
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (ring_.at(mid).ticks < fromTicks) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    bool havePrevious = false;
    int64_t previous = 0;
    for (size_t i = low; i < ring_.size(); ++i) {
        const ReportRing::Entry& e = ring_.at(i);
        if (!all && e.slot != device) continue;
        RawReport r;
        r.ticks = e.ticks;
        r.device = devices_[e.slot].handle;
        r.x = e.x;
        r.y = e.y;
        r.buttonFlags = e.buttonFlags;
        r.buttonData = e.buttonData;
        r.absolute = e.absolute;
        const double interval =
            havePrevious ? static_cast<double>(r.ticks - previous) * 1000.0 / static_cast<double>(frequency_) : -1.0;
        visit(r, interval);
        havePrevious = true;
        previous = r.ticks;
    }
}

std::vector<RawReport> RateAnalysis::RecentReports(int device) const {
    std::vector<RawReport> reports;
    if (ring_.size() == 0) return reports;
    // The window reaches back from the newest report of any device, not from the present, so a
    // device that has been still for longer yields an empty list.
    const int64_t from = ring_.at(ring_.size() - 1).ticks - TicksOfMs(kRingSeconds * 1000.0);
    ForEachReport(device, from, [&](const RawReport& r, double) { reports.push_back(r); });
    return reports;
}

// ------------------------------------------------------------ threshold box

bool BounceThresholdEntry::Complete(const std::string& text) {
    // Digits only (the box takes no others), at most three.
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // With one to three digits the conversion cannot throw or overflow. The value already in force
    // gives false as well, so true means that the threshold has changed.
    const int ms = std::stoi(text);
    if (ms < kMinBounceMs || ms > kMaxBounceMs || ms == ms_) return false;
    ms_ = ms;
    return true;
}

}  // namespace mouse_tester

