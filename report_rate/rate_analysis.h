// Report-rate analysis of raw mouse reports: per device, the report rate with
// interval statistics and percentiles, the motion sums, button presses and
// bounces, wheel notches and reversals, and the last 60 s of reports for the
// plots and the CSV log. Portable; fed with timestamped reports (ticks of a
// counter of known frequency). Memory stays bounded however long it runs:
// statistics are streaming (running moments and a fixed log-scale histogram)
// and the reports themselves live in a ring of fixed capacity.
//
// Batched reads: the reader stamps every report of one read with one counter
// value, so reports of a stream that share a stamp were read together. Their
// intervals are estimated by spreading them evenly over the time since the
// stream's previous read, but over no more than n times the stream's typical
// read interval (the median of its last reads' mean intervals), so that a
// batch after a short idle pause keeps the pause as one long interval. The
// spread times are used for the interval figures and the button gaps; the
// ring keeps the stamps as they were read.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raw_report.h"
#include "rate_diagnostics.h"
#include "tilt_wheel.h"

namespace mouse_tester {

// A wheel reversal is a blip against a run: at most one notch the other way
// with notches of the run's way within this time before and after it. An up
// and then a down, however close, are two notches.
inline constexpr double kReversalWindowMs = 200.0;
inline constexpr int kMinBounceMs = 1, kMaxBounceMs = 200, kDefaultBounceMs = 30;
inline constexpr double kRingSeconds = 60.0;
inline constexpr size_t kDefaultRingCapacity = size_t{1} << 19;  // 65 s at 8 kHz
// A loaded log keeps this many rows, so that a cut takes them all: 96 MB,
// 8.7 minutes at 8 kHz. Its ring grows as rows come, up to it.
inline constexpr size_t kLogRingCapacity = size_t{1} << 22;
inline constexpr size_t kLogRingFirst = size_t{1} << 16;
inline constexpr int kMaxDevices = 16;  // the 16th slot takes every further device
// A click on one of our windows is the left press of whichever device
// reported one this close to it: the window stamps the click when it
// handles it, the reader the report when it reads it, each a few ms after
// the press.
inline constexpr double kOwnClickMatchMs = 250.0;
// Interval figures are estimates once this share of a stream's reports was
// read in batches.
inline constexpr double kEstimatedBatchedShare = 0.10;
// The typical read interval is the median of this many reads' mean intervals.
inline constexpr int kTypicalReads = 15;
// More reports than one read can hold with the same stamp (only a log can
// have them) are taken as several reads.
inline constexpr uint32_t kMaxBatch = 4096;

// Intervals in a fixed histogram of log-spaced bins from 1 us to 100 ms,
// 4000 bins a decade (each bin 0.058 % wide). Intervals below the first bin
// go into it.
class IntervalHistogram {
public:
    static constexpr int kBinsPerDecade = 4000;
    static constexpr double kLowestMs = 0.001;
    static constexpr int kBins = 5 * kBinsPerDecade;

