// The station figures: a ledger read back, and for each tool, day and
// station the units tested, the first-pass yield, the yield after retests
// and a Pareto of the reason codes. Both tools read any ledger, their own
// rows and the other tool's. Portable.
//
// Reading (RFC 4180, as ledger.* writes it, and as others may have edited it):
// - fields in double quotes may hold commas, doubled quotes, CR and LF; lines
//   end in CR LF or LF; a UTF-8 byte order mark before the first line is skipped;
// - a text cell's leading "'" that made a formula text is taken off again;
// - header lines (Time,Tool,...) are skipped wherever they are (a ledger
//   pasted from two files holds two);
// - a row has the first eight columns, then its tool's counts, then Device,
//   Reason codes and Station. Rows written before those three end with their
//   counts: their codes are found from the Reasons' words (CodeOfReasonText)
//   and their station is "" (shown "(none)"). Which it is follows from the
//   tool's count of count columns today (kLedgerCountColumns): a row with
//   room for the three after them has them;
// - a row whose time is not "YYYY-MM-DD hh:mm:ss", whose verdict is neither
//   PASS nor FAIL, or which has fewer than eight fields is skipped and counted.
//
// The figures:
// - a unit is a tool's unit ID; a row without an ID is a unit of its own;
// - a unit's first test is its earliest row (by Time; of equal times, the
//   first in the file), its last test its latest;
// - a unit counts in the day and station of its first test: units tested,
//   first-pass yield (first test PASS, over units tested) and yield after
//   retests (last test PASS, wherever and whenever it was, over units tested);
// - the Pareto counts the failed tests (rows) of the day and station by
//   their own time and station: each code once a row, highest first (equal
//   counts by code), each with its share of all counts and the cumulative share;
// - a yield over fewer than kFewUnits units is marked "(few units)".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace unit_verdict {

// The count columns each tool writes between Reasons and Device.
struct LedgerToolColumns {
    std::string_view tool;
    std::size_t counts;
};
inline constexpr LedgerToolColumns kLedgerCountColumns[] = {{"Taplore", 10}, {"Trackmere", 11}};

// A yield over fewer units than this could mislead: it is marked.
inline constexpr uint64_t kFewUnits = 20;

// One row of a ledger, as the figures need it.
struct LedgerEntry {
    std::string time;  // "2026-12-16 10:42:17"
    std::string tool, unit, station;
    bool passed = false;
    std::vector<std::string> codes;  // one a reason, in order
};

struct LedgerRead {
    std::vector<LedgerEntry> rows;  // in the file's order
    uint64_t headers = 0;
    uint64_t skipped = 0;
    uint64_t firstSkippedLine = 0;  // the line a skipped row starts on (1-based); 0 when none
};

// Every row of a ledger's bytes.
LedgerRead ReadLedger(std::string_view bytes);

struct ParetoBar {
    std::string code;
    uint64_t count = 0;
    double percent = 0;     // of all counts
    double cumulative = 0;  // this bar's and the higher ones'
};

struct StationGroup {
    std::string tool;
    std::string day;      // "" for all days
    std::string station;  // the station's name; "" for a station not named
    bool allDays = false, allStations = false;
    uint64_t units = 0, firstPass = 0, finalPass = 0;
    uint64_t tests = 0, failedTests = 0;
    std::vector<ParetoBar> pareto;
};

// Tool by tool (by name): the tool's whole ledger, then each day, each
// station, and each day at each station (days and stations in order).
std::vector<StationGroup> ComputeStationFigures(const LedgerRead& ledger);

// The figures as text, one "Name: value" line each, CR LF (the format is
// in the README's "Station figures").
std::string FormatStationFigures(const LedgerRead& ledger, const std::vector<StationGroup>& groups);
// A group's Units tested, First-pass yield, Yield after retests and Tests
// lines, as the text has them.
std::string StationGroupLines(const StationGroup& g);
// "all", "day", "station" or "day and station".
std::string GroupKind(const StationGroup& g);
// "90 of 100 (90.00 %)", "none (no units)", "3 of 4 (75.00 %) (few units)".
std::string YieldText(uint64_t passed, uint64_t units);

}  // namespace unit_verdict
