#include "rate_log.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "decimal_text.h"

namespace mouse_tester {

namespace {

constexpr char kEol[] = "\r\n";
// Bounds the ticks as well: 1e10 ms at 10,000 ticks a ms is 1e14, far inside int64_t.
constexpr double kMaxLogMs = 1e10;  // about 116 days

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 255 characters is cut, and a formatting error gives an empty string: vsnprintf
// returns the length it wanted or a negative number, so the count is clamped before use.
std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

using unit_verdict::CountedReason;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The fields are views into `line` and hold only as long as its characters do. Empty fields count:
// "1,,2" gives three, and an empty line gives one empty field.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        fields.push_back(Trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
}

// The casts matter: tolower is undefined for a negative char, which bytes above 0x7F can be.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A whole field as a decimal integer in [low, high], an optional sign first.
bool ParseInteger(std::string_view field, int64_t low, int64_t high, int64_t& value) {
    // from_chars accepts a minus but no plus, so one plus is dropped here. "+5" reads as 5, while
    // "+-5" keeps its plus and fails.
    if (field.size() > 1 && field.front() == '+' && field[1] != '-') field.remove_prefix(1);
    // Twenty characters hold the longest int64_t, "-9223372036854775808".
    if (field.empty() || field.size() > 20) return false;
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), parsed);
    // Parsing must reach the end of the field; otherwise "12ab" would pass as 12.
    if (error != std::errc() || end != field.data() + field.size()) return false;
    if (parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// A whole field as a plain decimal number of ms with an optional dot, in
// ticks of kLogFrequency (0.1 us): up to four decimals, as Save writes them,
// exactly; more are rounded.
bool ParseMsTicks(std::string_view field, int64_t& ticks) {
    constexpr int kTickDecimals = 4;  // kLogFrequency / 1000 = 10^4 ticks a ms
    static_assert(kLogFrequency / 1000 == 10'000);
    DecimalText ms;
    if (field.size() > 32 || !ParseDecimal(field, ms)) return false;
    // Checked before scaling, so that the tick count cannot overflow. As an example of the
    // scaling, "12.3456" ms becomes 123456 ticks.
    if (ms.value() > kMaxLogMs) return false;
    ticks = ms.Scaled(kTickDecimals);
    return true;
}

}  // namespace

std::string FormatSummary(std::string_view device, const RateFigures& f, bool wheelKnown,
                          const unit_verdict::Verdict* verdict, const DiagnosticFigures* diagnostics,
                          std::string_view rangeLine) {
    std::string s = "Trackmere report-rate summary";
    s += kEol;
    s += "Device: " + std::string(device) + kEol;
    s += "Reports: " + std::to_string(f.reports) + kEol;
    // No rate is named that the intervals do not show, and no 0 Hz is given
    // for reports that arrived.
    if (f.polling.fit == PollingFit::NoIntervals) {
        s += "Rate: none (" + PollingText(f.polling) + ")" + kEol;
    } else {
        // New data at half the polls: the data rate beside the poll's.
        const int dataHz = diagnostics != nullptr ? diagnostics->loss.dataHz : 0;
        s += Format("Rate: %.0f Hz (", f.sessionHz) + PollingText(f.polling) +
             (dataHz > 0 ? ", data " + std::to_string(dataHz) + " Hz" : std::string()) + ")" + kEol;
    }
    s += Format("Interval ms: mean %.3f, median %.3f, min %.3f, max %.3f, sd %.3f, p1 %.3f, p99 %.3f", f.meanMs,
                f.medianMs, f.minMs, f.maxMs, f.sdMs, f.p1Ms, f.p99Ms) +
         kEol;
    s += "Motion: x " + std::to_string(f.sumX) + ", y " + std::to_string(f.sumY) + kEol;
    s += "Buttons: ";
    for (int i = 0; i < kRateButtonCount; ++i) {
        const ButtonFigures& b = f.buttons[static_cast<size_t>(i)];
        if (i > 0) s += "; ";
        s += std::string(kRateButtonNames[i]) + " " + CountedReason(b.presses, "press", "presses") + ", " +
             CountedReason(b.bounces, "bounce", "bounces");
        if (b.bounces > 0) s += Format(" (shortest gap %.1f ms)", b.shortestGapMs);
    }
    s += kEol;
    s += "Wheel: " + std::to_string(f.wheelUp) + " up, " + std::to_string(f.wheelDown) + " down, " +
         CountedReason(f.reversals, "reversal", "reversals");
    if (!wheelKnown) s += " (the log holds no wheel amounts)";
    s += kEol;
    s += "Capture: " + CountedReason(f.lost, "report", "reports") + " lost, " +
         Format("%.2f %% read in batches", f.batchedPercent);
    if (f.estimated) s += " (interval figures estimated)";
    if (f.readOneAtATime) s += ", read one report at a time (the buffered blocks did not parse)";
    s += kEol;
    if (verdict != nullptr) s += verdict->Line() + kEol;
    // The sensor and switch diagnostics: six lines of their own.
    if (diagnostics != nullptr) s += FormatDiagnosticLines(*diagnostics);
    s += rangeLine;
    // How the holes were judged, and whether the polling rate showed.
    if (diagnostics != nullptr) s += FormatJudgingLines(*diagnostics);
    if (diagnostics != nullptr) s += FormatRowsSkippedLine(f);
    s += "Tilt wheel: " + std::to_string(f.tiltLeft) + " left, " + std::to_string(f.tiltRight) + " right";
    if (!wheelKnown) s += " (the log holds no tilt amounts)";
    s += kEol;
    return s;
}

std::string FormatRowsSkippedLine(const RateFigures& f) {
    std::string s = "Rows skipped: " + std::to_string(f.rowsSkipped);
    std::string why;
    if (f.rowsSkipped > 0) {
        why = CountedReason(f.rowsSkipped, "malformed row", "malformed rows") + " counted as lost, the first at line " +
              std::to_string(f.firstSkippedLine);
    }
    if (f.clockSteps > 0) {
        if (!why.empty()) why += "; ";
        why += "the clock stepped back " + CountedReason(f.clockSteps, "time", "times") + ", each a new stretch";
    }
    if (!why.empty()) s += " (" + why + ")";
    return s + kEol;
}

// Makes a readable name from a device path: one with "HID#", "VID_1234" and "PID_ABCD" gives "HID
// mouse (VID 1234, PID ABCD)". Unless both IDs are found, the path itself is shown in brackets, or
// just the kind when the path is empty.
std::string DeviceNameFromPath(std::string_view path) {
    std::string upper(path);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto hexAfter = [&](std::string_view key) -> std::string {
        const size_t at = upper.find(key);
        // Four characters must follow the key, so a path that ends in "VID_12" yields no ID.
        if (at == std::string::npos || at + key.size() + 4 > upper.size()) return {};
        const std::string hex = upper.substr(at + key.size(), 4);
        for (char c : hex) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        }
        return hex;
    };
    const std::string vid = hexAfter("VID_"), pid = hexAfter("PID_");
    const bool hid = upper.find("HID#") != std::string::npos || upper.find("HID\\") != std::string::npos;
    const std::string kind = hid ? "HID mouse" : "Mouse";
    if (!vid.empty() && !pid.empty()) return kind + " (VID " + vid + ", PID " + pid + ")";
    std::string shown;
    for (char c : path) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    // 77 bytes and the three dots make 80.
    if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
    return shown.empty() ? kind : kind + " (" + shown + ")";
}