    IntervalHistogram();
    void Add(double ms);
    void Clear();
    uint64_t count() const { return count_; }
    // Nearest-rank percentile (0 < p <= 100): the centre of the bin holding
    // the value of rank ceil(p / 100 * count); NaN when empty.
    double Percentile(double p) const;
    static int BinOf(double ms);
    static double BinLowMs(int bin);
    uint32_t bin(int i) const { return bins_[static_cast<size_t>(i)]; }

private:
    std::vector<uint32_t> bins_;
    uint64_t count_ = 0;
};

struct ButtonFigures {
    uint64_t presses = 0;
    uint64_t bounces = 0;
    double shortestGapMs = 0;  // of the bounces; 0 while there is none
};

// The numbers that the window shows and the summary prints.
struct RateFigures {
    uint64_t reports = 0;
    uint64_t intervals = 0;     // intervals in the statistics
    double liveHz = 0;          // reports in the last second
    double meanMs = 0, medianMs = 0, minMs = 0, maxMs = 0, sdMs = 0, p1Ms = 0, p99Ms = 0;
    double sessionHz = 0;       // 1000 / mean
    // The stream's nominal rate (RateDiagnostics::NominalHz): the nearest
    // one to 1000 / the median interval in fast motion, or of all intervals
    // while fast motion has not shown the polling rate (`rateReached` false).
    int nominalHz = 0;
    bool rateReached = false;
    // What the figures may say of the polling rate: the nominal rate is named
    // only where fast motion showed it (RateDiagnostics::Polling).
    PollingStatus polling;
    int64_t sumX = 0, sumY = 0;
    uint64_t travelX = 0, travelY = 0;  // counts moved along each axis, whichever way
    std::array<ButtonFigures, kRateButtonCount> buttons{};
    uint64_t wheelUp = 0, wheelDown = 0, reversals = 0;
    uint64_t tiltLeft = 0, tiltRight = 0;  // steps of the tilt wheel each way
    uint64_t batched = 0;        // reports read two or more at a time (their intervals are spread)
    double batchedPercent = 0;   // of the reports
    bool estimated = false;      // batched share at least kEstimatedBatchedShare
    uint64_t lost = 0;           // reports the reader lost in the session, every device
    // The reader's buffered blocks did not parse: it reads each report on its
    // own (set by the window from its reader; the analysis never knows it).
    bool readOneAtATime = false;
    // A loaded log's rows that were skipped (malformed: each a report lost,
    // which no interval spans), the first one's line, and the times its
    // clock stepped back (each starts a new stretch; no row is dropped).
    uint64_t rowsSkipped = 0, firstSkippedLine = 0, clockSteps = 0;
};

// The analysis of one stream of reports (one device, or all together).
class RateStream {
public:
    void Add(const RawReport& report, double ms);  // `ms` = the report's time in ms
    // Reports were lost before the next one: the intervals of the read that
    // takes it are left out.
    void MarkLoss() { lossPending_ = true; }
    void Clear();
    // Everything but the live rate and the lost count, which the analysis
    // knows; the read still open is counted as if it were complete.
    RateFigures Figures() const;
    // The histogram of the completed reads.
    const IntervalHistogram& histogram() const { return histogram_; }
    uint64_t reports() const { return reports_; }
    // Bounces are counted from the kept gaps: a new threshold recounts.
    void set_bounceThresholdMs(int ms) { bounceThresholdMs_ = ms; }
    // The sensor and switch diagnostics, fed with the spread times of each
    // completed read and marked where the capture estimated them or lost
    // reports before them; a log's rows the same way (rows that share a time
    // were read together). The open read counts as complete in the figures.
    DiagnosticFigures Diagnostics() const;
    RateDiagnostics& diagnostics() { return diagnostics_; }

private:
    void CloseRead();
    double TypicalReadMs() const;  // 0 while not known
    void AddInterval(double ms);
    void Buttons(uint16_t flags, double ms);
    void Button(int index, bool down, double ms);
    void Wheel(int amount, double ms);

