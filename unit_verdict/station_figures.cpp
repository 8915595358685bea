/*
 * Turns a ledger's bytes into rows, counts the rows into groups and writes the groups as text.
 * ReadLedger cuts the bytes into records and keeps the usable ones, ComputeStationFigures turns
 * those rows into sorted groups with their Pareto bars, and FormatStationFigures prints both
 * results. Nothing is kept between calls. Tests and codes count in the groups of their own row,
 * but a unit counts only in the groups of its first row, so units can be counted only after all
 * rows have been seen.
 */
#include "station_figures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <tuple>
#include <unordered_map>

#include "reason_code.h"

namespace unit_verdict {

namespace {

// The fields of one CSV record from `at`, which moves past its line end.
// False at the end of the bytes.
bool NextRecord(std::string_view bytes, std::size_t& at, uint64_t& line, std::vector<std::string>& fields) {
    fields.clear();
    if (at >= bytes.size()) return false;
    std::string field;
    bool quoted = false, inQuotes = false;
    while (at < bytes.size()) {
        const char c = bytes[at++];
        if (inQuotes) {
            if (c == '"') {
                if (at < bytes.size() && bytes[at] == '"') {
                    field += '"';
                    ++at;
                } else {
                    inQuotes = false;
                }
            } else {
                // A line feed inside quotes belongs to the field but still moves the line count,
                // so that later records report the line an editor shows.
                if (c == '\n') ++line;
                field += c;
            }
        } else if (c == '"' && field.empty() && !quoted) {
            quoted = inQuotes = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
            quoted = false;
        } else if (c == '\r' || c == '\n') {
            // CR LF is one line end: without this step the LF would come back as an empty record
            // and the line count would run one ahead.
            if (c == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
            ++line;
            break;
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here, also when the bytes stop without
    // a line end. An empty line therefore gives one empty field, which ReadLedger passes over.
    fields.push_back(std::move(field));
    return true;
}

// The text a cell held before SpreadsheetText made it safe.
std::string Unsafe(std::string text) {
    // Only an apostrophe before one of these characters goes: '=1 becomes =1, while 'tis keeps its
    // own.
    if (text.size() >= 2 && text[0] == '\'' && std::string_view("=+-@\t\r").find(text[1]) != std::string_view::npos) {
        text.erase(0, 1);
    }
    return text;
}

// A zero in the shape stands for any digit; other characters must match themselves. Times of this
// fixed width, year first, sort as text in time order, which ComputeStationFigures relies on.
bool IsTime(std::string_view t) {
    static constexpr std::string_view kShape = "0000-00-00 00:00:00";
    if (t.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (kShape[i] == '0' ? (t[i] < '0' || t[i] > '9') : t[i] != kShape[i]) return false;
    }
    return true;
}

std::size_t CountColumnsOf(std::string_view tool) {
    for (const LedgerToolColumns& t : kLedgerCountColumns) {
        if (t.tool == tool) return t.counts;
    }
    return SIZE_MAX;
}

void SplitCodes(std::string_view text, std::vector<std::string>& codes) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) codes.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
}

void CodesFromReasons(std::string_view reasons, std::vector<std::string>& codes) {
    std::size_t at = 0;
    while (at < reasons.size()) {
        const std::size_t end = std::min(reasons.find(", ", at), reasons.size());
        if (end > at) codes.emplace_back(CodeOfReasonText(reasons.substr(at, end - at)));
        at = end + 2;
    }
}

constexpr std::size_t kFirstColumns = 8;  // Time ... Reasons

std::string Percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Control characters of a cell would break the text's lines.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below
        // 0x20 without the cast.
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return line;
}

}  // namespace

std::string GroupKind(const StationGroup& g) {
    if (g.allDays) return g.allStations ? "all" : "station";
    return g.allStations ? "day" : "day and station";
}

LedgerRead ReadLedger(std::string_view bytes) {
    LedgerRead read;
    // With the mark left in, the first cell would not equal Time, and the header would count as a
    // skipped row.
    std::size_t at = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    uint64_t line = 1;
    std::vector<std::string> f;
    for (;;) {
        // Taken before the record is read, because a quoted field may run over several lines and
        // `line` then stands past them.
        const uint64_t startLine = line;
        if (!NextRecord(bytes, at, line, f)) break;
        if (f.size() == 1 && f[0].empty()) continue;  // an empty line
        if (f.size() >= 2 && f[0] == "Time" && f[1] == "Tool") {
            ++read.headers;
            continue;
        }
        const std::string verdict = f.size() >= kFirstColumns ? Unsafe(f[6]) : "";
        if (f.size() < kFirstColumns || !IsTime(f[0]) || (verdict != "PASS" && verdict != "FAIL")) {
            if (read.skipped++ == 0) read.firstSkippedLine = startLine;
            continue;
        }
        LedgerEntry entry;
        entry.time = std::move(f[0]);
        entry.tool = Unsafe(std::move(f[1]));
        entry.unit = Unsafe(std::move(f[3]));
        entry.passed = verdict == "PASS";
        const std::size_t counts = CountColumnsOf(entry.tool);
        // The test for an unknown tool comes first, since SIZE_MAX would make the sum wrap round.
        // With 10 counts a row needs 21 fields: Device is at index 18, Reason codes at 19 and
        // Station at 20.
        if (counts != SIZE_MAX && f.size() >= kFirstColumns + counts + 3) {
            SplitCodes(f[kFirstColumns + counts + 1], entry.codes);
            entry.station = Unsafe(std::move(f[kFirstColumns + counts + 2]));
        }
        // Also reached by a row that has the codes column but left it empty.
        if (entry.codes.empty()) CodesFromReasons(Unsafe(std::move(f[7])), entry.codes);
        // Gives a failed row at least one code, so that a failure with no reason found still has a
        // bar in the Pareto.
        if (!entry.passed && entry.codes.empty()) entry.codes.emplace_back(kOtherReasonCode);
        read.rows.push_back(std::move(entry));
    }
    return read;
}

std::vector<StationGroup> ComputeStationFigures(const LedgerRead& ledger) {
    // A group: tool, then whether all days, the day, whether all stations, the station.
    using Key = std::tuple<std::string, bool, std::string, bool, std::string>;
    // Holds positions, not pointers, because `groups` grows while rows are counted and may move
    // its elements. `codeCounts` runs parallel to it: the same position is the same group.
    std::map<Key, std::size_t> index;  // into `groups`
    std::vector<StationGroup> groups;
    std::vector<std::vector<std::pair<std::string, uint64_t>>> codeCounts;  // a group's codes: a few
    const auto groupOf = [&](Key key) {
        const auto [found, added] = index.try_emplace(std::move(key), groups.size());
        if (added) {
            StationGroup g;
            std::tie(g.tool, g.allDays, g.day, g.allStations, g.station) = found->first;
            groups.push_back(std::move(g));
            codeCounts.emplace_back();
        }
        return found->second;
    };
    // The four groups of each tool, day and station, found once for all its rows.
    std::unordered_map<std::string, std::array<std::size_t, 4>> cells;
    const auto cellOf = [&](const LedgerEntry& row) -> const std::array<std::size_t, 4>& {
        // Ten characters for any time that passed IsTime, so day and station need no separator in
        // the id: Taplore on 2026-12-16 at A gives 7:Taplore2026-12-16A.
        const std::string day = row.time.substr(0, 10);
        // The tool's length first: a tool's or a station's name may hold any character.
        std::string id = std::to_string(row.tool.size()) + ':' + row.tool + day + row.station;
        auto found = cells.find(id);
        if (found != cells.end()) return found->second;
        const std::array<std::size_t, 4> four = {groupOf({row.tool, true, "", true, ""}),
                                                 groupOf({row.tool, false, day, true, ""}),
                                                 groupOf({row.tool, true, "", false, row.station}),
                                                 groupOf({row.tool, false, day, false, row.station})};
        return cells.emplace(std::move(id), four).first->second;
    };
    // Each unit's first and last test, by time and then by the file's order.
    struct Unit {
        std::size_t first, last;
    };
    std::unordered_map<std::string, Unit> units;
    std::vector<Unit> unnamed;
    for (std::size_t i = 0; i < ledger.rows.size(); ++i) {
        const LedgerEntry& row = ledger.rows[i];
        for (std::size_t g : cellOf(row)) {
            ++groups[g].tests;
            if (row.passed) continue;
            ++groups[g].failedTests;
            for (std::size_t c = 0; c < row.codes.size(); ++c) {
                // A code once a row: two wheel reasons are one wheel fault.
                const auto begin = row.codes.begin(), at = begin + static_cast<std::ptrdiff_t>(c);
                if (std::find(begin, at, *at) != at) continue;
                auto& counts = codeCounts[g];
                const auto known = std::find_if(counts.begin(), counts.end(), [&](const auto& n) { return n.first == *at; });
                if (known != counts.end()) {
                    ++known->second;
                } else {
                    counts.emplace_back(*at, 1);
                }
            }
        }
        if (row.unit.empty()) {
            unnamed.push_back({i, i});
            continue;
        }
        const auto [found, added] = units.try_emplace(std::to_string(row.tool.size()) + ':' + row.tool + row.unit, Unit{i, i});
        if (added) continue;
        Unit& u = found->second;
        // Strictly earlier for the first, equal or later for the last: of two rows with the same
        // time, the upper stays first and the lower becomes last. A FAIL and then a PASS in one
        // second miss the first pass but reach the final one.
        if (row.time < ledger.rows[u.first].time) u.first = i;
        if (row.time >= ledger.rows[u.last].time) u.last = i;
    }
    const auto count = [&](const Unit& u) {
        // Both results go to the first test's groups. A unit that failed on one day and passed on
        // the next adds a unit and a final pass to the first day, and only a test to the second.
        const LedgerEntry& first = ledger.rows[u.first];
        for (std::size_t g : cellOf(first)) {
            ++groups[g].units;
            if (first.passed) ++groups[g].firstPass;
            if (ledger.rows[u.last].passed) ++groups[g].finalPass;
        }
    };
    // The map's order is not fixed, but only sums are made here, and the groups all exist already,
    // since each row went through cellOf above.
    for (const auto& [id, u] : units) count(u);
    for (const Unit& u : unnamed) count(u);

    for (std::size_t g = 0; g < groups.size(); ++g) {
        auto& counts = codeCounts[g];
        // Highest first; equal counts by code, so that the order is the same every time.
        std::sort(counts.begin(), counts.end(),
                  [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
        uint64_t total = 0, sum = 0;
        for (const auto& n : counts) total += n.second;
        // With counts 3 and 1 the total is 4: the bars get 75 and 25 percent, cumulative 75 and
        // 100. Summing whole counts keeps rounding from piling up. A group without failed tests
        // has no counts, so nothing is divided by zero.
        for (auto& [code, n] : counts) {
            sum += n;
            groups[g].pareto.push_back({std::move(code), n, 100.0 * static_cast<double>(n) / static_cast<double>(total),
                                        100.0 * static_cast<double>(sum) / static_cast<double>(total)});
        }
    }
    // The tool's whole ledger first, then its days, its stations, and each
    // day's stations, each in order.
    std::vector<StationGroup> out;
    out.reserve(groups.size());
    const auto rank = [](const StationGroup& g) { return g.allDays ? (g.allStations ? 0 : 2) : (g.allStations ? 1 : 3); };
    for (const auto& [key, g] : index) out.push_back(std::move(groups[g]));
    // In the map's keys false comes before true, so single days come before the whole ledger.
    // Sorting by tool and rank puts the whole ledger first; being stable, it keeps the map's order
    // of days and stations within a rank.
    std::stable_sort(out.begin(), out.end(), [&](const StationGroup& a, const StationGroup& b) {
        if (a.tool != b.tool) return a.tool < b.tool;
        return rank(a) < rank(b);
    });
    return out;
}

std::string YieldText(uint64_t passed, uint64_t units) {
    // Happens when a group's tests were all retests of units first tested on another day or at
    // another station.
    if (units == 0) return "none (no units)";
    std::string text = std::to_string(passed) + " of " + std::to_string(units) + " (" +
                       Percent(100.0 * static_cast<double>(passed) / static_cast<double>(units)) + " %)";
    if (units < kFewUnits) text += " (few units)";
    return text;
}

std::string FormatStationFigures(const LedgerRead& ledger, const std::vector<StationGroup>& groups) {
    std::string text = "Station figures\r\n";
    text += "Rows read: " + std::to_string(ledger.rows.size()) + "\r\n";
    text += "Rows skipped: " + std::to_string(ledger.skipped);
    if (ledger.skipped > 0) text += " (first on line " + std::to_string(ledger.firstSkippedLine) + ")";
    text += "\r\n";
    for (const StationGroup& g : groups) {
        text += "\r\nTool: " + OneLine(g.tool) + "\r\n";
        text += "Group: " + GroupKind(g) + "\r\n";
        if (!g.allDays) text += "Day: " + g.day + "\r\n";
        if (!g.allStations) text += "Station: " + OneLine(g.station) + "\r\n";
        text += StationGroupLines(g);
        for (const ParetoBar& bar : g.pareto) {
            text += "Reason: " + OneLine(bar.code) + " " + std::to_string(bar.count) + " (" + Percent(bar.percent) +
                    " %, cumulative " + Percent(bar.cumulative) + " %)\r\n";
        }
    }
    return text;
}

std::string StationGroupLines(const StationGroup& g) {
    return "Units tested: " + std::to_string(g.units) + "\r\n" +                 //
           "First-pass yield: " + YieldText(g.firstPass, g.units) + "\r\n" +     //
           "Yield after retests: " + YieldText(g.finalPass, g.units) + "\r\n" +  //
           "Tests: " + std::to_string(g.tests) + ", " + std::to_string(g.failedTests) + " failed\r\n";
}

}  // namespace unit_verdict
