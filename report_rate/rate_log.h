// The report-rate summary text, readable device names, and the CSV log of
// reports that other mouse-testing tools read and write:
//
//   <description: the device's name>
//   <CPI>
//   xCount,yCount,Time (ms),buttonflags
//   <lLastX>,<-lLastY>,<ms since the first report>,<usButtonFlags>
//   ...
//
// Portable. The reader takes any bytes: a malformed line is skipped and
// counted, never trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rate_analysis.h"

namespace mouse_tester {

inline constexpr int kDefaultCpi = 400;
// Reports loaded from a log are stamped with a 10 MHz counter (0.1 us), the
// resolution of the time column that Save writes.
inline constexpr int64_t kLogFrequency = 10'000'000;
inline constexpr uint64_t kLogDevice = 1;
inline constexpr size_t kMaxLogLine = 1024;  // longer lines are malformed

// The summary, lines ending with CR LF. `wheelKnown` false: the wheel amounts
// were not recorded (a loaded log), which the wheel line says. The capture
// line (lost reports, share read in batches) comes after the first eight.
std::string FormatSummary(std::string_view device, const RateFigures& f, bool wheelKnown = true);

// "HID mouse (VID 046D, PID C08B)" from a device path such as
// \\?\HID#VID_046D&PID_C08B&MI_00#...; other paths give "Mouse (<path>)".
std::string DeviceNameFromPath(std::string_view path);

// The whole log of `reports` (in time order), lines ending with CR LF.
std::string FormatCsvLog(std::string_view description, int cpi, const std::vector<RawReport>& reports,
                         int64_t frequency);

struct CsvLoadResult {
    std::string description;
    int cpi = kDefaultCpi;
    bool headerSeen = false;
    uint64_t rows = 0;
    uint64_t badLines = 0;
    uint64_t firstBadLine = 0;  // 1-based; 0 when none
    uint64_t lines = 0;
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
    void Line(std::string_view line);
    bool TryHeader(std::string_view line);
    bool TryRow(std::string_view line);
    void Bad();

    std::function<void(const RawReport&)> row_;
    CsvLoadResult result_;
    std::string line_;
    bool overlong_ = false;
    int xColumn_ = 0, yColumn_ = 1, timeColumn_ = 2, flagsColumn_ = 3;
    int64_t lastTicks_ = 0;
};

}  // namespace mouse_tester
