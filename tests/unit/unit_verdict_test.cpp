// What both tools' bench features share: the verdict's wording, the unit ID,
// the exit codes, the ledger's rows and its append policy (against a recording
// host with a clock of its own), the one command-line parser and the caption
// rule.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "bench_captions.h"
#include "command_line.h"
#include "exit_code.h"
#include "ledger.h"
#include "unit_id.h"
#include "verdict.h"

namespace unit_verdict {
namespace {

// The test reads counts[0] to counts[2] without checking the size, so a row must give three
// numbers, in the order the field names them.
struct CountedCase {
    std::vector<uint64_t> counts;  // untested keys, chattering keys, phantom releases
    const char* line;
};

TEST(Verdict, WordsTheReasonsThatApplyInOrder) {
    // The rows cover three rules: a zero count leaves no reason behind, a count of 1 takes the
    // singular wording, and a larger one takes the plural. So {0, 1, 1} gives two reasons joined
    // by a comma and no "0 keys untested", while {115, 2, 2} gives three plurals.
    const CountedCase cases[] = {
        {{0, 0, 0}, "Verdict: PASS"},
        {{1, 0, 0}, "Verdict: FAIL (1 key untested)"},
        {{115, 2, 2}, "Verdict: FAIL (115 keys untested, 2 keys chatter, 2 phantom releases)"},
        {{0, 1, 1}, "Verdict: FAIL (1 key chatters, 1 phantom release)"},
        {{0, 0, 7}, "Verdict: FAIL (7 phantom releases)"},
    };
    for (const CountedCase& c : cases) {
        Verdict verdict;
        // All three counts are passed even when they are zero, so leaving out the reasons that
        // don't apply is up to Count. The order of the calls is the order of the reasons in the
        // line.
        verdict.Count(reason::kUntested, c.counts[0], "key untested", "keys untested")
            .Count(reason::kChatter, c.counts[1], "key chatters", "keys chatter")
            .Count(reason::kPhantom, c.counts[2], "phantom release", "phantom releases");
        EXPECT_EQ(verdict.Line(), c.line);
        // Word and passed() are compared with each other here, while the Line check above pins the
        // literal word, so the three can't drift apart unnoticed.
        EXPECT_EQ(verdict.Word(), verdict.passed() ? "PASS" : "FAIL") << c.line;
    }
    Verdict worded;
    // Add takes its wording as it stands, while Count puts the number in front and picks the
    // singular or plural. The two can be mixed in one chain. Text is the line without its
    // "Verdict: " prefix, and ReasonsText also drops the word and the parentheses.
    worded.Add(reason::kWheel, "wheel up untested").Count(reason::kMissing, 3, "report lost", "reports lost");
    EXPECT_EQ(worded.Text(), "FAIL (wheel up untested, 3 reports lost)");
    EXPECT_EQ(worded.ReasonsText(), "wheel up untested, 3 reports lost");
}

TEST(UnitId, KeepsWhatIsTypedOrScannedAndNothingElse) {
    const std::string longId(80, 'X');
    // Some literals are split, as in "\x7f" "42", because a hex escape takes in every hex digit
    // that follows it: unsplit, the 4 and 2 would become part of the escape. In the row of 63 X's,
    // a space and a Y, the cut falls right after the space, so trimming has to hold for the cut
    // text as well as for the typed text.
    const struct {
        std::string typed;
        std::string id;
    } cases[] = {
        {"SN-0042", "SN-0042"},
        {"  SN-0042\t\r\n", "SN-0042"},                       // a scanner's suffix
        {"SN 42 A", "SN 42 A"},                                // inner spaces stay
        {"S\x1bN\x7f" "42", "SN42"},                           // C0 and DEL
        {"\xC2\x85SN\xC2\x9B" "42", "SN42"},                   // C1 controls (NEL, CSI)
        {"\xE3\x80\x80\xC2\xA0SN-1\xE3\x80\x80", "SN-1"},     // ideographic and no-break spaces
        {"\xE5\x8F\xB0\xE5\x8C\x97-7", "\xE5\x8F\xB0\xE5\x8C\x97-7"},  // CJK kept whole
        {"SN\xFF\xC0\xAF" "1", "SN1"},                         // not UTF-8, an overlong '/'
        {"SN\xED\xA0\x80" "1", "SN1"},                         // an encoded surrogate
        {"SN\xE5\x8F", "SN"},                                  // cut inside a character
        {longId, std::string(kMaxUnitIdChars, 'X')},
        {std::string(63, 'X') + " Y", std::string(63, 'X')},   // the cut ends in a space
        {std::string(64, '\xE5') , ""},                         // nothing valid left
        {" \t\r\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanUnitId(c.typed), c.id) << c.typed;
    // The limit counts characters, not bytes.
    std::string wide;
    // Each character is three bytes, so the 70 of them make 210 bytes. The expected size is three
    // bytes for each character allowed; a limit applied to bytes would give a third of that and
    // could split a character.
    for (int i = 0; i < 70; ++i) wide += "\xE5\x8F\xB0";
    EXPECT_EQ(CleanUnitId(wide).size(), 3 * kMaxUnitIdChars);
}

// Each unit's row gets that unit's ID, whether the operator scans the next ID
// before or after "Next unit", or scans a unit's ID only once its keys are
// being tested.
TEST(UnitIdFlow, EachUnitGetsItsOwnId) {
    // kType hands over the whole text of the box, not one keystroke, so typing "U1" letter by
    // letter is {kType, "U"} and then {kType, "U1"}. kTest stands for the first key tested in the
    // current unit.
    enum Step { kType, kComplete, kTest, kEnd, kNextUnit };
    struct Action {
        Step step;
        const char* text = "";
    };
    // Each kEnd or kNextUnit in a case yields one entry in rows, and a unit without an ID yields
    // an empty string, so the two lists have to be kept in step when a case is changed.
    const struct {
        const char* what;
        std::vector<Action> actions;
        std::vector<std::string> rows;
    } cases[] = {
        {"/unit U1, then scan and Next unit",
         {{kType, "U1"}, {kTest}, {kType, "U2"}, {kNextUnit}, {kTest}, {kType, "U3"}, {kNextUnit}, {kTest}, {kEnd}},
         {"U1", "U2", "U3"}},
        {"Next unit, then scan",
         {{kType, "U1"}, {kTest}, {kNextUnit}, {kType, "U2"}, {kTest}, {kNextUnit}, {kType, "U3"}, {kTest}, {kEnd}},
         {"U1", "U2", "U3"}},
        {"scanned letter by letter once the keys are being tested",
         {{kTest}, {kType, "U"}, {kType, "U1"}, {kNextUnit}, {kTest}, {kEnd}}, {"U1", ""}},
        {"the box emptied and typed anew while U1 is tested: the next unit's",
         {{kType, "U1"}, {kTest}, {kType, ""}, {kType, "U2"}, {kEnd}, {kTest}, {kEnd}}, {"U1", "U2"}},
        {"typed before any key: the unit's, last text wins",
         {{kType, "U9"}, {kType, " U1\t"}, {kTest}, {kEnd}}, {"U1"}},
        {"scanned late and completed, then the next unit's scanned before Next unit",
         {{kTest}, {kType, "SN-0001"}, {kComplete}, {kType, "SN-0002"}, {kNextUnit}, {kTest}, {kEnd}},
         {"SN-0001", "SN-0002"}},
        {"a late ID corrected before it is complete",
         {{kTest}, {kType, "SN-01"}, {kType, "SN-0001"}, {kComplete}, {kNextUnit}}, {"SN-0001"}},
        {"completing an empty box freezes nothing",
         {{kTest}, {kComplete}, {kType, "SN-0001"}, {kComplete}, {kType, "SN-0002"}, {kEnd}}, {"SN-0001"}},
        {"completed before any key: still the unit's to correct",
         {{kType, "U1"}, {kComplete}, {kType, "U2"}, {kTest}, {kEnd}}, {"U2"}},
    };
    for (const auto& c : cases) {
        UnitIdFlow flow;
        bool tested = false;
        std::vector<std::string> rows;
        int64_t now = 0;
        for (const Action& a : c.actions) {
            now += 2'000'000;  // 200 ms at 10 MHz: a person's pace
            // The flow is told whether testing had begun when the text changed, and that decides
            // whose ID it is. In the first case U1 arrives before any key and belongs to the
            // current unit; U2 arrives while U1 is being tested and is kept for the next one.
            if (a.step == kType) flow.BoxChanged(a.text, tested, now);
            if (a.step == kComplete) flow.Complete();
            if (a.step == kTest) tested = true;
            // Both steps close the unit and take its ID, and then testing starts afresh. kEnd
            // leaves the box alone, as the case where U2 is already typed for the next unit shows.
            if (a.step == kEnd || a.step == kNextUnit) {
                rows.push_back(flow.EndUnit());
                tested = false;
            }
            // This has to come after EndUnit, since it asks about the unit just ended. If the box
            // still shows that unit's ID it is emptied, so the next unit doesn't inherit it: the
            // letter by letter case expects "U1" and then "". If the next ID was scanned early,
            // the box is left as it is and that ID stays.
            if (a.step == kNextUnit && flow.BoxShowsEndedUnit()) flow.BoxChanged("", false, now);
        }
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

// The three ways an operator met: a typo corrected once testing began, a
// box that lost the focus half-way through an ID, a scanner without a
// suffix; each at a person's pace and at a scanner's, in the tools' own
// order of calls. Times in ms; the clock at 10 MHz.
TEST(UnitIdFlow, CorrectionsFocusAndAScannersPace) {
    // As above, kChars carries the full text of the box. kEnter and kMoveAway both complete the
    // ID, while kLeaveWindow makes no call at all, so a half-typed ID stays open when another
    // window takes the focus.
    enum Step { kChars, kEnter, kLeaveWindow, kMoveAway, kPoll, kCorrect, kTest, kNextUnit };
    struct Action {
        Step step;
        const char* text = "";
        // The gap is added to the clock before the action runs. The scanner cases override it with
        // 2 or 3 ms between characters; a kPoll entry uses it as the length of the pause since the
        // last character.
        int gapMs = 200;  // after the action before: a person's pace
    };
    // The scan cases mark out what counts as a scan: four characters 2 or 3 ms apart do, three do
    // not, and four at 100 ms do not, even after a pause of a second. The first character may
    // follow a long gap, as only the gaps between the characters need to be short.
    const struct {
        const char* what;
        std::vector<Action> actions;
        std::vector<std::string> rows;  // at each Next unit, then the unit under test at the end
        std::vector<std::string> shown;  // the frozen ID after each Next unit's unit is tested ("" none)
    } cases[] = {
        {"a typo corrected from the unit's own box once testing began",
         {{kChars, "SN-10"}, {kEnter}, {kTest}, {kCorrect, "SN-01"}, {kNextUnit}, {kTest}},
         {"SN-01", ""}, {}},
        {"the box still shows the typo at Next unit: it is the ended unit's, emptied",
         {{kChars, "SN-10"}, {kTest}, {kCorrect, "SN-01"}, {kNextUnit}, {kChars, "SN-02"}, {kTest}},
         {"SN-01", "SN-02"}, {}},
        {"the next unit's ID typed meanwhile stays the next unit's",
         {{kChars, "SN-10"}, {kTest}, {kChars, "SN-02"}, {kCorrect, "SN-01"}, {kNextUnit}, {kTest}},
         {"SN-01", "SN-02"}, {}},
        {"a late ID half-typed when another window took the focus stays open",
         {{kTest}, {kChars, "S"}, {kChars, "SN"}, {kChars, "SN-"}, {kChars, "SN-0"}, {kLeaveWindow},
          {kChars, "SN-01"}, {kEnter}, {kChars, "SN-02"}, {kNextUnit}, {kTest}},
         {"SN-01", "SN-02"}, {}},
        {"a deliberate move away freezes it",
         {{kTest}, {kChars, "SN-0"}, {kMoveAway}, {kChars, "SN-01"}, {kNextUnit}}, {"SN-0", "SN-01"}, {}},
        {"a scan without a suffix freezes after its pause; the next scan is the next unit's",
         {{kTest}, {kChars, "S"}, {kChars, "SN", 3}, {kChars, "SN-", 3}, {kChars, "SN-1", 3},
          {kPoll, "", kScanPauseMs}, {kChars, "S"}, {kChars, "SN", 3}, {kChars, "SN-", 3}, {kChars, "SN-2", 3},
          {kPoll, "", kScanPauseMs}, {kNextUnit}, {kTest}},
         {"SN-1", "SN-2"}, {}},
        {"a scan's pause not yet over freezes nothing",
         {{kTest}, {kChars, "S"}, {kChars, "SN", 3}, {kChars, "SN-", 3}, {kChars, "SN-1", 3},
          {kPoll, "", kScanPauseMs - 1}, {kChars, "SN-12"}, {kNextUnit}},
         {"SN-12", ""}, {}},
        {"a person typing at 100 ms is no scan",
         {{kTest}, {kChars, "S", 100}, {kChars, "SN", 100}, {kChars, "SN-", 100}, {kChars, "SN-1", 100},
          {kPoll, "", 1000}, {kChars, "SN-12", 100}, {kNextUnit}},
         {"SN-12", ""}, {}},
        {"three characters at a scanner's pace are too few to be a scan",
         {{kTest}, {kChars, "S"}, {kChars, "SN", 3}, {kChars, "SN1", 3}, {kPoll, "", 500}, {kChars, "SN12"},
          {kNextUnit}},
         {"SN12", ""}, {}},
        {"a quick scan that replaces the selected ID and pauses",
         {{kChars, "OLD-ID"}, {kTest}, {kNextUnit}, {kTest}, {kChars, "N"}, {kChars, "NE", 2}, {kChars, "NEW", 2},
          {kChars, "NEW1", 2}, {kPoll, "", 400}, {kChars, "X"}, {kNextUnit}},
         {"OLD-ID", "NEW1", "X"}, {}},
        {"an empty correction changes nothing",
         {{kChars, "SN-10"}, {kTest}, {kCorrect, ""}, {kNextUnit}}, {"SN-10", ""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock frequency is passed in so that the flow can turn tick differences into the
        // milliseconds its scan rules are written in. It has to agree with the factor used to
        // advance the clock below.
        UnitIdFlow flow(10'000'000);
        bool tested = false;
        std::vector<std::string> rows;
        int64_t now = 1'000'000'000;
        for (const Action& a : c.actions) {
            // At 10 MHz a millisecond is 10,000 ticks, so a scanner's 3 ms gap moves the clock by
            // 30,000 and a person's 200 ms by 2,000,000.
            now += int64_t{a.gapMs} * 10'000;
            switch (a.step) {
                case kChars: flow.BoxChanged(a.text, tested, now); break;
                case kEnter: case kMoveAway: flow.Complete(); break;
                case kLeaveWindow: break;  // the window tells the flow nothing
                // Nothing else in the loop tells the flow that time has passed without typing, so
                // a scan without a suffix is frozen here. A poll exactly kScanPauseMs after the
                // last character freezes "SN-1"; one a millisecond earlier leaves it open, and the
                // box can still grow to "SN-12".
                case kPoll: flow.Poll(now); break;
                // A correction goes to the unit under test and leaves the box alone. With "SN-10"
                // tested and "SN-02" already typed for the next unit, correcting to "SN-01" gives
                // the rows "SN-01" and "SN-02". An empty correction is ignored.
                case kCorrect: flow.Correct(a.text); break;
                case kTest: tested = true; break;
                case kNextUnit:
                    rows.push_back(flow.EndUnit());
                    tested = false;
                    // After a correction the box may still show "SN-10" while the ended unit's ID
                    // is "SN-01". The flow must still recognise that text as the ended unit's, so
                    // comparing the box with the final ID would not be enough.
                    if (flow.BoxShowsEndedUnit()) flow.BoxChanged("", false, now);
                    break;
            }
        }
        // The unit still open at the end is added without ending it, so a case with one kNextUnit
        // expects two rows, the last one often empty.
        rows.push_back(flow.unitId());
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(UnitIdFlow, TheFrozenIdIsShownOnceTestingBeganOrItWasCompleted) {
    // The two flows differ in the flag given to BoxChanged. An ID typed before testing is frozen
    // by testing alone, while one typed after testing began stays open to further typing until it
    // is completed.
    UnitIdFlow flow;
    flow.BoxChanged("SN-10", false, 0);
    EXPECT_FALSE(flow.Frozen(false));  // before any key: the box is the unit's
    EXPECT_TRUE(flow.Frozen(true));
    UnitIdFlow late;
    late.BoxChanged("SN-1", true, 0);
    EXPECT_FALSE(late.Frozen(true));  // typed late, not complete
    late.Complete();
    EXPECT_TRUE(late.Frozen(true));
    EXPECT_EQ(late.unitId(), "SN-1");
}

TEST(ExitCode, AWriteFailureWinsThenTheLastTestedUnitDecides) {
    // The first argument is whether the unit passed, the second whether a write failed. All four
    // combinations are listed, so a lost row is reported even for a unit that passed.
    EXPECT_EQ(BenchExitCode(true, false), ExitCode::kPassed);
    EXPECT_EQ(BenchExitCode(false, false), ExitCode::kFailed);
    EXPECT_EQ(BenchExitCode(true, true), ExitCode::kWriteFailed);
    EXPECT_EQ(BenchExitCode(false, true), ExitCode::kWriteFailed);

    const struct {
        std::vector<std::pair<bool, bool>> units;  // (anything tested, passed), in order
        bool writeFailed;
        ExitCode code;
    } runs[] = {
        {{}, false, ExitCode::kFailed},                          // nothing tested at all
        {{{true, true}}, false, ExitCode::kPassed},
        {{{true, true}, {true, false}}, false, ExitCode::kFailed},
        {{{true, false}, {true, true}}, false, ExitCode::kPassed},
        {{{true, true}, {false, false}}, false, ExitCode::kPassed},  // "Next unit", then closed untouched
        {{{true, true}}, true, ExitCode::kWriteFailed},
    };
    for (const auto& run : runs) {
        // The outcome starts as failed, and each tested unit replaces what came before. A fail
        // followed by a pass therefore ends as passed, and a pass followed by an untouched unit
        // stays passed, since the untouched one changes nothing.
        BenchOutcome outcome;
        for (auto [tested, passed] : run.units) outcome.UnitEnded(tested, passed);
        if (run.writeFailed) outcome.WriteFailed();
        EXPECT_EQ(outcome.Code(), run.code) << run.units.size() << " units";
    }
}

// Builds a record with fixed values so that rows can be compared as literal text. Each number in
// untested becomes a reason of its own, so {1, 3} gives "1 key untested, 3 keys untested" and the
// code "untested" twice.
UnitRecord Record(std::string unit, std::vector<uint64_t> untested = {}) {
    UnitRecord record;
    // The single-digit hour, minute and second show that the row pads them: 9, 5, 7 is written as
    // 09:05:07.
    record.time = {2026, 12, 16, 9, 5, 7};
    record.tool = "Taplore";
    record.toolVersion = "1.4.0.0";
    record.unit = std::move(unit);
    record.layoutOrDevice = "US";
    record.profileOrButtons = "Tenkeyless";
    for (uint64_t count : untested) record.verdict.Count(reason::kUntested, count, "key untested", "keys untested");
    // A zero count must leave neither a reason nor a code, which is why no expected row mentions
    // chatter.
    record.verdict.Count(reason::kChatter, 0, "key chatters", "keys chatter");
    // The labels become header columns between Reasons and Device, and the values fill the same
    // places in each row. Changing them here changes every expected header and row below.
    record.counts = {{"Keys tested", "87"}, {"Keys in profile", "87"}};
    // LedgerWriter::Append skips a record without this flag, so the writer tests rely on it being
    // set here.
    record.anythingTested = true;
    return record;
}

TEST(Ledger, HeaderAndRowsAreCsvWithCrLf) {
    EXPECT_EQ(LedgerHeader(Record("")),
              "Time,Tool,Tool version,Unit,Layout or device,Profile or buttons,Verdict,Reasons,Keys tested,"
              "Keys in profile,Device,Reason codes,Station\r\n");
    const struct {
        std::string unit;
        std::vector<uint64_t> untested;
        const char* row;
    } cases[] = {
        {"SN-1", {}, "2026-12-16 09:05:07,Taplore,1.4.0.0,SN-1,US,Tenkeyless,PASS,,87,87,,,\r\n"},
        {"", {2}, "2026-12-16 09:05:07,Taplore,1.4.0.0,,US,Tenkeyless,FAIL,2 keys untested,87,87,,untested,\r\n"},
        {"A,B", {1, 3},
         "2026-12-16 09:05:07,Taplore,1.4.0.0,\"A,B\",US,Tenkeyless,FAIL,\"1 key untested, 3 keys untested\",87,87,,untested untested,\r\n"},
        {"12\" panel", {}, "2026-12-16 09:05:07,Taplore,1.4.0.0,\"12\"\" panel\",US,Tenkeyless,PASS,,87,87,,,\r\n"},
        // A cell a spreadsheet would run as a formula is written as text.
        {"=HYPERLINK(\"http://x\",\"y\")", {},
         "2026-12-16 09:05:07,Taplore,1.4.0.0,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",US,Tenkeyless,PASS,,87,87,,,\r\n"},
        {"+1", {}, "2026-12-16 09:05:07,Taplore,1.4.0.0,'+1,US,Tenkeyless,PASS,,87,87,,,\r\n"},
        {"-2", {}, "2026-12-16 09:05:07,Taplore,1.4.0.0,'-2,US,Tenkeyless,PASS,,87,87,,,\r\n"},
        {"@SUM(A1)", {}, "2026-12-16 09:05:07,Taplore,1.4.0.0,'@SUM(A1),US,Tenkeyless,PASS,,87,87,,,\r\n"},
        {"SN=1-2", {}, "2026-12-16 09:05:07,Taplore,1.4.0.0,SN=1-2,US,Tenkeyless,PASS,,87,87,,,\r\n"},
    };
    // A cell passes through two steps, and their order shows in the result: the apostrophe goes in
    // front of the text first, then the CSV quoting wraps the whole. That is why the formula row
    // has its apostrophe inside the outer quotes.
    for (const auto& c : cases) EXPECT_EQ(LedgerRow(Record(c.unit, c.untested)), c.row) << c.unit;
    // A quote, a carriage return or a line feed puts the field in quotes, as the comma does in the
    // rows above, and inner quotes are doubled. Semicolons, spaces and apostrophes do not.
    const struct {
        const char* text;
        const char* field;
    } fields[] = {{"plain", "plain"}, {"", ""}, {"a\"b", "\"a\"\"b\""}, {"a\rb", "\"a\rb\""}, {"a\nb", "\"a\nb\""},
                  {"a;b 'c'", "a;b 'c'"}};
    for (const auto& f : fields) EXPECT_EQ(CsvField(f.text), f.field) << f.text;
    // Only the first character decides: =, +, -, @, a tab or a carriage return gets an apostrophe
    // in front. "x=1" and " =1" start with something else and are left as they are, and "'=1" gets
    // no second apostrophe.
    const struct {
        const char* text;
        const char* cell;
    } cells[] = {{"=1+1", "'=1+1"}, {"+", "'+"}, {"-", "'-"}, {"@x", "'@x"}, {"\tx", "'\tx"}, {"\rx", "'\rx"},
                 {"", ""}, {"x=1", "x=1"}, {"'=1", "'=1"}, {" =1", " =1"}};
    for (const auto& c : cells) EXPECT_EQ(SpreadsheetText(c.text), c.cell) << c.text;
    // A device's name is a text cell too.
    UnitRecord record = Record("U1");
    record.layoutOrDevice = "=cmd|' /C calc'!A0";
    EXPECT_EQ(LedgerRow(record), "2026-12-16 09:05:07,Taplore,1.4.0.0,U1,'=cmd|' /C calc'!A0,Tenkeyless,PASS,,87,87,,,\r\n");
    // The last columns: the device judged and the station are text cells; the
    // codes, one a reason in the reasons' order.
    record = Record("U2", {1});
    // Texts and codes come from the same reasons but are joined differently: the texts by a comma
    // and a space, which forces quotes around the cell, the codes by a single space, which does
    // not.
    record.verdict.Add(reason::kPhantom, "1 phantom release");
    record.device = "-Mouse";
    record.station = "BENCH-2";
    EXPECT_EQ(LedgerRow(record), "2026-12-16 09:05:07,Taplore,1.4.0.0,U2,US,Tenkeyless,FAIL,"
                                 "\"1 key untested, 1 phantom release\",87,87,'-Mouse,untested phantom,BENCH-2\r\n");
}

// A ledger file and the calls made on it. Each call may be scripted to come
// out busy or failed; by default it is done. Pauses move the host's clock.
class RecordingLedgerHost : public LedgerHost {
public:
    std::string file;
    std::vector<std::string> calls;
    // Outcomes are used up from the front, one for each call of that name. A queue of two busy
    // results for "Open" therefore makes the third attempt the first to get through.
    std::map<std::string, std::deque<LedgerIo>> script;  // call name -> its next outcomes
    // What Open returns once its queue is empty. Setting it to kBusy makes the file busy for good,
    // which a queue of finite length could not express.
    LedgerIo openAfterScript = LedgerIo::kDone;
    int64_t nowMs = 1000;
    int64_t sleptMs = 0;
    // Only a successful Open raises this and each Close lowers it, so it ends at zero only if the
    // writer closes exactly what it opened. A Close after a busy Open would take it to -1.
    int openHandles = 0;

    LedgerIo Open() override {
        const LedgerIo io = Next("Open");
        if (io == LedgerIo::kDone) ++openHandles;
        return io;
    }
    LedgerIo Lock() override { return Next("Lock"); }
    LedgerIo IsEmpty(bool& empty) override {
        empty = file.empty();
        return Next("IsEmpty");
    }
    // The bytes reach the file only when the outcome is kDone, so a refused write leaves it
    // unchanged and a retry can't produce a partial or doubled row.
    LedgerIo Write(std::string_view bytes) override {
        const LedgerIo io = Next("Write");
        if (io == LedgerIo::kDone) file += bytes;
        return io;
    }
    void Close() override {
        calls.push_back("Close");
        --openHandles;
    }
    int64_t NowMs() override { return nowMs; }
    // Time passes only here, so a retry loop reaches its time limit without any real waiting, and
    // the total slept can be checked exactly.
    void SleepMs(int ms) override {
        nowMs += ms;
        sleptMs += ms;
    }
    uint32_t LastError() const override { return 32; }  // ERROR_SHARING_VIOLATION

    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }

private:
    // The call is recorded before its outcome is chosen, so busy and failed calls appear in the
    // list too. Looking up a name that has no script creates an empty queue, which falls through
    // to the default.
    LedgerIo Next(const std::string& call) {
        calls.push_back(call);
        std::deque<LedgerIo>& outcomes = script[call];
        if (outcomes.empty()) return call == "Open" ? openAfterScript : LedgerIo::kDone;
        const LedgerIo io = outcomes.front();
        outcomes.pop_front();
        return io;
    }
};

TEST(LedgerWriter, WritesTheHeaderOnlyIntoAnEmptyFileAndEachRowInOneWrite) {
    RecordingLedgerHost host;
    LedgerWriter writer;
    const AppendResult first = writer.Append(host, Record("SN-1"));
    const AppendResult second = writer.Append(host, Record("SN-2", {3}));
    EXPECT_EQ(first.status, AppendStatus::kWritten);
    EXPECT_TRUE(first.wroteHeader);
    EXPECT_FALSE(second.wroteHeader);
    // The header depends on the labels of the counts and not on the unit, so a record with an
    // empty ID gives the same header as the rows' own records.
    EXPECT_EQ(host.file, LedgerHeader(Record("")) + LedgerRow(Record("SN-1")) + LedgerRow(Record("SN-2", {3})));
    // The lock comes before the emptiness check, so another station can't add its header between
    // the check and the write. Header and first row go out in the same Write, so the first append
    // makes as many calls as the second.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"Open", "Lock", "IsEmpty", "Write", "Close", "Open", "Lock",
                                                    "IsEmpty", "Write", "Close"}));

    // Another station's file that already has its header gets no second one.
    RecordingLedgerHost shared;
    shared.file = LedgerHeader(Record("")) + LedgerRow(Record("other station"));
    const std::string before = shared.file;
    LedgerWriter station;
    EXPECT_FALSE(station.Append(shared, Record("SN-3")).wroteHeader);
    EXPECT_EQ(shared.file, before + LedgerRow(Record("SN-3")));
}

TEST(LedgerWriter, AUnitInWhichNothingWasTestedWritesNoRow) {
    RecordingLedgerHost host;
    LedgerWriter writer;
    UnitRecord untouched = Record("SN-9");
    untouched.anythingTested = false;
    // The check comes before the file is touched: no Open is recorded, and the record isn't kept
    // for later either.
    EXPECT_EQ(writer.Append(host, untouched).status, AppendStatus::kSkipped);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(writer.pendingRows(), 0);
}

TEST(LedgerWriter, RetriesABusyFileForABoundedTimeAndKeepsWhatItCouldNotWrite) {
    // At most 2,000 ms of waiting in pauses of 50 ms. A file that stays busy is tried at 0, 50,
    // 100 and so on up to 2,000 ms, which is 41 attempts with 40 pauses between them. A failure
    // that isn't kBusy ends the append at the first attempt.
    const LedgerRetry retry{2000, 50};
    const struct {
        const char* what;
        std::map<std::string, std::deque<LedgerIo>> script;
        LedgerIo openAfterScript;
        AppendStatus status;
        int attempts;
    } cases[] = {
        {"busy open, then free", {{"Open", {LedgerIo::kBusy, LedgerIo::kBusy}}}, LedgerIo::kDone,
         AppendStatus::kWritten, 3},
        {"lock held by another station", {{"Lock", {LedgerIo::kBusy}}}, LedgerIo::kDone, AppendStatus::kWritten, 2},
        {"write refused by a lock", {{"Write", {LedgerIo::kBusy}}}, LedgerIo::kDone, AppendStatus::kWritten, 2},
        {"busy for good", {}, LedgerIo::kBusy, AppendStatus::kBusy, 41},
        {"not writable", {{"Open", {LedgerIo::kFailed}}}, LedgerIo::kDone, AppendStatus::kFailed, 1},
        {"write fails", {{"Write", {LedgerIo::kFailed}}}, LedgerIo::kDone, AppendStatus::kFailed, 1},
    };
    for (const auto& c : cases) {
        RecordingLedgerHost host;
        host.script = c.script;
        host.openAfterScript = c.openAfterScript;
        LedgerWriter writer(retry);
        const AppendResult result = writer.Append(host, Record("SN-1"));
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.attempts, c.attempts) << c.what;
        EXPECT_LE(host.sleptMs, retry.totalMs) << c.what;
        EXPECT_EQ(host.openHandles, 0) << c.what << ": every opened file is closed";
        // A retry starts again from Open even when it was Lock or Write that was busy, so the
        // number of opens equals the number of attempts.
        EXPECT_EQ(host.Count("Open"), c.attempts) << c.what;
        if (c.status == AppendStatus::kWritten) {
            EXPECT_EQ(host.file, LedgerHeader(Record("")) + LedgerRow(Record("SN-1"))) << c.what;
            EXPECT_EQ(writer.pendingRows(), 0) << c.what;
        } else {
            // A row that couldn't be written leaves no trace in the file, not even a header, and
            // is kept in the writer as pending. The host's error number is passed on in the
            // result.
            EXPECT_EQ(host.file, "") << c.what;
            EXPECT_EQ(result.error, 32u) << c.what;
            EXPECT_EQ(writer.pendingRows(), 1) << c.what;
            EXPECT_NE(AppendFailureText(result, writer.pendingRows()).find("1 row waits"), std::string::npos);
        }
    }
}

TEST(LedgerWriter, ARowThatWaitedGoesInWithTheNextInOneWrite) {
    RecordingLedgerHost host;
    host.openAfterScript = LedgerIo::kBusy;
    LedgerWriter writer;
    EXPECT_EQ(writer.Append(host, Record("SN-1")).status, AppendStatus::kBusy);
    host.openAfterScript = LedgerIo::kDone;
    // From here the list holds only the calls of the second Append, so the count of writes below
    // belongs to that one.
    host.calls.clear();
    const AppendResult result = writer.Append(host, Record("SN-2"));
    EXPECT_EQ(result.status, AppendStatus::kWritten);
    // The header is not counted: two rows are reported although three lines were written. The
    // older row comes first in the file.
    EXPECT_EQ(result.rowsWritten, 2);
    EXPECT_EQ(host.Count("Write"), 1);
    EXPECT_EQ(host.file, LedgerHeader(Record("")) + LedgerRow(Record("SN-1")) + LedgerRow(Record("SN-2")));
    EXPECT_EQ(writer.Flush(host).status, AppendStatus::kSkipped);  // nothing left to write
}

// A program's table as the tools write theirs: a text, a path and a flag.
struct SampleOptions {
    std::wstring unit, ledger;
    bool flag = false;
};
// The comma operator sets the flag and then yields the empty text, which stands for no error: the
// cases that give the flag with nothing else wrong expect an empty error text.
std::wstring SetFlag(SampleOptions& o, const std::wstring&, const std::wstring&) { return o.flag = true, L""; }
// A colon at index 1, as in D:\l.csv, marks a path that is already full. Anything else gets the
// folder in front, even /x.csv, so the tests can see which values went through this function.
std::wstring FullFromBench(const std::wstring& path) { return path.find(L':') == 1 ? path : L"C:\\bench\\" + path; }

// A switch with a value names the member that receives it. One without a value has no member and
// is handled by a function instead. The third column is the wording used in "/unit needs an ID."
constexpr SwitchRow<SampleOptions> kSampleSwitches[] = {
    {L"unit", SwitchValue::kText, L"an ID", &SampleOptions::unit},
    {L"ledger", SwitchValue::kPath, L"a path", &SampleOptions::ledger},
    {L"flag", SwitchValue::kNone, L"", nullptr, SetFlag},
};

// A switch never takes another switch as its value; a switch without its
// value is an error that says so; paths are made full, other values not.
TEST(CommandLine, OneParserOverATableOfSwitches) {
    // An argument counts as a switch only if its whole name is in the table after a slash or a
    // dash, in either case of letters. So /ledger after /unit leaves /unit without a value and is
    // then read as a switch itself, while -5 is taken as a value. Unknown arguments such as
    // /report are passed over without an error, and a repeated switch keeps its last value.
    const struct {
        std::vector<std::wstring> args;
        const wchar_t* unit;
        const wchar_t* ledger;
        bool flag;
        const wchar_t* error;
        bool missing;
    } cases[] = {
        {{L"/unit", L"SN-1", L"/ledger", L"D:\\l.csv"}, L"SN-1", L"D:\\l.csv", false, L"", false},
        {{L"-LEDGER", L"l.csv", L"/report", L"r.txt", L"-Flag"}, L"", L"C:\\bench\\l.csv", true, L"", false},
        // The station script run with %1 empty: `/unit /ledger l.csv`.
        {{L"/unit", L"/ledger", L"l.csv"}, L"", L"C:\\bench\\l.csv", false, L"/unit needs an ID.", true},
        {{L"-unit", L"-FLAG"}, L"", L"", true, L"-unit needs an ID.", true},
        {{L"/unit", L"", L"/ledger"}, L"", L"", false, L"/unit needs an ID.\n/ledger needs a path.", true},
        {{L"/unit"}, L"", L"", false, L"/unit needs an ID.", true},
        // Values that only look like switches are taken.
        {{L"/unit", L"-5", L"/ledger", L"/x.csv"}, L"-5", L"C:\\bench\\/x.csv", false, L"", false},
        {{L"/unit", L"A", L"/unit", L"B"}, L"B", L"", false, L"", false},
        {{L"/units", L"x", L"unit", L"y", L"/flag", L"z"}, L"", L"", true, L"", false},
    };
    for (const auto& c : cases) {
        SampleOptions options;
        const CommandLineErrors errors = ParseSwitches(c.args, kSampleSwitches, options, FullFromBench);
        const std::wstring what = c.args[0] + L" " + (c.args.size() > 1 ? c.args[1] : L"");
        EXPECT_EQ(options.unit, c.unit) << what.size() << c.args.size();
        EXPECT_EQ(options.ledger, c.ledger) << c.args.size();
        EXPECT_EQ(options.flag, c.flag) << c.args.size();
        // Each switch without a value adds a line of its own, naming the switch as it was typed,
        // and parsing goes on. An empty argument counts as no value, so /unit "" /ledger reports
        // both.
        EXPECT_EQ(errors.text, c.error) << c.args.size();
        EXPECT_EQ(errors.valueMissing, c.missing) << c.args.size();
    }
}

TEST(BenchCaptions, EnglishUnlessChineseInTheLocalesScript) {
    const struct {
        uint32_t lcid;
        CaptionLanguage language;
    } cases[] = {
        {1033, CaptionLanguage::kEnglish},             // en-US
        {2057, CaptionLanguage::kEnglish},             // en-GB
        {1041, CaptionLanguage::kEnglish},             // ja-JP
        {1042, CaptionLanguage::kEnglish},             // ko-KR
        {1028, CaptionLanguage::kTraditionalChinese},  // zh-TW
        {3076, CaptionLanguage::kTraditionalChinese},  // zh-HK
        {5124, CaptionLanguage::kTraditionalChinese},  // zh-MO
        {0x7C04, CaptionLanguage::kTraditionalChinese},  // zh-Hant
        {0x30404, CaptionLanguage::kTraditionalChinese},  // zh-TW, Bopomofo sort
        {2052, CaptionLanguage::kSimplifiedChinese},   // zh-CN
        {4100, CaptionLanguage::kSimplifiedChinese},   // zh-SG
        {0x0004, CaptionLanguage::kSimplifiedChinese},   // zh-Hans
        {0x20804, CaptionLanguage::kSimplifiedChinese},  // zh-CN, stroke sort
    };
    // The sort order sits above the low 16 bits of the number and must not affect the result:
    // 0x30404 has the low part 0x0404, which is 1028, and 0x20804 has 0x0804, which is 2052. The
    // Chinese locales share their primary language, so the script has to come from the rest of the
    // low part.
    for (const auto& c : cases) EXPECT_EQ(BenchCaptionLanguage(c.lcid), c.language) << c.lcid;
}

}  // namespace
}  // namespace unit_verdict