std::string FormatCsvLog(std::string_view description, int cpi, const std::vector<RawReport>& reports,
                         int64_t frequency, size_t* leftOut) {
    std::string out;
    out.reserve(64 + reports.size() * 24);
    for (char c : description) {
        if (c != '\r' && c != '\n') out += c;
    }
    out += kEol;
    out += std::to_string(cpi) + kEol;
    out += "xCount,yCount,Time (ms),buttonflags,buttondata";
    out += kEol;
    if (frequency <= 0) frequency = 1;
    size_t absolute = 0;
    bool first = true;
    int64_t origin = 0;
    for (const RawReport& r : reports) {
        if (r.absolute) {
            ++absolute;
            continue;
        }
        if (first) origin = r.ticks, first = false;
        const double ms = static_cast<double>(r.ticks - origin) * 1000.0 / static_cast<double>(frequency);
        out += std::to_string(r.x) + "," + std::to_string(-int64_t{r.y}) + "," + Format("%.4f", ms) + "," +
               std::to_string(r.buttonFlags) + "," + std::to_string(r.buttonData);
        out += kEol;
    }
    if (leftOut != nullptr) *leftOut = absolute;
    return out;
}

// Skipped lines are reported even when no row was good, so a file of another kind gives "No
// reports in the file." followed by the count of malformed lines.
std::string DescribeLoad(const CsvLoadResult& r) {
    if (r.lines == 0) return "The file is empty.";
    std::string s = "Loaded " + CountedReason(r.rows, "report", "reports") + ".";
    if (r.rows == 0) s = "No reports in the file.";
    if (r.badLines > 0) {
        s += " Skipped " + CountedReason(r.badLines, "malformed line", "malformed lines") + ", the first at line " +
             std::to_string(r.firstBadLine) + ".";
    }
    return s;
}