    uint64_t reports_ = 0;
    bool started_ = false;  // a read has been completed
    double lastMs_ = 0;     // the last completed report's (spread) time
    double motionStartMs_ = 0;
    // The open read: reports of one stamp, completed when another stamp comes.
    struct PendingButtons {
        uint32_t index;  // in the read
        uint16_t flags;
    };
    bool readOpen_ = false;
    double readMs_ = 0;
    uint32_t readCount_ = 0;
    bool readAfterLoss_ = false;
    bool lossPending_ = false;
    std::vector<PendingButtons> readButtons_;
    std::vector<RawReport> readReports_;  // the open read's, for the diagnostics
    RateDiagnostics diagnostics_;
    std::array<double, kTypicalReads> readMeans_{};  // ring of the last reads' mean intervals
    size_t readMeanCount_ = 0;
    uint64_t batched_ = 0;
    // Welford's running mean and squared deviations of the intervals.
    uint64_t n_ = 0;
    double mean_ = 0, m2_ = 0, min_ = 0, max_ = 0;
    IntervalHistogram histogram_;
    int64_t sumX_ = 0, sumY_ = 0;
    uint64_t travelX_ = 0, travelY_ = 0;
    // Release-to-press gaps from 0 to 199.999 ms by whole milliseconds: a gap
    // is below a threshold of T ms exactly when its bucket is below T.
    static constexpr int kGapBuckets = kMaxBounceMs;
    struct ButtonState {
        bool down = false;
        bool released = false;  // a release has been seen
        double releaseMs = 0;
        uint64_t presses = 0;
        double shortestGapMs = -1;  // shortest gap below 200 ms
        std::array<uint32_t, kGapBuckets> gapBuckets{};
    };
    std::array<ButtonState, kRateButtonCount> buttons_{};
    int bounceThresholdMs_ = kDefaultBounceMs;
    int64_t wheelRemainder_ = 0;
    // The last run of wheel movements one way, and the run before it.
    int wheelDirection_ = 0;  // sign of the run's movements
    int64_t wheelRunAmount_ = 0;
    double wheelRunFirstMs_ = 0, wheelLastMs_ = 0;
    int wheelBeforeDirection_ = 0;
    double wheelBeforeLastMs_ = 0;
    uint64_t wheelUp_ = 0, wheelDown_ = 0, reversals_ = 0;
    TiltCount tilt_;
};

// The last reports in order, at most `capacity` of them, 24 bytes each (the
// device as its slot in the analysis). It takes room for `first` at once
// (all of them unless said) and grows to `capacity` as reports come.
class ReportRing {
public:
    struct Entry {
        int64_t ticks;
        int32_t x, y;
        uint16_t buttonFlags;
        int16_t buttonData;
        uint8_t slot;
        bool absolute;
    };

    explicit ReportRing(size_t capacity, size_t first = SIZE_MAX);
    void Push(const RawReport& report, uint8_t slot);
    void Clear();
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    // Reports went over the oldest: the first reports are no longer kept.
    bool wrapped() const { return wrapped_; }
    // i = 0 is the oldest kept report.
    const Entry& at(size_t i) const { return entries_[(head_ + i) % entries_.size()]; }

private:
    [[gnu::noinline, gnu::cold]] void Grow();
    static_assert(sizeof(Entry) == 24);
    std::vector<Entry> entries_;
    size_t capacity_;
    size_t head_ = 0;  // oldest
    size_t size_ = 0;
    bool wrapped_ = false;
};

// All devices of a session: each device apart, and all of them together.
class RateAnalysis {
public:
    static constexpr int kAllDevices = -1;

    // `ringFirst`: the ring's room taken at once (all of it unless said).
    explicit RateAnalysis(int64_t frequency, size_t ringCapacity = kDefaultRingCapacity, size_t ringFirst = SIZE_MAX);

    void Add(const RawReport& report);
    // The reader's own count of reports lost since the session began: a
    // loss that no report followed yet (the session's very end) is counted
    // too. The figures show the larger of it and the reports' count.
    void NoteReaderLost(uint64_t total) { readerLost_ = std::max(readerLost_, total); }
    // A left click on one of the program's own windows at `ticks` (the
    // reports' counter): the bench's operation, which tests no unit
    // (unit_under_test.h). It is the left press of whichever device reported
    // one within kOwnClickMatchMs of it, before or after.
    void NoteOwnWindowClick(int64_t ticks);
    // Left presses of `device` (a slot) that were clicks on our own windows.
    uint64_t deviceOwnWindowClicks(int index) const { return devices_[static_cast<size_t>(index)].ownClicks; }
    // A loaded log's skipped rows and clock steps, for its figures.
    void NoteLogRows(uint64_t skipped, uint64_t firstSkippedLine, uint64_t clockSteps) {
        rowsSkipped_ = skipped;
        firstSkippedLine_ = firstSkippedLine;
        clockSteps_ = clockSteps;
    }
    // Forgets every report, device and lost report; keeps the frequency and
    // threshold.
    void Reset();
    // 1 to 200 ms; other values are clamped into that range. Recounts the
    // bounces of every report so far.
    void SetBounceThresholdMs(int ms);
    uint64_t lost() const { return std::max(lost_, readerLost_); }
    int bounceThresholdMs() const { return bounceThresholdMs_; }

