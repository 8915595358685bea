// The summary text, device names, and the CSV log: what Save writes, that
// reading it back gives the same figures, other tools' logs, and a table of
// malformed logs that must load without harm and say what they skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "mouse_verdict.h"
#include "rate_log.h"
#include "rate_view.h"
#include "trackmere_resource.h"

namespace mouse_tester {
namespace {

// Ticks per second of the live streams built here, so one millisecond is 10,000 ticks and one tick
// is 0.0001 ms. The saved log's four decimals therefore hold a tick exactly, which the round trip
// below depends on.
constexpr int64_t kFrequency = 10'000'000;

// Rows arrive through the reader's callback while the result comes from Finish, so both are kept
// and the tests can hold the reader's own row count against what it really delivered.
struct Loaded {
    CsvLoadResult result;
    std::vector<RawReport> rows;
};

// Feeds the text in pieces, then calls Finish, which must come last: a final line without a
// newline can't be known to be complete before it. Seven bytes is shorter than most lines, so
// fields and line ends get split between Feed calls unless a test picks another size. The piece
// must be above zero or the loop never advances. Empty text makes no Feed call at all, only
// Finish.
Loaded Load(const std::string& text, size_t piece = 7) {
    Loaded loaded;
    CsvLogReader reader([&](const RawReport& r) { loaded.rows.push_back(r); });
    for (size_t i = 0; i < text.size(); i += piece) reader.Feed(text.data() + i, std::min(piece, text.size() - i));
    loaded.result = reader.Finish();
    return loaded;
}

TEST(RateLog, SummaryHasTheDocumentedLines) {
    RateFigures f;
    f.reports = 8000;
    f.intervals = 7900;
    f.meanMs = f.medianMs = 1.0;
    f.minMs = 0.875;
    f.maxMs = 1.125;
    f.sdMs = 0.01;
    f.p1Ms = 0.99;
    f.p99Ms = 1.01;
    f.sessionHz = 1000;
    f.nominalHz = 1000;
    // The Rate line's nominal rate comes with a fit that says whether fast motion showed it. With
    // Shown, the line reads "nominal 1000 Hz"; the other wordings are in the next test.
    f.polling = {PollingFit::Shown, 1000, 8000, 7900.0};
    f.sumX = 1520;
    f.sumY = -36;
    // Presses, bounces and the shortest gap in ms. One bounce takes the singular, and the gap is
    // printed to one decimal. Buttons without a bounce print no gap, as Middle, X1 and X2 show.
    f.buttons[0] = {3, 1, 6.2};
    // The gap of 0.04 ms rounds to "0.0 ms" but is still printed, because what calls for it is the
    // bounce count of 2, not the printed value.
    f.buttons[1] = {1, 2, 0.04};
    f.wheelUp = 3;
    f.wheelDown = 1;
    EXPECT_EQ(FormatSummary("HID mouse (VID 046D, PID C08B)", f),
              "Trackmere report-rate summary\r\n"
              "Device: HID mouse (VID 046D, PID C08B)\r\n"
              "Reports: 8000\r\n"
              "Rate: 1000 Hz (nominal 1000 Hz)\r\n"
              "Interval ms: mean 1.000, median 1.000, min 0.875, max 1.125, sd 0.010, p1 0.990, p99 1.010\r\n"
              "Motion: x 1520, y -36\r\n"
              "Buttons: Left 3 presses, 1 bounce (shortest gap 6.2 ms); Right 1 press, 2 bounces (shortest gap "
              "0.0 ms); Middle 0 presses, 0 bounces; X1 0 presses, 0 bounces; X2 0 presses, 0 bounces\r\n"
              "Wheel: 3 up, 1 down, 0 reversals\r\n"
              "Capture: 0 reports lost, 0.00 % read in batches\r\n"
              "Tilt wheel: 0 left, 0 right\r\n");
    // The verdict's line, when given, after the capture line.
    unit_verdict::Verdict verdict;
    // The count picks the wording: 2 takes the second phrase, giving "FAIL (2 buttons bounce)".
    verdict.Count(unit_verdict::reason::kBounce, 2, "button bounces", "buttons bounce");
    const std::string withVerdict = FormatSummary("x", f, true, &verdict);
    EXPECT_EQ(withVerdict.substr(withVerdict.find("Capture: ")),
              "Capture: 0 reports lost, 0.00 % read in batches\r\nVerdict: FAIL (2 buttons bounce)\r\n"
              "Tilt wheel: 0 left, 0 right\r\n");
    // The false argument says the log held no wheel amounts, so the Wheel line carries a note even
    // though counts are present. One reversal also checks the singular.
    f.reversals = 1;
    EXPECT_NE(FormatSummary("x", f, false).find("Wheel: 3 up, 1 down, 1 reversal (the log holds no wheel amounts)\r\n"),
              std::string::npos);
}

// The Rate line names a nominal rate only where fast motion showed it, and
// never gives 0 Hz for reports that arrived: the summary, the Fast motion
// line (the Diagnostics window's) and the window's box say the same.
TEST(RateLog, TheRateLineNamesOnlyARateThatFits) {
    // A run of evenly spaced reports, each moving x by the same counts. Spacing and counts
    // together set the hand's speed, which decides whether a polling rate can be judged.
    struct Stream {
        int reports;
        double periodMs;
        int32_t counts;
    };
    // The last two cases differ only in counts per report: 1000 reports 1 ms apart measure 1000 Hz
    // in both, but 1 count each is too slow to show a nominal rate and 5 is fast enough. In the
    // 9000-report case the period is 40/8999 because 9000 reports have 8999 intervals. At 72,000 a
    // second an interval is about 0.0139 ms, well under the 0.0625 ms of 8000 Hz polling. An empty
    // box reads "-" while speed is the obstacle, and "none" when the reports fit no rate.
    const struct {
        const char* name;
        std::vector<Stream> parts;
        const char* rateLine;
        const char* fastMotionEnd;
        const char* box;
    } cases[] = {
        {"no report", {}, "Rate: 0 Hz (nominal 0 Hz)", "polling rate not reached (move faster)", "-"},
        {"one report", {{1, 1.0, 5}}, "Rate: none (no polling rate fits: 1 report)",
         "no polling rate fits (1 report)", "none"},
        {"reports read at one time", {{50, 0.0, 5}}, "Rate: none (no polling rate fits: 50 reports read at one time)",
         "no polling rate fits (50 reports read at one time)", "none"},
        // SendInput as fast as the machine goes: 9,000 moves in 40 ms.
        {"9000 reports in 40 ms", {{9000, 40.0 / 8999, 5}},
         "Rate: none (no polling rate fits: 9000 reports in 40.0 ms, none 100 ms into a motion)",
         "no polling rate fits (9000 reports in 40.0 ms, none 100 ms into a motion)", "none"},
        {"72,000 reports a second for a second", {{72000, 1.0 / 72, 5}},
         "Rate: 72000 Hz (no polling rate fits: most intervals below 0.0625 ms, faster than 8000 Hz polling)",
         "no polling rate fits (most intervals below 0.0625 ms, faster than 8000 Hz polling)", "none"},
        {"a hand too slow", {{1000, 1.0, 1}}, "Rate: 1000 Hz (nominal not reached)",
         "polling rate not reached (move faster)", "-"},
        {"fast motion at 1 kHz", {{1000, 1.0, 5}}, "Rate: 1000 Hz (nominal 1000 Hz)", "polling rate shown", "1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RateAnalysis analysis(kFrequency);
        double ms = 0;
        for (const Stream& part : c.parts) {
            // The time runs on across parts, so a second part would continue the first one's clock
            // rather than start again at zero.
            for (int i = 0; i < part.reports; ++i, ms += part.periodMs) {
                RawReport r;
                // Each tick is rounded from the running time rather than added up from a rounded
                // period. At 1/72 ms, or 138.9 ticks, a rounded period would drift further with
                // every report.
                r.ticks = static_cast<int64_t>(std::llround(ms * 10'000));
                r.device = 7;
                r.x = part.counts;
                analysis.Add(r);
            }
        }
        const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, analysis.lastTicks());
        const DiagnosticFigures d = analysis.Diagnostics(RateAnalysis::kAllDevices);
        // The diagnostics are passed in beside the figures because the reasons in the Rate line,
        // such as "50 reports read at one time", must agree with the judging line built from the
        // same object below.
        const std::string summary = FormatSummary("x", f, true, nullptr, &d);
        const size_t at = summary.find("Rate: ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(summary.substr(at, summary.find("\r\n", at) - at), c.rateLine);
        const std::string judging = FormatJudgingLines(d);
        const size_t fast = judging.find("Fast motion: ");
        const size_t end = judging.find("\r\n", fast);
        // Only the end of the Fast motion line is compared, since the measured part before it
        // differs from case to case.
        EXPECT_EQ(judging.substr(end - std::string(c.fastMotionEnd).size(), std::string(c.fastMotionEnd).size()),
                  c.fastMotionEnd);
        std::string box;
        // Keeps the text of the one control wanted and passes over the rest. The box starts empty
        // and no case expects empty text, so a control missing from the list fails the test.
        for (const ControlText& t : FigureTexts(f, false)) box = t.id == IDC_RATE_NOMINAL_HZ ? t.text : box;
        EXPECT_EQ(box, c.box);
        // The ledger's Nominal Hz names the same rate, or none (0).
        std::string ledger;
        for (const auto& count : MouseLedgerCounts(VerdictInputsFromFigures(f, true))) {
            if (count.name == "Nominal Hz") ledger = count.value;
        }
        // The ledger has no words for why a rate is absent: both "-" and "none" in the box become
        // 0 there. Wrapping the literal in a string makes this compare characters, not pointers.
        EXPECT_EQ(ledger, c.box == std::string("1000") ? "1000" : "0");
    }
}

TEST(RateLog, SummaryEndsWithTheCapture) {
    // The percentage is rounded to two decimals, so 5.126 gives 5.13, and a single lost report
    // takes the singular. The two notes are independent: the fifth case has only the one on
    // reading, the last has both, in a set order.
    const struct {
        uint64_t lost;
        double batchedPercent;
        bool estimated;
        bool oneAtATime;
        const char* line;
    } cases[] = {
        {0, 0, false, false, "Capture: 0 reports lost, 0.00 % read in batches\r\n"},
        {1, 5.126, false, false, "Capture: 1 report lost, 5.13 % read in batches\r\n"},
        {1200, 12.5, true, false,
         "Capture: 1200 reports lost, 12.50 % read in batches (interval figures estimated)\r\n"},
        {2, 100, true, false, "Capture: 2 reports lost, 100.00 % read in batches (interval figures estimated)\r\n"},
        // Blocks that did not parse: said last, after what scripts already read.
        {3, 0, false, true,
         "Capture: 3 reports lost, 0.00 % read in batches, read one report at a time (the buffered blocks did not "
         "parse)\r\n"},
        {3, 40, true, true,
         "Capture: 3 reports lost, 40.00 % read in batches (interval figures estimated), read one report at a time "
         "(the buffered blocks did not parse)\r\n"},
    };
    for (const auto& c : cases) {
        RateFigures f;
        f.lost = c.lost;
        f.batchedPercent = c.batchedPercent;
        f.estimated = c.estimated;
        f.readOneAtATime = c.oneAtATime;
        const std::string summary = FormatSummary("x", f);
        // The ninth line, after the eight that scripts already read.
        size_t at = 0;
        // Each pass moves to just after the next line end, so eight passes from 0 land on the
        // start of the ninth line. Comparing from there to the end also proves that only the tilt
        // line follows.
        for (int line = 0; line < 8; ++line) at = summary.find("\r\n", at) + 2;
        EXPECT_EQ(summary.substr(at), std::string(c.line) + "Tilt wheel: 0 left, 0 right\r\n");
    }
}

TEST(RateLog, DeviceNamesFromPaths) {
    // The IDs are found in either letter case and printed in upper case, so pid_00b7 gives 00B7.
    // An ID that isn't four hex digits makes the name fall back to the whole path, still as "HID
    // mouse" when the path is a HID one and plain "Mouse" otherwise. An empty path gives "Mouse"
    // without brackets.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {R"(\\?\HID#VID_046D&PID_C08B&MI_00#7&1f2b&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})",
         "HID mouse (VID 046D, PID C08B)"},
        {R"(\\?\hid#vid_1532&pid_00b7#6&abc#{guid})", "HID mouse (VID 1532, PID 00B7)"},
        {R"(\\?\ACPI#PNP0F13#4&1234#{guid})", "Mouse (\\\\?\\ACPI#PNP0F13#4&1234#{guid})"},
        {R"(\\?\HID#VID_04G1&PID_0001)", "HID mouse (\\\\?\\HID#VID_04G1&PID_0001)"},  // not hex
        {R"(\\?\HID#VID_04)", "HID mouse (\\\\?\\HID#VID_04)"},                         // cut short
        {"", "Mouse"},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceNameFromPath(c.path), c.name) << c.path;
}

TEST(RateLog, SaveWritesOneRowPerReportWithYAwayFromTheUser) {
    std::vector<RawReport> reports(5);
    // Its time is a full 100 ms before the first written row, yet that row is still stamped
    // 0.0000: times count from the first row written, not the first report held.
    reports[0] = {4'000'000, 7, 32768, 32768, 0, 0, true};  // absolute: a position, left out
    reports[1] = {5'000'000, 7, 3, 4, kRiLeftDown, 0, false};
    // 12,345 ticks after the first written row, which at 10,000 ticks a millisecond is 1.2345 ms.
    // The amount keeps its sign in the last column.
    reports[2] = {5'012'345, 7, -1, -2, kRiHWheel, -120, false};  // a tilt to the left
    reports[3] = {5'015'000, 7, 65535, 0, 0, 0, true};
    // Negating the lowest 32-bit y gives 2147483648, one more than an int32_t can hold, so the
    // writer has to flip the sign in a wider type.
    reports[4] = {5'020'000, 7, 0, INT32_MIN, kRiWheel, 120, false};
    size_t leftOut = 0;
    EXPECT_EQ(FormatCsvLog("HID mouse (VID 046D, PID C08B)\r\n", 800, reports, kFrequency, &leftOut),
              "HID mouse (VID 046D, PID C08B)\r\n"
              "800\r\n"
              "xCount,yCount,Time (ms),buttonflags,buttondata\r\n"
              "3,-4,0.0000,1,0\r\n"
              "-1,2,1.2345,2048,-120\r\n"
              "0,2147483648,2.0000,1024,120\r\n");
    EXPECT_EQ(leftOut, 2u);
}

TEST(RateLog, ASavedLogReadsBackToTheSameFigures) {
    RateAnalysis live(kFrequency);
    int64_t t = 123'456'789;
    for (int i = 0; i < 3000; ++i) {
        // The multiplier spreads the intervals without a random source, so each run sees the same
        // stream. For i = 1 the remainder is 7919 - 3 * 2001 = 1916, giving an interval of 10,916
        // ticks or 1.0916 ms.
        t += 9'000 + (i * 7919) % 2'001;  // 0.9 to 1.1 ms
        RawReport r{t, 42, (i % 5) - 2, (i % 3) - 1, 0, 0, false};
        if (i == 700) r.y = INT32_MIN;  // the lowest y, written as 2147483648
        if (i == 701) r.y = INT32_MAX;
        if (i == 1500) r.buttonFlags = kRiLeftDown;
        if (i == 1510) r.buttonFlags = kRiLeftUp;
        // Pressed again five reports after the release, a gap of 4.5 to 5.5 ms, so the buttons'
        // gap figure has something to carry through the file.
        if (i == 1515) r.buttonFlags = kRiLeftDown;
        // The wheel and the tilt wheel: their amounts come back too.
        if (i == 2000) r.buttonFlags = kRiWheel, r.buttonData = 120;
        if (i == 2100) r.buttonFlags = kRiHWheel, r.buttonData = 120;
        // A step of the tilt wheel is 120, so -240 counts as two to the left, and the single 120
        // before it as one to the right.
        if (i == 2200) r.buttonFlags = kRiHWheel, r.buttonData = -240;
        live.Add(r);
    }
    const std::string csv = FormatCsvLog("dev", 400, live.RecentReports(0), kFrequency);
    // The reader hands out ticks in the log's own frequency, so this analysis must be built with
    // that and not with the live clock's.
    RateAnalysis loaded(kLogFrequency);
    const Loaded log = Load(csv, 4096);
    for (const RawReport& r : log.rows) loaded.Add(r);
    EXPECT_EQ(log.result.rows, 3000u);
    EXPECT_EQ(log.result.badLines, 0u);
    EXPECT_EQ(log.result.description, "dev");
    EXPECT_EQ(log.result.cpi, 400);
    EXPECT_TRUE(log.result.buttonDataSeen);
    EXPECT_EQ(loaded.Figures(0, loaded.lastTicks()).tiltLeft, 2u);
    EXPECT_EQ(loaded.Figures(0, loaded.lastTicks()).tiltRight, 1u);
    // The live clock starts at a large tick value and the log's at zero, so equal summaries show
    // that the figures depend on the differences between times. Comparing the text covers every
    // figure it prints in one go.
    EXPECT_EQ(FormatSummary("dev", loaded.Figures(0, loaded.lastTicks())),
              FormatSummary("dev", live.Figures(0, live.lastTicks())));
}

TEST(RateLog, OtherToolsLogsWithoutButtonFlags) {
    const Loaded log = Load("Some mouse\n1600\nxCount,yCount,Time (ms)\n1,2,0.5\n-3,4,1.5\n");
    EXPECT_EQ(log.result.description, "Some mouse");
    EXPECT_EQ(log.result.cpi, 1600);
    ASSERT_EQ(log.rows.size(), 2u);
    EXPECT_EQ(log.rows[1].x, -3);
    // The file counts y away from the user and RawReport the other way, so the 4 in the file comes
    // back as -4.
    EXPECT_EQ(log.rows[1].y, -4);
    EXPECT_EQ(log.rows[1].buttonFlags, 0);
    EXPECT_EQ(log.rows[1].ticks - log.rows[0].ticks, kLogFrequency / 1000);
    // Columns found by name, in any order, extra columns ignored.
    const Loaded other = Load("xCount,Time (ms),yCount,buttonflags,extra\n5,0.25,6,2,x\n");
    ASSERT_EQ(other.rows.size(), 1u);
    EXPECT_EQ(other.rows[0].x, 5);
    EXPECT_EQ(other.rows[0].y, -6);
    EXPECT_EQ(other.rows[0].buttonFlags, 2);
    EXPECT_EQ(other.result.badLines, 0u);
}

// The buttondata column, Trackmere's own: the rows' wheel and tilt amounts.
// Logs without it (other tools') load as they always did: no amounts, even
// where a row's flags name the wheel or the tilt wheel.
TEST(RateLog, TheButtonDataColumnCarriesTheAmounts) {
    // Whether amounts were seen follows from the header naming the column, not from flags such as
    // 2048, the tilt wheel. Amounts must fit 16 signed bits: 32767 loads, while 32768, a letter or
    // an empty field drops the whole row. The last row's amount is then that of the last row
    // accepted, 120 in the fourth case.
    const struct {
        const char* name;
        const char* text;
        bool seen;
        uint64_t rows, bad;
        int16_t data;  // of the last row
    } cases[] = {
        {"ours", "m\n800\nxCount,yCount,Time (ms),buttonflags,buttondata\n0,0,0.0,2048,120\n0,0,1.0,2048,-240\n",
         true, 2, 0, -240},
        {"any order", "buttondata,xCount,yCount,Time (ms),buttonflags\n-120,0,0,0.5,2048\n", true, 1, 0, -120},
        {"the lowest and highest amounts", "xCount,yCount,Time (ms),buttonflags,buttondata\n0,0,0,1024,-32768\n"
         "0,0,1,1024,32767\n", true, 2, 0, 32767},
        {"out of range or no number",
         "xCount,yCount,Time (ms),buttonflags,buttondata\n0,0,0,2048,120\n0,0,1,2048,32768\n0,0,2,2048,x\n"
         "0,0,3,2048,\n",
         true, 1, 3, 120},
        {"another tool's header", "xCount,yCount,Time (ms),buttonflags\n0,0,0.5,2048\n", false, 1, 0, 0},
        {"another tool's rows, no header", "m\n800\n0,0,0.5,2048\n", false, 1, 0, 0},
        {"a fifth field another tool's header lacks", "xCount,yCount,Time (ms),buttonflags\n0,0,0.5,2048,120\n",
         false, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded log = Load(c.text);
        EXPECT_EQ(log.result.buttonDataSeen, c.seen);
        EXPECT_EQ(log.result.rows, c.rows);
        EXPECT_EQ(log.result.badLines, c.bad);
        // The last case delivers no row, and calling back() on an empty vector is undefined.
        if (!log.rows.empty()) {
            EXPECT_EQ(log.rows.back().buttonData, c.data);
        }
    }
}

// The tilt line, the summary's last: its counts, and a note where the log
// holds no amounts.
TEST(RateLog, TheTiltLineComesLast) {
    const struct {
        uint64_t left, right;
        bool known;
        const char* line;
    } cases[] = {
        {0, 0, true, "Tilt wheel: 0 left, 0 right\r\n"},
        {3, 1, true, "Tilt wheel: 3 left, 1 right\r\n"},
        {0, 0, false, "Tilt wheel: 0 left, 0 right (the log holds no tilt amounts)\r\n"},
    };
    for (const auto& c : cases) {
        RateFigures f;
        f.tiltLeft = c.left;
        f.tiltRight = c.right;
        unit_verdict::Verdict verdict;
        DiagnosticFigures d;
        // The shortest summary and the one with every optional part, so no verdict, diagnostics or
        // extra line can end up after the tilt line.
        for (const std::string& summary :
             {FormatSummary("x", f, c.known), FormatSummary("x", f, c.known, &verdict, &d, "Range: 1 to 2 ms\r\n")}) {
            // The search starts one character before the final line end, so it finds the end of
            // the line before. What follows that is the whole last line.
            const size_t last = summary.rfind("\r\n", summary.size() - 3);
            EXPECT_EQ(summary.substr(last + 2), c.line);
        }
    }
}

TEST(RateLog, MalformedLogsLoadAndSayWhatWasSkipped) {
    const std::string header = "mouse\n400\nxCount,yCount,Time (ms),buttonflags\n";
    // The literal is split because a hex escape takes in all hex digits that follow, and the E of
    // ELF is one.
    std::string binary = "\x7f" "ELF\x02\x01\x01";
    binary += std::string("\0\0\xff\xfe,,\n\x01\x02,3,\x80\n", 14);
    const struct {
        const char* name;
        std::string text;
        uint64_t rows, bad, firstBad;
        const char* message;
    } cases[] = {
        {"empty", "", 0, 0, 0, "The file is empty."},
        {"header only", header, 0, 0, 0, "No reports in the file."},
        {"no final newline", header + "1,2,3.5,0", 1, 0, 0, "Loaded 1 report."},
        {"bad numbers", header + "1,2,0.5,0\nx,2,1,0\n1,2,abc,0\n1,2,1e3,0\n1,2,-1,0\n1,2,inf,0\n1,2,nan,0\n1,2,3,70000\n"
                        "99999999999,1,3,0\n1,-2147483648,3,0\n1,2147483649,3,0\n1,2,3,0\n",
         2, 10, 5, "Loaded 2 reports. Skipped 10 malformed lines, the first at line 5."},
        {"too few fields", header + "1,2\n\n1\n", 0, 2, 4, "No reports in the file. Skipped 2 malformed lines, the first at line 4."},
        // A clock that steps back starts a new stretch: no row is dropped.
        {"time running backwards", header + "0,0,5.0,0\n0,0,4.9,0\n0,0,5.0,0\n", 3, 0, 0, "Loaded 3 reports."},
        {"a huge line", header + std::string(1'000'000, '7') + "\n1,1,1,0\n", 1, 1, 4,
         "Loaded 1 report. Skipped 1 malformed line, the first at line 4."},
        {"a huge last line", header + "1,1,1,0\n" + std::string(5000, ','), 1, 1, 5,
         "Loaded 1 report. Skipped 1 malformed line, the first at line 5."},
        {"binary junk", binary, 0, 1, 2, "No reports in the file. Skipped 1 malformed line, the first at line 2."},
        {"bad CPI", "mouse\nfast\nxCount,yCount,Time (ms)\n1,1,1\n", 1, 1, 2,
         "Loaded 1 report. Skipped 1 malformed line, the first at line 2."},
        {"CRLF and blank lines", "mouse\r\n400\r\n\r\nxCount,yCount,Time (ms),buttonflags\r\n1,1,1,0\r\n\r\n", 1, 0, 0,
         "Loaded 1 report."},
        {"a second header is a bad line", header + "1,1,1,0\n" + "xCount,yCount,Time (ms),buttonflags\n", 1, 1, 5,
         "Loaded 1 report. Skipped 1 malformed line, the first at line 5."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One byte at a time splits every CRLF pair and field. The largest piece takes all but the
        // million-digit line in one call. The results must not depend on where the pieces fall.
        for (size_t piece : {size_t{1}, size_t{3}, size_t{65536}}) {
            const Loaded log = Load(c.text, piece);
            EXPECT_EQ(log.result.rows, c.rows);
            EXPECT_EQ(log.rows.size(), c.rows);
            EXPECT_EQ(log.result.badLines, c.bad);
            EXPECT_EQ(log.result.firstBadLine, c.firstBad);
            EXPECT_EQ(DescribeLoad(log.result), c.message);
        }
    }
}

// What a row is: the header's number of fields, the header found after a
// byte order mark, y's whole range.
TEST(RateLog, ParserRules) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string header = "xCount,yCount,Time (ms),buttonflags\r\n";
    // The expected values as RawReport holds them: y already negated, and ticks at 10,000 a
    // millisecond counted from the file's zero, so a first row at 0.5 ms is 5000 and not 0.
    struct Row {
        int32_t x, y;
        uint16_t flags;
        int64_t ticks;
    };
    // With a header, a row must have exactly its number of fields. Without one, "5,2,12,3456"
    // could be a time of 12.3456 or a time of 12 with flags 3456, so four fields are taken only if
    // the time has a decimal point: "1,2,14.5,0" loads and "1,2,15,0" doesn't. Times round to the
    // nearest tick: 0.00004 ms is 0.4 of a tick and becomes 0, 0.12346 ms is 1234.6 and becomes
    // 1235.
    const struct {
        const char* name;
        std::string text;
        const char* description;
        int cpi;
        std::vector<Row> rows;
        uint64_t bad;
    } cases[] = {
        {"a BOM before the description", bom + "mouse\r\n800\r\n" + header + "1,2,0.5,1\r\n", "mouse", 800,
         {{1, -2, 1, 5000}}, 0},
        {"a BOM before the header, columns in another order", bom + "Time (ms),yCount,buttonflags,xCount\r\n0.5,2,1,3\r\n",
         "", kDefaultCpi, {{3, -2, 1, 5000}}, 0},
        {"a BOM-like line 2 is no BOM", "mouse\n" + bom + "400\n" + header + "1,2,0.5,0\n", "mouse", kDefaultCpi,
         {{1, -2, 0, 5000}}, 1},
        {"a decimal comma: one field too many", "mouse\r\n400\r\n" + header + "1,2,0,0625,0\r\n1,2,1.5,0\r\n", "mouse",
         400, {{1, -2, 0, 15000}}, 1},
        {"one field too few", "mouse\r\n400\r\n" + header + "1,2,0.5\r\n1,2,1.5,2\r\n", "mouse", 400,
         {{1, -2, 2, 15000}}, 1},
        {"a three-column header takes three fields", "m\n400\nxCount,yCount,Time (ms)\n1,2,0.5\n1,2,0.6,0\n", "m", 400,
         {{1, -2, 0, 5000}}, 1},
        {"no header: three or four fields", "m\n400\n1,2,0.5\n1,2,0.6,8\n1,2,0,7,0\n", "m", 400,
         {{1, -2, 0, 5000}, {1, -2, 8, 6000}}, 1},
        // A three-column writer with a decimal comma: "12,3456" is two fields.
        {"no header: four fields without a decimal point are skipped",
         "m\n400\n5,2,12,3456\n5,2,13,0625\n1,2,14.5,0\n1,2,15,0\n1,2,16\n", "m", 400,
         {{1, -2, 0, 145000}, {1, -2, 0, 160000}}, 3},
        {"time finer than a tick is rounded to it", "m\n400\n" + header + "1,2,0.00004,0\n1,2,0.12346,0\n1,2,.5,0\n", "m", 400,
         {{1, -2, 0, 0}, {1, -2, 0, 1235}, {1, -2, 0, 5000}}, 0},
        {"y's whole range", "m\n400\n" + header + "0,2147483648,0.5,0\n0,-2147483647,0.6,0\n0,2147483649,0.7,0\n"
                            "0,-2147483648,0.8,0\n",
         "m", 400, {{0, INT32_MIN, 0, 5000}, {0, INT32_MAX, 0, 6000}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t piece : {size_t{1}, size_t{2}, size_t{4096}}) {
            const Loaded log = Load(c.text, piece);
            EXPECT_EQ(log.result.description, c.description);
            EXPECT_EQ(log.result.cpi, c.cpi);
            EXPECT_EQ(log.result.badLines, c.bad);
            // Stops the test on a mismatch, because the loop below indexes both vectors by the
            // expected count.
            ASSERT_EQ(log.rows.size(), c.rows.size());
            for (size_t i = 0; i < c.rows.size(); ++i) {
                EXPECT_EQ(log.rows[i].x, c.rows[i].x);
                EXPECT_EQ(log.rows[i].y, c.rows[i].y);
                EXPECT_EQ(log.rows[i].buttonFlags, c.rows[i].flags);
                EXPECT_EQ(log.rows[i].ticks, c.rows[i].ticks);
            }
        }
    }
}

// The whole load as the window's worker runs it: read in chunks, progress
// in bytes, Cancel between chunks, a read that fails, and files that are no
// log at all (which must leave the window as it was).
TEST(RateLog, ChunkedLoad) {
    std::string log = "mouse\r\n400\r\nxCount,yCount,Time (ms),buttonflags\r\n";
    for (int i = 0; i < 100; ++i) log += "1,1," + std::to_string(i) + ".0000,0\r\n";
    // The 40 rows kept in the failing case come from the sizes: ten chunks of 64 bytes are 640,
    // the three opening lines take 49, ten rows with one-digit times take 14 bytes each, and the
    // remaining 451 hold 30 whole rows of 15. A failed read that leaves no rows is no log, but the
    // failure is still reported.
    const struct {
        const char* name;
        std::string text;
        int cancelAtChunk;  // the window's Cancel, before this chunk is read; -1 never
        int failAtChunk;    // the read fails at this chunk; -1 never
        LogLoadEnd end;
        uint64_t rows;
        bool readFailed;
    } cases[] = {
        {"a log", log, -1, -1, LogLoadEnd::Loaded, 100, false},
        {"cancelled", log, 3, -1, LogLoadEnd::Cancelled, 0, false},
        {"cancelled before a byte", log, 0, -1, LogLoadEnd::Cancelled, 0, false},
        {"reading fails midway: what came is kept", log, -1, 10, LogLoadEnd::Loaded, 40, true},
        {"reading fails at once", log, -1, 0, LogLoadEnd::NotALog, 0, true},
        {"empty", "", -1, -1, LogLoadEnd::NotALog, 0, false},
        {"header only", "mouse\n400\nxCount,yCount,Time (ms),buttonflags\n", -1, -1, LogLoadEnd::NotALog, 0, false},
        {"binary", std::string("\x7f" "ELF\0\x01\x02,,,\n\xff\xfe", 14), -1, -1, LogLoadEnd::NotALog, 0, false},
    };
    constexpr size_t kChunk = 64;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogLoadProgress progress;
        size_t at = 0;
        int chunk = 0;
        // Stands in for the file: a negative return is a failed read and 0 is the end of the data.
        // The failure is checked before the chunk number goes up and the cancel after, so
        // cancelling at 3 raises the flag inside the third read, whose 64 bytes are still handed
        // over.
        const LogSource read = [&](char* data, size_t size) -> int64_t {
            EXPECT_EQ(size, kChunk);
            if (chunk == c.failAtChunk) return -1;
            if (++chunk == c.cancelAtChunk) progress.cancel = true;  // while this chunk is parsed
            const size_t n = std::min(size, c.text.size() - at);
            std::copy_n(c.text.data() + at, n, data);
            at += n;
            return static_cast<int64_t>(n);
        };
        // The read can't raise the flag for chunk 0, since its count is already 1 when compared,
        // so this case sets it before the load starts.
        if (c.cancelAtChunk == 0) progress.cancel = true;
        const LoadedLog loaded = LoadCsvLog(read, 30, progress, kChunk);
        EXPECT_EQ(loaded.end, c.end);
        EXPECT_EQ(loaded.readFailed, c.readFailed);
        EXPECT_EQ(progress.bytes.load(), at) << "progress counts every byte parsed";
        EXPECT_EQ(loaded.analysis != nullptr, c.end == LogLoadEnd::Loaded);
        // Only a loaded log has an analysis, and the checks below dereference it.
        if (c.end != LogLoadEnd::Loaded) continue;
        EXPECT_EQ(loaded.result.rows, c.rows);
        EXPECT_EQ(loaded.analysis->Figures(RateAnalysis::kAllDevices, loaded.analysis->lastTicks()).reports, c.rows);
        // The threshold given to the load has to reach the analysis it builds.
        EXPECT_EQ(loaded.analysis->bounceThresholdMs(), 30);
    }
}

TEST(RateLog, DescriptionIsKeptAsPlainText) {
    // The literal is split so that the b isn't read as part of the hex escape. The control byte
    // and the tab each become a question mark, while the comma stays, as the first line isn't
    // split into fields.
    const Loaded log = Load(std::string("a\x01" "b\tc,d\n") + std::string(300, 'x') + "\n", 5);
    EXPECT_EQ(log.result.description, "a?b?c,d");
    EXPECT_EQ(log.result.badLines, 1u);  // line 2: neither a CPI nor a row
}

}  // namespace
}  // namespace mouse_tester

#include "rate_options.h"

namespace mouse_tester {
namespace {

TEST(RateOptions, BenchSwitchesGoThroughTheRateOptions) {
    // The settings are buttons, wheel, expected rate and tilt, with 5, true, 0 and false when no
    // switch changes them. Switches start with a slash or a dash, in any letter case. A refused
    // value leaves the default, so "/buttons 4" still gives 5, and parsing goes on: both messages
    // are kept, joined by a newline. The bench exit code comes with /rate or /ledger and a path,
    // not with /load alone.
    const struct {
        std::vector<std::wstring> args;
        MouseVerdictSettings verdict;
        const wchar_t* unit;
        const wchar_t* ledger;
        bool exitCode;
        const wchar_t* error;
    } cases[] = {
        {{L"/load", L"a.csv"}, {5, true, 0}, L"", L"", false, L""},
        {{L"/rate", L"s.txt", L"/BUTTONS", L"3", L"-nowheel", L"/expect-rate", L"1000", L"/unit", L"SN 42"},
         {3, false, 1000}, L"SN 42", L"", true, L""},
        {{L"-Ledger", L"C:\\bench\\mice.csv"}, {5, true, 0}, L"", L"C:\\bench\\mice.csv", true, L""},
        {{L"/buttons", L"4", L"/ledger"}, {5, true, 0}, L"", L"", false,
         L"/buttons takes 2, 3 or 5.\n/ledger needs a path."},
        {{L"/rate", L"s.txt", L"/tilt"}, {5, true, 0, true}, L"", L"", true, L""},
    };
    for (const auto& c : cases) {
        const RateOptions o = ParseRateOptions(c.args);
        EXPECT_EQ(o.verdict.buttons, c.verdict.buttons) << c.args.size();
        EXPECT_EQ(o.verdict.wheel, c.verdict.wheel) << c.args.size();
        EXPECT_EQ(o.verdict.expectedHz, c.verdict.expectedHz) << c.args.size();
        EXPECT_EQ(o.verdict.tilt, c.verdict.tilt) << c.args.size();
        EXPECT_EQ(o.unitId, c.unit);
        EXPECT_EQ(o.ledgerPath, c.ledger);
        EXPECT_EQ(o.benchExitCode(), c.exitCode);
        // Reads as a condition: if a unit, ledger or summary path was given, the window must open.
        // Cases with none of them pass either way.
        EXPECT_EQ(o.error, c.error);
        // /unit and /ledger need the window: it opens at start.
        EXPECT_TRUE(o.openAtStart() || (o.unitId.empty() && o.ledgerPath.empty() && o.summaryPath.empty()));
    }
}

TEST(RateOptions, CommandLines) {
    // Order doesn't matter, and unknown words are ignored without an error. "/rates" shows that a
    // switch must match whole: it is not taken as /rate, and the "x" after it is not taken as a
    // path.
    const struct {
        std::vector<std::wstring> args;
        const wchar_t* summary;
        const wchar_t* log;
        const wchar_t* error;
    } cases[] = {
        {{}, L"", L"", L""},
        {{L"/rate", L"C:\\out\\summary.txt"}, L"C:\\out\\summary.txt", L"", L""},
        {{L"/RATE", L"s.txt", L"-load", L"my log.csv"}, L"s.txt", L"my log.csv", L""},
        {{L"/load", L"a.csv", L"/rate", L"s.txt"}, L"s.txt", L"a.csv", L""},
        {{L"stray", L"/rates", L"x"}, L"", L"", L""},
        {{L"/rate"}, L"", L"", L"/rate needs a path."},
    };
    for (const auto& c : cases) {
        const RateOptions o = ParseRateOptions(c.args);
        EXPECT_EQ(o.summaryPath, c.summary);
        EXPECT_EQ(o.logPath, c.log);
        EXPECT_EQ(o.error, c.error);
        // Holds in both directions here because no case gives a unit or a ledger, which would open
        // the window as well.
        EXPECT_EQ(o.openAtStart(), !o.summaryPath.empty() || !o.logPath.empty());
    }
}

}  // namespace
}  // namespace mouse_tester