CsvLogReader::CsvLogReader(std::function<void(const RawReport&)> row) : row_(std::move(row)) {}

// Pieces may break anywhere, even inside a number or between CR and LF. What follows the last
// newline waits in line_ for the next call.
void CsvLogReader::Feed(const char* data, size_t size) {
    while (size > 0) {
        const char* newline = static_cast<const char*>(std::memchr(data, '\n', size));
        const size_t span = newline != nullptr ? static_cast<size_t>(newline - data) : size;
        if (overlong_) {
            // the rest of this line is not kept
        } else if (line_.size() + span > kMaxLogLine) {
            // Bounds the memory a file without newlines can take. The flag outlasts this call:
            // later pieces are dropped until a newline comes, and EndLine then counts the whole
            // line as one bad line.
            overlong_ = true;
            line_.clear();
        } else if (newline != nullptr && line_.empty()) {
            EndLine(std::string_view(data, span));  // a whole line in this piece: no copy
            data += span + 1;
            size -= span + 1;
            continue;
        } else {
            line_.append(data, span);
        }
        if (newline == nullptr) return;
        // When the line was overlong, line_ is empty here; EndLine looks at the flag first and
        // does not take it for a blank line.
        EndLine(line_);
        data += span + 1;
        size -= span + 1;
    }
}

// The count goes up first, so Line and Bad see the current line's number, starting from 1. `line`
// may be a view of line_, which is therefore cleared only after Line is done with it.
void CsvLogReader::EndLine(std::string_view line) {
    ++result_.lines;
    if (overlong_) {
        Bad();
    } else {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Line(line);
    }
    line_.clear();
    overlong_ = false;
}

const CsvLoadResult& CsvLogReader::Finish() {
    // A newline is fed only when something is pending, so a file that ends in one does not gain a
    // line, and a second call changes nothing.
    if (overlong_ || !line_.empty()) Feed("\n", 1);
    return result_;
}

void CsvLogReader::Bad() {
    if (result_.badLines++ == 0) result_.firstBadLine = result_.lines;
    // Among the rows, a malformed line was a report: lost, so that no
    // interval spans it (a blank line is none; the lines before the first
    // row are the file's head).
    if (result_.rows > 0) {
        ++result_.rowsSkipped;
        ++skippedBefore_;
    }
}

void CsvLogReader::Line(std::string_view line) {
    const uint64_t number = result_.lines;
    // A UTF-8 byte order mark, as spreadsheets save it, before whatever line 1 is.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (number == 1 && line.substr(0, kBom.size()) == kBom) line.remove_prefix(kBom.size());
    if (Trim(line).empty()) return;  // blank lines carry nothing
    if (!result_.headerSeen && result_.rows == 0 && TryHeader(line)) return;
    if (number == 1) {
        // The description: kept as text, control bytes shown as '?'.
        for (char c : line.substr(0, 200)) result_.description += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
        return;
    }
    if (number == 2 && result_.rows == 0 && !result_.headerSeen) {
        int64_t cpi = 0;
        // A second line such as "3,-1,0.0000,0" is no integer and goes on to be tried as a row.
        if (ParseInteger(Trim(line), 1, 1'000'000, cpi)) {
            result_.cpi = static_cast<int>(cpi);
            return;
        }
    }
    if (!TryRow(line)) Bad();
}

bool CsvLogReader::TryHeader(std::string_view line) {
    SplitFields(line, fields_);
    const std::vector<std::string_view>& fields = fields_;
    int x = -1, y = -1, time = -1, flags = -1, data = -1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string_view f = fields[i];
        const int index = static_cast<int>(i);
        if (EqualsIgnoreCase(f, "xCount")) x = index;
        if (EqualsIgnoreCase(f, "yCount")) y = index;
        if (EqualsIgnoreCase(f, "Time (ms)")) time = index;
        if (EqualsIgnoreCase(f, "buttonflags")) flags = index;
        if (EqualsIgnoreCase(f, "buttondata")) data = index;
    }
    if (x < 0 || y < 0 || time < 0) return false;
    xColumn_ = x;
    yColumn_ = y;
    timeColumn_ = time;
    flagsColumn_ = flags;  // absent: every row's flags are 0
    dataColumn_ = data;    // absent (other tools' logs): every row's amount is 0
    result_.buttonDataSeen = data >= 0;
    minFields_ = maxFields_ = fields.size();
    result_.headerSeen = true;
    return true;
}

