// The station figures: a ledger read back as the tools and others write it,
// and the units, yields and Pareto of each tool, day and station, against
// small ledgers whose figures are counted by hand.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "station_command.h"
#include "station_figures.h"

namespace unit_verdict {
namespace {

// There are 21 columns: eight that both tools share, up to Reasons, then ten counts, then Device,
// Reason codes and Station. `KeyRow` must keep to this order.
constexpr const char* kTaploreHeader =
    "Time,Tool,Tool version,Unit,Layout or device,Profile or buttons,Verdict,Reasons,Keys tested,Keys in profile,"
    "Chattering keys,Phantom releases,Judged layout,Layout set or followed,Report rate Hz,Rate gaps,Chords,"
    "Split chords,Device,Reason codes,Station\r\n";

// A Taplore row of today: ten counts, then Device, Reason codes, Station.
std::string KeyRow(const std::string& time, const std::string& unit, const std::string& verdict,
                   const std::string& reasons, const std::string& codes, const std::string& station) {
    // The values are pasted in as given, with no quoting. A caller whose unit or reasons hold a
    // comma, a quote or a line break must pass the field already quoted, as the rows with two
    // reasons do. The two empty fields before the codes are the split chords and the device.
    return time + ",Taplore,1.4.0.0," + unit + ",US,Full size," + verdict + "," + reasons +
           ",104,104,0,0,US,followed,1000,9,0,,," + codes + "," + station + "\r\n";
}

// A Trackmere row of today: eleven counts, then the last three.
std::string MouseRow(const std::string& time, const std::string& unit, const std::string& verdict,
                     const std::string& reasons, const std::string& codes, const std::string& station) {
    // One count more than a Taplore row, so Station is the 22nd field here and the 21st there. A
    // reader that took one fixed position for both tools would read the wrong column in one of
    // them.
    return time + ",Trackmere,0.1.0.0," + unit + ",Mouse A,5 buttons; wheel," + verdict + "," + reasons +
           ",8000,1000,1000,9,0,3,1,0,1520,400,0,Mouse A," + codes + "," + station + "\r\n";
}

// Joins the codes with single spaces, as the ledger's own field has them, in the order read and
// with repeats kept, so that a whole list can be compared as one text.
std::string Codes(const LedgerEntry& row) {
    std::string text;
    for (const std::string& code : row.codes) text += (text.empty() ? "" : " ") + code;
    return text;
}

TEST(StationFigures, ReadsEveryRowAsTheToolsAndOthersWriteIt) {
    // Codes come from the Reason codes field where a row has one, and otherwise from the words of
    // its reasons: "40 reports lost" gives "missing", and words that match nothing give "other".
    // The last case cuts its row at 100 characters, inside the report rate, so "untested" can come
    // from the reasons alone and the station is empty.
    const struct {
        const char* what;
        std::string bytes;
        std::size_t rows;
        // A header is counted apart and is neither a row nor a skipped line, even in the middle of
        // a ledger. Lines count from 1 with the header included: in the case of three bad rows the
        // first stands right under the header, so its line is 2. With nothing skipped the line is
        // 0.
        uint64_t headers, skipped, firstSkippedLine;
        // The last row read: its unit, station and codes.
        const char *unit, *station, *codes;
    } cases[] = {
        {"empty", "", 0, 0, 0, 0, "", "", ""},
        {"a header alone", kTaploreHeader, 0, 1, 0, 0, "", "", ""},
        {"one row", std::string(kTaploreHeader) + KeyRow("2027-01-03 09:00:00", "SN-1", "PASS", "", "", "B1"), 1, 1,
         0, 0, "SN-1", "B1", ""},
        {"quotes, a comma and a line break in the ID",
         KeyRow("2027-01-03 09:00:00", "\"A,\"\"B\"\"\r\nC\"", "FAIL", "\"2 keys untested, 1 key chatters\"",
                "untested chatter", "B1"),
         1, 0, 0, 0, "A,\"B\"\r\nC", "B1", "untested chatter"},
        {"the formula-safe quote taken off", KeyRow("2027-01-03 09:00:00", "'=1+1", "PASS", "", "", "'-B2"), 1, 0, 0,
         0, "=1+1", "-B2", ""},
        {"a quote that made nothing safe stays", KeyRow("2027-01-03 09:00:00", "'SN", "PASS", "", "", "B1"), 1, 0, 0,
         0, "'SN", "B1", ""},
        {"LF line ends and a byte order mark",
         "\xEF\xBB\xBF" "Time,Tool\n2027-01-03 09:00:00,Taplore,1,SN-2,US,Full size,FAIL,3 keys untested,104,101\n", 1,
         1, 0, 0, "SN-2", "", "untested"},
        {"an old row: codes from its reasons' words, no station",
         "2026-12-01 09:00:00,Trackmere,0.1,SN-3,Mouse,5 buttons; wheel,FAIL,"
         "\"wheel up untested, 40 reports lost, 2.50 % holes, 1 skipped poll\",1,2,3,4,5,6,7,8,9,10,11\r\n",
         1, 0, 0, 0, "SN-3", "", "wheel missing holes skipped"},
        {"an older row with fewer counts",
         "2026-11-01 09:00:00,Taplore,1.3,SN-4,US,Full size,FAIL,\"1 key chatters, 2 phantom releases\",104,104,1,2,"
         "US,followed\r\n",
         1, 0, 0, 0, "SN-4", "", "chatter phantom"},
        {"a reason of words no code knows", "2026-11-01 09:00:00,Taplore,1.3,SN-5,US,Full size,FAIL,mystery,1\r\n", 1, 0,
         0, 0, "SN-5", "", "other"},
        {"both tools and a second header",
         std::string(kTaploreHeader) + KeyRow("2027-01-03 09:00:00", "K1", "PASS", "", "", "B1") +
             "Time,Tool,Tool version\r\n" +
             MouseRow("2027-01-03 09:01:00", "M1", "FAIL", "1 button bounces", "bounce", "B2"),
         2, 2, 0, 0, "M1", "B2", "bounce"},
        {"bad rows skipped and the first one's line said",
         std::string(kTaploreHeader) + "2027-01-03,Taplore,1,SN,US,x,PASS,\r\n" +
             "2027-01-03 09:00:00,Taplore,1,SN,US,x,MAYBE,\r\n" + "garbage\r\n" +
             KeyRow("2027-01-03 09:00:00", "SN-6", "PASS", "", "", "B1"),
         1, 1, 3, 2, "SN-6", "B1", ""},
        {"a last row without its line end",
         KeyRow("2027-01-03 09:00:00", "SN-7", "FAIL", "1 key untested", "untested", "B3").substr(0, 100), 1, 0, 0, 0,
         "SN-7", "", "untested"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LedgerRead read = ReadLedger(c.bytes);
        // A wrong count ends the test here, as `back()` below needs at least one row.
        ASSERT_EQ(read.rows.size(), c.rows);
        EXPECT_EQ(read.headers, c.headers);
        EXPECT_EQ(read.skipped, c.skipped);
        EXPECT_EQ(read.firstSkippedLine, c.firstSkippedLine);
        // A ledger without rows has no last row to look at; `back()` on the empty list would be
        // undefined.
        if (c.rows == 0) continue;
        EXPECT_EQ(read.rows.back().unit, c.unit);
        EXPECT_EQ(read.rows.back().station, c.station);
        EXPECT_EQ(Codes(read.rows.back()), c.codes);
    }
}

// The group's lines of the text, from its "Tool:" line to the next blank one.
std::string GroupText(const std::string& all, const std::string& tool, const std::string& group,
                      const std::string& which = "") {
    // The line break in front ties the match to the start of a line, and the one after the group's
    // name keeps "day" from matching "day and station". `which` goes on from there with the Day
    // and Station lines; left empty, it takes the first group of that kind.
    const std::string start = "\r\nTool: " + tool + "\r\nGroup: " + group + "\r\n" + which;
    const std::size_t at = all.find(start);
    // A missing group comes back as a text instead of failing at once, so a case can also expect
    // that a group isn't there.
    if (at == std::string::npos) return "(no group " + tool + " " + group + " " + which + ")";
    // Both the search and the copy start 2 characters on, past the line break that was matched in
    // front of "Tool:". The last group may have no blank line after it and then runs to the end of
    // the text.
    const std::size_t end = all.find("\r\n\r\n", at + 2);
    return all.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
}

TEST(StationFigures, YieldsAndParetoByToolDayAndStation) {
    const std::string d1 = "2027-01-03 ", d2 = "2027-01-04 ";
    // SN-1 fails on day 1 at B1, passes its retest on day 2 at B2; SN-2
    // passes at once; SN-3 fails twice; a unit without an ID fails; the
    // mouse's rows are their own tool's.
    const std::string ledger =
        std::string(kTaploreHeader) +
        KeyRow(d1 + "09:00:00", "SN-1", "FAIL", "\"2 keys untested, 1 key chatters\"", "untested chatter", "B1") +
        KeyRow(d1 + "09:05:00", "SN-2", "PASS", "", "", "B1") +
        KeyRow(d1 + "09:10:00", "SN-3", "FAIL", "1 key chatters", "chatter", "B2") +
        KeyRow(d2 + "08:00:00", "SN-1", "PASS", "", "", "B2") +
        KeyRow(d2 + "08:10:00", "SN-3", "FAIL", "\"1 key chatters, 1 key chatters\"", "chatter chatter", "B2") +
        KeyRow(d2 + "08:20:00", "", "FAIL", "1 phantom release", "phantom", "B2") +
        MouseRow(d1 + "10:00:00", "SN-1", "PASS", "", "", "B3");
    // Over all days Taplore has four units: SN-1, SN-2, SN-3 and the one without an ID. SN-2 alone
    // passes its first test, 1 of 4; SN-1's retest makes it 2 of 4. Of six tests four fail.
    const LedgerRead read = ReadLedger(ledger);
    const std::string text = FormatStationFigures(read, ComputeStationFigures(read));
    // Shares are of the reasons, not of the tests: three chatter, one phantom and one untested
    // make five, so chatter has 60 %. SN-3's last row names chatter twice and adds one. Equal
    // counts don't keep the order in which the ledger met them: phantom comes before untested,
    // though untested was read first.
    const struct {
        // `which` names the day or station wanted. B1 shows how units and tests part: SN-1's
        // passing retest at B2 lifts B1's yield after retests to 2 of 2, but B1 still has just its
        // own two tests, one of them failed. No test was run at B1 on the second day, so that pair
        // has no group.
        const char *tool, *group, *which, *lines;
    } cases[] = {
        {"Taplore", "all", "",
         "Tool: Taplore\r\nGroup: all\r\nUnits tested: 4\r\nFirst-pass yield: 1 of 4 (25.00 %) (few units)\r\n"
         "Yield after retests: 2 of 4 (50.00 %) (few units)\r\nTests: 6, 4 failed\r\n"
         "Reason: chatter 3 (60.00 %, cumulative 60.00 %)\r\nReason: phantom 1 (20.00 %, cumulative 80.00 %)\r\n"
         "Reason: untested 1 (20.00 %, cumulative 100.00 %)"},
        // A unit counts where its first test was; its retest's PASS counts there too.
        {"Taplore", "day", "Day: 2027-01-03\r\n",
         "Tool: Taplore\r\nGroup: day\r\nDay: 2027-01-03\r\nUnits tested: 3\r\n"
         "First-pass yield: 1 of 3 (33.33 %) (few units)\r\nYield after retests: 2 of 3 (66.67 %) (few units)\r\n"
         "Tests: 3, 2 failed\r\nReason: chatter 2 (66.67 %, cumulative 66.67 %)\r\n"
         "Reason: untested 1 (33.33 %, cumulative 100.00 %)"},
        // Day 2 holds retests and the unit without an ID: its failures count there.
        {"Taplore", "day", "Day: 2027-01-04\r\n",
         "Tool: Taplore\r\nGroup: day\r\nDay: 2027-01-04\r\nUnits tested: 1\r\n"
         "First-pass yield: 0 of 1 (0.00 %) (few units)\r\nYield after retests: 0 of 1 (0.00 %) (few units)\r\n"
         "Tests: 3, 2 failed\r\nReason: chatter 1 (50.00 %, cumulative 50.00 %)\r\n"
         "Reason: phantom 1 (50.00 %, cumulative 100.00 %)"},
        {"Taplore", "station", "Station: B1\r\n",
         "Tool: Taplore\r\nGroup: station\r\nStation: B1\r\nUnits tested: 2\r\n"
         "First-pass yield: 1 of 2 (50.00 %) (few units)\r\nYield after retests: 2 of 2 (100.00 %) (few units)\r\n"
         "Tests: 2, 1 failed\r\nReason: chatter 1 (50.00 %, cumulative 50.00 %)\r\n"
         "Reason: untested 1 (50.00 %, cumulative 100.00 %)"},
        {"Taplore", "day and station", "Day: 2027-01-04\r\nStation: B1\r\n", "(no group Taplore day and station Day: 2027-01-04\r\nStation: B1\r\n)"},
        {"Trackmere", "all", "",
         "Tool: Trackmere\r\nGroup: all\r\nUnits tested: 1\r\nFirst-pass yield: 1 of 1 (100.00 %) (few units)\r\n"
         "Yield after retests: 1 of 1 (100.00 %) (few units)\r\nTests: 1, 0 failed"},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupText(text, c.tool, c.group, c.which), c.lines) << c.group << c.which;
    // The text's head, up to the first blank line, counts both tools: six Taplore rows and one of
    // Trackmere.
    EXPECT_EQ(text.substr(0, text.find("\r\n\r\n")), "Station figures\r\nRows read: 7\r\nRows skipped: 0");
}

// In the first case the PASS is written first but is ten minutes later than the FAIL. By time the
// unit fails at first and passes in the end; by the file's order the two yields would swap. In the
// last case the mouse's later FAIL would spoil the keyboard's final yield if units were told apart
// by ID alone.
TEST(StationFigures, FirstAndLastTestByTimeThenByTheFilesOrder) {
    const struct {
        const char* what;
        std::vector<std::string> rows;
        const char* firstPass;
        const char* afterRetests;
    } cases[] = {
        {"appended out of order by two stations",
         {KeyRow("2027-01-03 09:10:00", "SN-1", "PASS", "", "", "B2"),
          KeyRow("2027-01-03 09:00:00", "SN-1", "FAIL", "1 key chatters", "chatter", "B1")},
         "0 of 1 (0.00 %) (few units)", "1 of 1 (100.00 %) (few units)"},
        {"the same second: the file's order",
         {KeyRow("2027-01-03 09:00:00", "SN-1", "PASS", "", "", "B1"),
          KeyRow("2027-01-03 09:00:00", "SN-1", "FAIL", "1 key chatters", "chatter", "B1")},
         "1 of 1 (100.00 %) (few units)", "0 of 1 (0.00 %) (few units)"},
        {"the same ID on the other tool is another unit",
         {KeyRow("2027-01-03 09:00:00", "SN-1", "PASS", "", "", "B1"),
          MouseRow("2027-01-03 09:10:00", "SN-1", "FAIL", "1 button bounces", "bounce", "B1")},
         "1 of 1 (100.00 %) (few units)", "1 of 1 (100.00 %) (few units)"},
    };
    for (const auto& c : cases) {
        std::string ledger;
        for (const std::string& row : c.rows) ledger += row;
        const std::vector<StationGroup> groups = ComputeStationFigures(ReadLedger(ledger));
        // The checks below index the first group, so an empty result has to stop the test here.
        ASSERT_FALSE(groups.empty()) << c.what;
        // The first group is that of the first tool over all its days and stations. In the case
        // with both tools this also makes sure that the yields compared are Taplore's.
        EXPECT_EQ(groups[0].tool, "Taplore") << c.what;
        EXPECT_EQ(YieldText(groups[0].firstPass, groups[0].units), c.firstPass) << c.what;
        EXPECT_EQ(YieldText(groups[0].finalPass, groups[0].units), c.afterRetests) << c.what;
    }
    // No units means no percentage, so the words stand in for a division by zero.
    EXPECT_EQ(YieldText(0, 0), "none (no units)");
    // `kFewUnits` is 20, and a yield over exactly that many units no longer carries "(few units)":
    // the mark is for fewer.
    EXPECT_EQ(YieldText(19, kFewUnits), "19 of 20 (95.00 %)");
}

}  // namespace
}  // namespace unit_verdict

namespace unit_verdict {
namespace {

// Files in memory, each read giving the next of its scripted outcomes; the
// clock moves with the pauses.
class FakeStationHost : public StationHost {
public:
    // The keys are compared letter by letter, so L.csv and l.CSV would be two files here. The case
    // where OUT is the ledger must thus be caught by the command's own comparison of the paths,
    // not by the host.
    std::map<std::wstring, std::string> files;
    // One outcome is used up by each read. A scripted `kDone` means that this read goes on to the
    // file itself, and so does a read after the script has run out.
    std::deque<StationIo> reads;  // before the file's own outcome
    bool writable = true;
    std::vector<std::string> told;
    int64_t now = 0;

