// The unit ledger: one CSV row per unit tested, appended to a file that
// several stations may share on a network folder. This file holds the row's
// text and the append policy; a host (ledger_file_win.* on Windows) does the
// file's calls. Portable.
//
// The file: UTF-8, RFC 4180 CSV, lines ending in CR LF. A header line first,
// written only by the station that finds the file empty; then one row per unit:
//   Time,Tool,Tool version,Unit,Layout or device,Profile or buttons,Verdict,Reasons,<counts>,
//   Device,Reason codes,Station
// where <counts> are the tool's main counts, one named column each. Device,
// Reason codes and Station came later: rows written before them end with
// the counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "verdict.h"

namespace unit_verdict {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "2026-12-16 10:42:17".
std::string FormatLocalTime(const LocalTime& time);

// The columns every tool writes, before its own counts.
inline constexpr const char* kLedgerColumns[] = {
    "Time", "Tool", "Tool version", "Unit", "Layout or device", "Profile or buttons", "Verdict", "Reasons",
};

// The columns every tool writes after its counts.
inline constexpr const char* kLedgerLastColumns[] = {"Device", "Reason codes", "Station"};

struct LedgerCount {
    std::string name;   // the column's header
    std::string value;  // e.g. "104"
};

// One unit as it ends.
struct UnitRecord {
    LocalTime time;
    std::string tool;         // "Taplore", "Trackmere"
    std::string toolVersion;  // "1.4.0.0"
    std::string unit;         // CleanUnitId's result; "" without an ID
    std::string layoutOrDevice;
    std::string profileOrButtons;
    Verdict verdict;
    std::vector<LedgerCount> counts;
    std::string device;   // the device the verdict judged; "" when the tool names none
    std::string station;  // the computer that tested it (the ledger's worker fills it in)
    // A unit in which nothing was tested writes no row.
    bool anythingTested = false;
};

// One CSV field: as it is, or in double quotes (inner quotes doubled) when it
// holds a comma, a quote, a CR or an LF.
std::string CsvField(std::string_view text);

// A text cell as a spreadsheet shows it: one that begins with '=', '+', '-',
// '@', a tab or a carriage return would be taken for a formula, and gets a
// leading "'", which makes it text. The counts are numbers and stay as they are.
std::string SpreadsheetText(std::string_view text);

// The header line and the row line of a record, each ending in CR LF; the
// row's text cells go through SpreadsheetText.
std::string LedgerHeader(const UnitRecord& record);
std::string LedgerRow(const UnitRecord& record);

// ---------------------------------------------------------------------------
// Appending.

// The outcome of one file call: done; busy, another station or program holds
// the file or its lock now (worth a retry); failed for good.
enum class LedgerIo { kDone, kBusy, kFailed };

// The file calls of one append, in this order: Open, Lock, IsEmpty, Write,
// Close. Close follows every Open that returned kDone.
class LedgerHost {
public:
    virtual ~LedgerHost() = default;
    // Opens the file for appending, creating it if needed; other stations may
    // read and append at the same time.
    virtual LedgerIo Open() = 0;
    // Locks the whole file against other stations' writes until Close, so
    // that finding it empty and writing the header are one step.
    virtual LedgerIo Lock() = 0;
    // Whether the file holds no byte yet.
    virtual LedgerIo IsEmpty(bool& empty) = 0;
    // Writes all of `bytes` at the end of the file in one call.
    virtual LedgerIo Write(std::string_view bytes) = 0;
    virtual void Close() = 0;
    // A monotonic clock in ms and a pause, for the bounded retries.
    virtual int64_t NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
    // The system's error code of the last call that was not done.
    virtual uint32_t LastError() const = 0;
};

struct LedgerRetry {
    int totalMs = 2000;  // retries stop once this much time has passed
    int stepMs = 50;     // pause between two attempts
};

enum class AppendStatus {
    kWritten,  // the rows are in the file
    kSkipped,  // nothing was tested: no row
    kBusy,     // still held by others when the retries ran out
    kFailed,   // the file could not be opened or written
};

struct AppendResult {
    AppendStatus status = AppendStatus::kSkipped;
    int attempts = 0;
    uint32_t error = 0;        // the system's error code when not written
    bool wroteHeader = false;
    int rowsWritten = 0;
};

// Appends the rows of ended units to one ledger. A row that could not be
// written stays pending and goes into the file in the same write as the next
// unit's row, so a network folder that was away for a moment loses nothing;
// pendingRows() tells the window what is not written yet.
class LedgerWriter {
public:
    explicit LedgerWriter(LedgerRetry retry = {}) : retry_(retry) {}

    AppendResult Append(LedgerHost& host, const UnitRecord& record);
    // The record's row joins the pending ones, for the next write (Flush).
    void Add(const UnitRecord& record);
    // Tries again to write the pending rows (e.g. when the program closes).
    AppendResult Flush(LedgerHost& host);

    int pendingRows() const { return pendingRows_; }

private:
    AppendResult Write(LedgerHost& host);

    LedgerRetry retry_;
    std::string header_;
    std::string pending_;
    int pendingRows_ = 0;
};

// An English line for the window that names what went wrong, e.g.
// "Ledger not written: the file is in use by another program (error 32). 1 row waits for the next try."
std::string AppendFailureText(const AppendResult& result, int pendingRows);

}  // namespace unit_verdict