    int64_t frequency() const { return frequency_; }
    int deviceCount() const { return static_cast<int>(devices_.size()); }
    uint64_t deviceHandle(int index) const { return devices_[static_cast<size_t>(index)].handle; }
    uint64_t deviceReports(int index) const { return devices_[static_cast<size_t>(index)].stream.reports(); }
    // The device that reported last; kAllDevices before any report.
    int lastDevice() const { return lastDevice_; }
    bool empty() const { return !started_; }
    // The ring holds the session's reports from this tick on (its first
    // report's unless more came than it keeps).
    int64_t keptFromTicks() const { return ring_.size() > 0 ? ring_.at(0).ticks : 0; }
    bool keepsAll() const { return !ring_.wrapped(); }
    int64_t lastTicks() const { return lastTicks_; }

    // Figures of a device (index) or of all together (kAllDevices); the live
    // rate counts the reports in the second before `nowTicks`.
    RateFigures Figures(int device, int64_t nowTicks) const;
    const IntervalHistogram& Histogram(int device) const;
    // The diagnostics of a device (index) or of all together (kAllDevices).
    DiagnosticFigures Diagnostics(int device) const;
    // The distance of a resolution pass, for every stream now and later; 0:
    // none. A different distance starts new passes.
    void SetPassDistanceInches(double inches);
    double passDistanceInches() const { return passInches_; }
    void ClearPasses();

    // Each kept report of `device` (or all) from `fromTicks` on, oldest first,
    // with its interval from the previous kept report of the same selection
    // (negative for the first).
    void ForEachReport(int device, int64_t fromTicks,
                       const std::function<void(const RawReport&, double intervalMs)>& visit) const;
    // The ring's reports of `device` (or all) that are at most 60 s older
    // than the newest one.
    std::vector<RawReport> RecentReports(int device) const;
    double MsOf(int64_t ticks) const;

private:
    struct Device {
        uint64_t handle;
        RateStream stream;
        uint64_t ownClicks = 0;
    };
    // Clicks on our windows and left presses, each waiting for the other.
    struct Pending {
        int64_t ticks;
        int slot;
    };
    void MatchOwnClick(std::vector<Pending>& others, int64_t ticks, int slot, std::vector<Pending>& mine);
    std::vector<Pending> pendingClicks_, pendingPresses_;
    int SlotOf(uint64_t handle);
    const RateStream& StreamOf(int device) const;
    int64_t TicksOfMs(double ms) const;

    int64_t frequency_;
    int bounceThresholdMs_ = kDefaultBounceMs;
    std::vector<Device> devices_;
    // All devices together: the first device's stream itself until a second
    // device reports, then a stream of its own (from a copy of the first's).
    RateStream all_;
    bool allApart_ = false;
    ReportRing ring_;
    bool started_ = false;
    int64_t originTicks_ = 0;  // the session's first report: time 0
    int lastDevice_ = kAllDevices;
    int64_t lastTicks_ = 0;
    uint64_t lost_ = 0, readerLost_ = 0;
    uint64_t rowsSkipped_ = 0, firstSkippedLine_ = 0, clockSteps_ = 0;
    double passInches_ = 0;
};

// The bounce threshold's box: what is typed applies only once it is complete
// (Enter, leaving the box, the spin control), never at each keystroke, so
// that typing "100" does not count with 1 and then 10 ms first.
class BounceThresholdEntry {
public:
    explicit BounceThresholdEntry(int ms = kDefaultBounceMs) : ms_(ms) {}
    // The box's completed text. True when it is a whole number of 1 to 200
    // that differs from the threshold in force, which it then becomes; any
    // other text leaves the threshold as it was.
    bool Complete(const std::string& text);
    int ms() const { return ms_; }
    // What the box shows after completion: the threshold in force.
    std::string text() const { return std::to_string(ms_); }

private:
    int ms_;
};

}  // namespace mouse_tester
