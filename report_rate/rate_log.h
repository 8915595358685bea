// The report-rate summary text, readable device names, and the CSV log of
// reports that other mouse-testing tools read and write:
//
//   <description: the device's name>
//   <CPI>
//   xCount,yCount,Time (ms),buttonflags,buttondata
//   <lLastX>,<-lLastY>,<ms since the first report>,<usButtonFlags>,<usButtonData>
//   ...
//
// The last column, buttondata, is Trackmere's own: usButtonData as a signed
// number, the wheel's amount with the wheel's flag (0x400) and the tilt
// wheel's with its flag (0x800), 120 a notch or step, positive up and to
// the right; 0 in other rows. Other tools' logs lack it: read without it,
// a log's rows carry no amounts (the wheel and tilt figures are not known),
// exactly as before it was written.
//
// Portable. The reader takes any bytes: a malformed line is skipped and
// counted, never trusted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rate_analysis.h"
#include "verdict.h"

namespace mouse_tester {

inline constexpr int kDefaultCpi = 400;
// Reports loaded from a log are stamped with a 10 MHz counter (0.1 us), the
// resolution of the time column that Save writes.
inline constexpr int64_t kLogFrequency = 10'000'000;
inline constexpr uint64_t kLogDevice = 1;
inline constexpr size_t kMaxLogLine = 1024;  // longer lines are malformed
// A log's clock that steps back starts a new stretch this long after the
// row before: a second, a pause to every figure.
inline constexpr int64_t kClockStepTicks = kLogFrequency;

// The summary, lines ending with CR LF. `wheelKnown` false: the wheel amounts
// were not recorded (a loaded log without the buttondata column), which the
// wheel line says, and the tilt line too. The tilt line is the last. The capture
// line (lost reports, share read in batches) comes after the first eight;
// the verdict's line, when given, after it; with `diagnostics`, their six
// lines follow (FormatDiagnosticLines), then `rangeLine` (a cut log's), then
// the lines of how the holes and the loss were judged (FormatJudgingLines),
// and last the rows skipped (FormatRowsSkippedLine). With `diagnostics`
// finding new data at half the polls, the Rate line names that data rate
// after the nominal one: "Rate: 7990 Hz (nominal 8000 Hz, data 4000 Hz)".
std::string FormatSummary(std::string_view device, const RateFigures& f, bool wheelKnown = true,
                          const unit_verdict::Verdict* verdict = nullptr,
                          const DiagnosticFigures* diagnostics = nullptr, std::string_view rangeLine = {});

// The line after all the others, CR LF ended: "Rows skipped: 0", or
// "Rows skipped: 2 (2 malformed rows counted as lost, the first at line 120;
// the clock stepped back 1 time, each a new stretch)". Live input skips none.
std::string FormatRowsSkippedLine(const RateFigures& f);

// "HID mouse (VID 046D, PID C08B)" from a device path such as
// \\?\HID#VID_046D&PID_C08B&MI_00#...; other paths give "Mouse (<path>)".
std::string DeviceNameFromPath(std::string_view path);

// The whole log of `reports` (in time order, one device), lines ending with
// CR LF. Absolute reports (positions, not motion) have no place in the
// format's count columns: they are left out, and counted in `leftOut`.
std::string FormatCsvLog(std::string_view description, int cpi, const std::vector<RawReport>& reports,
                         int64_t frequency, size_t* leftOut = nullptr);

struct CsvLoadResult {
    std::string description;
    int cpi = kDefaultCpi;
    bool headerSeen = false;
    bool buttonDataSeen = false;  // the header has the buttondata column: the rows carry their amounts
    uint64_t rows = 0;
    uint64_t badLines = 0;
    uint64_t firstBadLine = 0;  // 1-based; 0 when none
    uint64_t lines = 0;
    uint64_t rowsSkipped = 0;  // malformed lines after the first row: reports lost
    uint64_t clockSteps = 0;   // rows whose time stepped back: each starts a new stretch
    // Without a single row the file is no log, whatever else it holds.
    bool isLog() const { return rows > 0; }
};

// One sentence for the window: what was loaded and what was skipped.
std::string DescribeLoad(const CsvLoadResult& result);

// Reads a log in pieces of any size; each good row goes to `row` as a report
// of kLogDevice stamped at kLogFrequency (y back to lLastY's sign).
class CsvLogReader {
public:
    explicit CsvLogReader(std::function<void(const RawReport&)> row);
    void Feed(const char* data, size_t size);
    // Ends the last line; call once after the last Feed.
    const CsvLoadResult& Finish();
    const CsvLoadResult& result() const { return result_; }

private:
    void EndLine(std::string_view line);
    void Line(std::string_view line);
    bool TryHeader(std::string_view line);
    bool TryRow(std::string_view line);
    void Bad();

    std::function<void(const RawReport&)> row_;
    CsvLoadResult result_;
    std::string line_;
    bool overlong_ = false;
    int xColumn_ = 0, yColumn_ = 1, timeColumn_ = 2, flagsColumn_ = 3, dataColumn_ = -1;
    // Fields a row has: the header's count; before a header, 3 or 4.
    size_t minFields_ = 3, maxFields_ = 4;
    std::vector<std::string_view> fields_;  // of the current line, kept to spare allocations
    int64_t lastTicks_ = 0;
    int64_t offsetTicks_ = 0;   // added to every row since the clock last stepped back
    uint32_t skippedBefore_ = 0; // malformed rows since the last good one
};

// A whole log read in chunks, for a worker thread: the window shows
// `bytes` against the file's size and sets `cancel`, which is looked at
// between chunks.
struct LogLoadProgress {
    std::atomic<uint64_t> bytes{0};
    std::atomic<bool> cancel{false};
};

enum class LogLoadEnd { Loaded, NotALog, Cancelled };

struct LoadedLog {
    LogLoadEnd end = LogLoadEnd::NotALog;
    bool readFailed = false;  // reading stopped early; what came before is kept
    CsvLoadResult result;
    std::unique_ptr<RateAnalysis> analysis;  // of the rows, when Loaded
};

// `read` puts up to `size` bytes at `data` and answers how many: 0 at the
// end of the file, negative when reading fails. The analysis counts bounces
// below `bounceThresholdMs`, keeps `ringCapacity` reports for the plots and
// the cuts (a log's rows, all of them up to kLogRingCapacity), and
// takes its strokes as passes of `passInches` (0: none), so that the
// distance in force keeps the log's passes.
using LogSource = std::function<int64_t(char* data, size_t size)>;
LoadedLog LoadCsvLog(const LogSource& read, int bounceThresholdMs, LogLoadProgress& progress,
                     size_t chunkBytes = size_t{1} << 16, size_t ringCapacity = kLogRingCapacity,
                     double passInches = 0);

}  // namespace mouse_tester
