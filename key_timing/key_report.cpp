/*
 * Builds the key report as one string, and supplies the rows, names and number texts that the
 * on-screen key list uses too. BuildKeyReport tallies the unit, has the profile judge it, and then
 * writes labelled lines followed by a comma-separated table. Nothing here opens a file or shows a
 * box: FinishReportAtClose gets both actions as callbacks and turns their outcome into an exit
 * code.
 */
#include "key_report.h"

#include <cstdio>

#include "key_names.h"
#include "key_table.h"
#include "keyboard_layout.h"

namespace keyboard_tester {

namespace {

void AppendLine(std::string& out, const std::string& line) {
    out += line;
    out += "\r\n";
}

}  // namespace

std::vector<int> ShownKeys(int32_t layout) {
    std::vector<int> keys;
    for (int key = 0; key <= keymap::kKeyLastKey; ++key) {
        // KeyOf maps a key to the one that stands for it, so only a key that stands for itself
        // passes and none is listed twice.
        if (keymap::KeyOf(key) == key && keymap::LayoutShowsKey(layout, key)) keys.push_back(key);
    }
    return keys;
}

std::vector<KeyTimingRow> ReportRows(const KeyTiming& timing, int64_t nowTicks) {
    // Two lists filled in index order and then joined give the grouping without a sort.
    std::vector<KeyTimingRow> chattering, others;
    for (int key = 0; key < kTimedKeyCount; ++key) {
        KeyTimingRow row = timing.Row(key, nowTicks);
        // A key with 0 presses and 1 phantom release still gets a row; only a key with neither is
        // dropped.
        if (row.presses == 0 && row.phantomReleases == 0) continue;
        (row.chatter != 0 ? chattering : others).push_back(row);
    }
    chattering.insert(chattering.end(), others.begin(), others.end());
    return chattering;
}

std::string FormatMs(double ms) {
    // A negative value gives an empty table cell, while 0 gives "0.0" and 9.84 gives "9.8".
    if (ms < 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

std::string KeyNames(const KeySet& keys, int32_t layout) {
    std::string names;
    for (int key = 0; key < kTimedKeyCount; ++key) {
        if (!keys.Has(key)) continue;
        if (!names.empty()) names += ", ";
        names += keymap::KeyName(key, layout);
    }
    return names;
}

std::string UntestedOffThePicture(const KeySet& untested, int32_t shown, int32_t naming) {
    KeySet off;
    for (int key = 0; key <= keymap::kLastKeyIndex; ++key) {
        // `shown` decides which keys are missing from the picture; `naming` only chooses their
        // legends. The two can differ, as with a BR unit on the UK picture.
        if (keymap::IsKey(key) && untested.Has(key) && !keymap::LayoutShowsKey(shown, key)) off.Set(key);
    }
    const std::string names = KeyNames(off, naming);
    return names.empty() ? names : "Not on the picture: " + names;
}

std::string BuildKeyReport(const KeyTiming& timing, int32_t layout, const KeyProfile& profile,
                           const std::string& unit, const unit_verdict::LocalTime& date, int64_t nowTicks) {
    std::string out;
    AppendLine(out, "Taplore key report");
    AppendLine(out, "Date: " + unit_verdict::FormatLocalTime(date));
    AppendLine(out, std::string("Layout: ") + keymap::LayoutName(layout));
    AppendLine(out, "Chatter threshold: " + std::to_string(timing.thresholdMs()) + " ms");

    // The order matters from here: the tested keys decide which keys the profile expects and which
    // layout it judges, and that layout decides the legends used in every list of names below.
    const KeyUnitTally tally = TallyUnit(timing);
    const ProfileOutcome outcome = JudgeUnit(tally, profile.Keys(layout, tally.tested), profile.expectRateHz);
    const int32_t judged = profile.JudgedLayout(layout, tally.tested);
    AppendLine(out, "Keys tested: " + std::to_string(outcome.tested) + " of " + std::to_string(outcome.total));
    const int32_t naming = KeyNameLayout(layout, judged);
    AppendLine(out, "Untested keys: " + KeyNames(outcome.untested, naming));
    AppendLine(out, "Chattering keys: " + std::to_string(tally.chatteringKeys));
    std::string most = "Most keys held at once: " + std::to_string(timing.mostHeld());
    // The names are added only when a key was held, so a fresh run reads "0" without empty
    // brackets.
    if (timing.mostHeld() > 0) most += " (" + KeyNames(timing.mostHeldKeys(), naming) + ")";
    AppendLine(out, most);
    AppendLine(out, "Phantom releases: " + std::to_string(tally.phantomReleases));
    AppendLine(out, "Injected events ignored: " + std::to_string(timing.ignoredEvents()));
    AppendLine(out, outcome.verdict.Line());
    AppendLine(out, "Profile: " + profile.Label());
    AppendLine(out, "Unit: " + unit);
    AppendLine(out, "Judged layout: " + JudgedLayoutText(judged, profile.LayoutSet()));
    AppendLine(out, KeyRateLine(tally.rate));
    AppendLine(out, ChordLine(tally.chords));
    AppendLine(out, ExpectedRateLine(tally.rate, profile.expectRateHz));
    // The hook watchdog: key events that went past the hook were not judged.
    AppendLine(out, "Hook reinstalled: " + std::to_string(timing.hookReinstalls()) + " times");
    AppendLine(out, "Key events missed by the hook: " + std::to_string(timing.eventsMissedByHook()));
    // The empty line parts the labelled lines from the table.
    AppendLine(out, "");

    AppendLine(out, "Key,Presses,Chatter,Shortest gap ms,Median hold ms,Longest hold ms,Phantom releases");
    // Cells are joined without quotes, so a key name must hold no comma. A figure with nothing to
    // show leaves its cell empty, and each row keeps the seven columns of the heading.
    for (const KeyTimingRow& row : ReportRows(timing, nowTicks)) {
        AppendLine(out, std::string(keymap::KeyName(row.key, naming)) + "," + std::to_string(row.presses) + "," +
                            std::to_string(row.chatter) + "," + FormatMs(row.shortestChatterGapMs) + "," +
                            FormatMs(row.medianHoldMs) + "," + FormatMs(row.longestHoldMs) + "," +
                            std::to_string(row.phantomReleases));
    }
    return out;
}

int FinishReportAtClose(const std::wstring& path, const std::function<std::wstring()>& write,
                        const std::function<void(const std::wstring&)>& tell) {
    // Without a path neither callback runs. With one, `write` runs once, and `tell` only if it
    // returned a reason.
    if (path.empty()) return 0;
    const std::wstring reason = write();
    if (reason.empty()) return 0;
    tell(L"Could not write the report to " + path + L": " + reason);
    return kExitReportNotWritten;
}

}  // namespace keyboard_tester
