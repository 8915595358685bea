// Reads a folder of labelled key-press streams (NAME.csv, "press_us,key,held"
// one press a line, and manifest.tsv "name rate chords what") through the
// same reading as the key report, and prints each stream's rate and chord
// lines beside its labels, then the counts of rates named right, named wrong,
// unclear and not read by class of stream. Native only: a tool for the
// reading's developers, not part of either program.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "key_log.h"
#include "key_rate.h"

using namespace keyboard_tester;

namespace {

// The stream is opened in binary mode, so CRLF line ends arrive untouched and main has to strip
// the '\r' itself. A file that cannot be opened comes back as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Empty fields between separators are kept, but nothing follows a trailing separator: "a\t\tb"
// gives three fields, "a\t" gives one and an empty line gives none.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream s(line);
    while (std::getline(s, field, sep)) out.push_back(field);
    return out;
}

// "usb1000-typist-j20" -> "usb", "ble15ms-..." -> "ble", "split125-ruler" -> "split".
std::string ClassOf(const std::string& name) {
    size_t n = 0;
    while (n < name.size() && std::isalpha(static_cast<unsigned char>(name[n]))) ++n;
    return name.substr(0, n);
}

// A label may list alternatives, so "125|unclear" accepts either reading. Each alternative is
// tested as a prefix of the report line.
bool RateOk(const std::string& label, const std::string& line) {
    const std::vector<std::string> allowed = Split(label, '|');
    for (const std::string& a : allowed) {
        if (a == "few" && line.rfind("Report rate: not enough key events", 0) == 0) return true;
        if (a == "unclear" && line.rfind("Report rate: unclear", 0) == 0) return true;
        // The " Hz" closes the number, so the label "100" does not match "1000 Hz".
        if (a != "few" && a != "unclear" && line.rfind("Report rate: " + a + " Hz", 0) == 0) return true;
    }
    return false;
}

// "-" means the stream has no chord expectation and passes; main also leaves it out of the chord
// counts.
bool ChordOk(const std::string& label, const std::string& line) {
    if (label == "-") return true;
    if (label == "none") return line == "Chord split: no chords";
    return line.rfind("Chord split: " + label + " (", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: key_streams_lines DIR [-v]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool verbose = argc > 2;
    std::istringstream manifest(ReadAll(dir + "/manifest.tsv"));
    std::string line;
    // The first line holds the column names and is dropped.
    std::getline(manifest, line);
    struct Tally {
        int right = 0, wrong = 0, unclear = 0, few = 0, rateChecks = 0, rateOk = 0, chordChecks = 0, chordOk = 0;
    };
    std::map<std::string, Tally> tallies;
    // Counts streams, not checks: one that misses both its rate and its chord label adds one.
    int bad = 0;
    while (std::getline(manifest, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> f = Split(line, '\t');
        // Blank and short rows are skipped, because the name, rate and chord fields are all read
        // below.
        if (f.size() < 3) continue;
        KeyGaps gaps(1'000'000);
        std::string error;
        // An unreadable stream makes the run fail but enters no class tally.
        if (!LoadTimingLog(ReadAll(dir + "/" + f[0] + ".csv"), gaps, &error)) {
            std::printf("%s\tcannot read: %s\n", f[0].c_str(), error.c_str());
            ++bad;
            continue;
        }
        const KeyRateReading rate = ReadKeyRate(gaps);
        // The chord reading takes the rate just found, so the rate has to be read first.
        const ChordReading chords = ReadChords(gaps, rate.rateHz);
        const std::string rateLine = KeyRateLine(rate), chordLine = ChordLine(chords);
        Tally& t = tallies[ClassOf(f[0])];
        const bool rateOk = RateOk(f[1], rateLine), chordOk = ChordOk(f[2], chordLine);
        ++t.rateChecks;
        t.rateOk += rateOk;
        if (f[2] != "-") {
            ++t.chordChecks;
            t.chordOk += chordOk;
        }
        // These columns sort by what was read, while rateOk records whether the label allowed it.
        // A stream labelled "unclear" that reads as unclear adds to both the unclear column and
        // the rate checks held.
        if (rate.found()) {
            (RateOk(f[1], rateLine) ? t.right : t.wrong) += 1;
        } else if (rate.kind == KeyRateKind::kUnclear) {
            ++t.unclear;
        } else {
            ++t.few;
        }
        if (!rateOk || !chordOk) ++bad;
        // Without a second argument only mismatches are printed, marked "! ".
        if (verbose || !rateOk || !chordOk) {
            std::printf("%s%s\t%s\t%s\t%s\t%s\t(one report %d, one poll %d)\n", rateOk && chordOk ? "  " : "! ", f[0].c_str(), f[1].c_str(),
                        f[2].c_str(), rateLine.c_str(), chordLine.c_str(), chords.oneReport, chords.onePoll);
        }
    }
    std::printf("class\trate named right\tnamed wrong\tunclear\tnot read\trate checks held\tchord checks held\n");
    Tally all;
    for (const auto& [name, t] : tallies) {
        std::printf("%s\t%d\t%d\t%d\t%d\t%d/%d\t%d/%d\n", name.c_str(), t.right, t.wrong, t.unclear, t.few, t.rateOk,
                    t.rateChecks, t.chordOk, t.chordChecks);
        all.right += t.right, all.wrong += t.wrong, all.unclear += t.unclear, all.few += t.few;
        all.rateOk += t.rateOk, all.rateChecks += t.rateChecks, all.chordOk += t.chordOk, all.chordChecks += t.chordChecks;
    }
    std::printf("all\t%d\t%d\t%d\t%d\t%d/%d\t%d/%d\n", all.right, all.wrong, all.unclear, all.few, all.rateOk,
                all.rateChecks, all.chordOk, all.chordChecks);
    // Exits 0 when every stream was read and matched, 1 otherwise; 2 is kept for wrong usage.
    return bad == 0 ? 0 : 1;
}