bool CsvLogReader::TryRow(std::string_view line) {
    SplitFields(line, fields_);
    const std::vector<std::string_view>& fields = fields_;
    // A row has the header's fields, no more and no fewer: a writer that puts
    // a decimal comma into the time makes rows one field longer, and reading
    // them by position would make fake button flags of the fraction.
    if (fields.size() < minFields_ || fields.size() > maxFields_) return false;
    // Before a header, four fields whose time has no decimal point may be
    // three with a decimal comma in the time ("5,2,12,3456"): not a row.
    if (!result_.headerSeen && fields.size() == 4 &&
        fields[static_cast<size_t>(timeColumn_)].find('.') == std::string_view::npos) {
        return false;
    }
    int64_t x = 0, y = 0, flags = 0, data = 0, ticks = 0;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (!ParseInteger(fields[static_cast<size_t>(xColumn_)], -kMax - 1, kMax, x)) return false;
    // yCount is minus lLastY: lLastY's range mirrored, its lowest value
    // written as 2147483648.
    if (!ParseInteger(fields[static_cast<size_t>(yColumn_)], -kMax, kMax + 1, y)) return false;
    if (!ParseMsTicks(fields[static_cast<size_t>(timeColumn_)], ticks)) return false;
    if (flagsColumn_ >= 0) {
        // Before a header, a row of three fields has no flags: they are 0.
        if (static_cast<size_t>(flagsColumn_) < fields.size() &&
            !ParseInteger(fields[static_cast<size_t>(flagsColumn_)], 0, 0xFFFF, flags)) {
            return false;
        }
    }
    if (dataColumn_ >= 0 && !ParseInteger(fields[static_cast<size_t>(dataColumn_)], INT16_MIN, INT16_MAX, data)) {
        return false;
    }
    ticks += offsetTicks_;
    if (result_.rows > 0 && ticks < lastTicks_) {
        // The clock restarted or stepped back (a logger restarted, rows
        // swapped): the rows from here are a new stretch, after a pause
        // longer than any interval, so that no interval spans the step.
        offsetTicks_ += lastTicks_ - ticks + kClockStepTicks;
        ticks = lastTicks_ + kClockStepTicks;
        ++result_.clockSteps;
    }
    lastTicks_ = ticks;
    RawReport r;
    r.ticks = ticks;
    r.lostBefore = skippedBefore_;
    skippedBefore_ = 0;
    r.device = kLogDevice;
    r.x = static_cast<int32_t>(x);
    r.y = static_cast<int32_t>(-y);  // 2147483648 wraps to INT32_MIN, as it was written
    r.buttonFlags = static_cast<uint16_t>(flags);
    r.buttonData = static_cast<int16_t>(data);
    ++result_.rows;
    if (row_) row_(r);
    return true;
}

LoadedLog LoadCsvLog(const LogSource& read, int bounceThresholdMs, LogLoadProgress& progress, size_t chunkBytes,
                     size_t ringCapacity, double passInches) {
    LoadedLog loaded;
    // Rows that share a time were read together: spread as live input is.
    auto analysis = std::make_unique<RateAnalysis>(kLogFrequency, ringCapacity, kLogRingFirst);
    analysis->SetBounceThresholdMs(bounceThresholdMs);
    analysis->SetPassDistanceInches(passInches);
    CsvLogReader reader([&](const RawReport& r) { analysis->Add(r); });
    std::vector<char> chunk(std::max<size_t>(chunkBytes, 1));
    for (;;) {
        if (progress.cancel.load(std::memory_order_relaxed)) {
            loaded.end = LogLoadEnd::Cancelled;
            loaded.result = reader.result();
            return loaded;
        }
        const int64_t got = read(chunk.data(), chunk.size());
        if (got <= 0) {
            loaded.readFailed = got < 0;
            break;
        }
        reader.Feed(chunk.data(), static_cast<size_t>(got));
        progress.bytes.fetch_add(static_cast<uint64_t>(got), std::memory_order_relaxed);
    }
    loaded.result = reader.Finish();
    loaded.end = loaded.result.isLog() ? LogLoadEnd::Loaded : LogLoadEnd::NotALog;
    // A malformed last line was a report lost too; the log ends there.
    analysis->NoteLogRows(loaded.result.rowsSkipped, loaded.result.rowsSkipped > 0 ? loaded.result.firstBadLine : 0,
                          loaded.result.clockSteps);
    if (loaded.end == LogLoadEnd::Loaded) loaded.analysis = std::move(analysis);
    return loaded;
}

}  // namespace mouse_tester