    StationIo Read(const std::wstring& path, std::string& bytes) override {
        if (!reads.empty()) {
            const StationIo io = reads.front();
            reads.pop_front();
            // `bytes` is left untouched on this way out, as a read that failed or found the file
            // busy has nothing to give.
            if (io != StationIo::kDone) return io;
        }
        const auto found = files.find(path);
        if (found == files.end()) return StationIo::kFailed;
        bytes = found->second;
        return StationIo::kDone;
    }
    bool Write(const std::wstring& path, const std::string& text) override {
        // A refused write leaves the map as it was, so a case can tell from the missing OUT that
        // nothing was written.
        if (writable) files[path] = text;
        return writable;
    }
    std::string LastErrorText() const override { return "the reason (error 5)"; }
    void Tell(const std::string& line) override { told.push_back(line); }
    int64_t NowMs() override { return now; }
    // A pause costs no real time but moves the clock that `NowMs` reports, so waiting for a busy
    // ledger runs at once and still comes to its end.
    void SleepMs(int ms) override { now += ms; }
};

TEST(StationCommand, WritesTheFiguresOrSaysWhyNotWithExitCodeTwo) {
    const std::string ledger = KeyRow("2027-01-03 09:00:00", "SN-1", "PASS", "", "", "B1");
    // One try at once and one more after each pause that fits into the retry time. With this many
    // busy reads the last try fails as well; a command that tried once more would find the script
    // empty, read the ledger and end with 0 instead of 2.
    const int busyTries = kStationReadRetryMs / kStationReadStepMs + 1;
    const struct {
        const char* what;
        std::vector<std::wstring> args;
        std::deque<StationIo> reads;
        bool writable;
        int code;
        // If the ledger can't be read, the error goes into OUT as well as to the user, so whoever
        // opens OUT finds the reason there. A command refused for its arguments writes no file at
        // all.
        const char* out;   // the start of OUT's text; "" for no OUT
        const char* told;  // the start of the line told; "" for none
    } cases[] = {
        {"figures", {L"/station", L"L.csv", L"out.txt"}, {}, true, 0, "Station figures\r\nRows read: 1\r\n", ""},
        {"any case, after other switches", {L"/unit", L"X", L"-STATION", L"L.csv", L"out.txt"}, {}, true, 0,
         "Station figures\r\n", ""},
        {"held for a moment by a station appending", {L"/station", L"L.csv", L"out.txt"},
         {StationIo::kBusy, StationIo::kBusy}, true, 0, "Station figures\r\n", ""},
        {"held longer than the retries", {L"/station", L"L.csv", L"out.txt"},
         std::deque<StationIo>(static_cast<std::size_t>(busyTries), StationIo::kBusy), true, 2,
         "Error: cannot read the ledger: another program holds it (the reason (error 5))\r\n",
         "Error: cannot read the ledger: another program holds it"},
        {"no such ledger", {L"/station", L"none.csv", L"out.txt"}, {}, true, 2,
         "Error: cannot read the ledger: the reason (error 5)\r\n", "Error: cannot read the ledger: the reason"},
        {"OUT cannot be written", {L"/station", L"L.csv", L"out.txt"}, {}, false, 2, "",
         "Error: cannot write the figures: the reason"},
        {"no OUT", {L"/station", L"L.csv"}, {}, true, 2, "", "Error: /station needs a ledger and a file to write."},
        {"a switch for a path", {L"/station", L"/ledger", L"out.txt"}, {}, true, 2, "", "Error: /station needs"},
        {"OUT is the ledger", {L"/station", L"L.csv", L"l.CSV"}, {}, true, 2, "", "Error: /station writes its figures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStationHost host;
        host.files[L"L.csv"] = ledger;
        host.reads = c.reads;
        host.writable = c.writable;
        const StationCommand command = ParseStationCommand(c.args);
        // `asked` is true even when the paths are missing or wrong. That way a misused /station
        // still reaches `RunStationCommand`, which says what was wrong and gives exit code 2.
        ASSERT_TRUE(command.asked);
        EXPECT_EQ(RunStationCommand(host, command), c.code);
        const auto out = host.files.find(L"out.txt");
        if (*c.out == '\0') {
            EXPECT_TRUE(out == host.files.end());
        } else {
            // Stops before `out` is used below, where a missing file would mean reading through
            // the map's end.
            ASSERT_TRUE(out != host.files.end());
            EXPECT_EQ(out->second.substr(0, std::string(c.out).size()), c.out);
        }
        if (*c.told == '\0') {
            EXPECT_TRUE(host.told.empty());
        } else {
            // Exactly one line: a retried read must not tell the user about each busy try. Its
            // start alone is compared, so a case can leave out the end of the message.
            ASSERT_EQ(host.told.size(), 1u);
            EXPECT_EQ(host.told[0].substr(0, std::string(c.told).size()), c.told);
        }
    }
    // The bare word "station" is no switch without a slash or a dash in front, so this command
    // line isn't for the station figures.
    EXPECT_FALSE(ParseStationCommand({L"/ledger", L"L.csv", L"station"}).asked);
    // A path that starts with '/' or '-' is a path still.
    EXPECT_EQ(ParseStationCommand({L"/station", L"/tmp/l.csv", L"-1.txt"}).out, L"-1.txt");
}

}  // namespace
}  // namespace unit_verdict
