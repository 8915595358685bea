#include "keyboard_model.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace keyboard_tester::testing {

namespace {

// The letter keys' records (A..Z and a few more of the main block).
constexpr int kKeys[] = {42, 43, 44, 45, 46, 47, 48, 49, 50, 29, 30, 31, 32, 33,
                         34, 35, 36, 37, 38, 56, 57, 58, 59, 60, 61, 62};
constexpr int kKeyCountUsed = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);

struct Change {
    double atUs;  // when the hand moved the key
    int key;
    bool down;
};

}  // namespace

std::vector<TypedEvent> Type(const TypingModel& model) {
    std::mt19937_64 rng(model.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::exponential_distribution<double> gap(1.0 / model.meanGapMs);
    std::normal_distribution<double> jitter(0.0, model.jitterUs);

    // The hand.
    std::vector<Change> changes;
    double t = 100000;
    int last = -1;
    int pressed = 0;
    // A finger presses a key again only well after it let go of it.
    double freeAt[kKeyCountUsed] = {};
    while (pressed < model.presses) {
        t += 1000 * (model.minGapMs + gap(rng));
        if (unit(rng) < model.pauseShare) t += 1000 * (1000 + 2000 * unit(rng));
        const int size = unit(rng) < model.chordShare ? 2 + static_cast<int>(unit(rng) * 2) : 1;
        for (int n = 0; n < size && pressed < model.presses; ++n, ++pressed) {
            int k = 0;
            do k = static_cast<int>(unit(rng) * kKeyCountUsed) % kKeyCountUsed;
            while (kKeys[k] == last || freeAt[k] > t);
            last = kKeys[k];
            const double at = t + (size > 1 ? unit(rng) * model.chordSpreadUs : 0);
            const double up = at + 1000 * (model.holdMs + model.holdSpreadMs * (unit(rng) - 0.5));
            freeAt[k] = up + 100000;
            changes.push_back({at, last, true});
            changes.push_back({up, last, false});
        }
    }
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.atUs < b.atUs; });

    // The board: a change is seen at the next scan and sent at the next poll;
    // a board that splits chords sends one new press per report.
    const double period = model.intervalUs > 0 ? model.intervalUs : 1e6 / model.pollHz;
    const double phase = unit(rng) * period;
    const double clock = 1 + model.driftPpm * 1e-6;
    std::vector<std::pair<double, Change>> sent;  // report time, change
    double lastPressPoll = -1;
    for (const Change& c : changes) {
        const double seen = std::ceil(c.atUs / model.scanUs) * model.scanUs;
        double poll = std::ceil((seen - phase) / period) * period + phase;
        if (model.splitsChords && c.down && poll <= lastPressPoll) poll = lastPressPoll + period;
        if (c.down) lastPressPoll = poll;
        sent.push_back({poll * clock, c});
    }
    std::stable_sort(sent.begin(), sent.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // The host: each event of one report a few microseconds after the one
    // before, the whole report late by the jitter.
    std::vector<TypedEvent> events;
    // An event that comes while the hook is busy with the one before enters
    // as that call ends, 2 us later.
    double previousReport = -1, stamp = 0, hookFree = -1e18;
    auto tick = [](double us) { return static_cast<int64_t>(us * kModelTicksPerSecond / 1e6); };
    for (const auto& [report, c] : sent) {
        if (report != previousReport) {
            const double late = model.busyEvenly ? unit(rng) : 0.8 + 0.4 * unit(rng);
            const double busy = unit(rng) < model.busyShare ? model.busyUs * late : 0;
            stamp = std::max(stamp, report + std::fabs(jitter(rng)) + busy);
            previousReport = report;
        } else {
            stamp += 3;
        }
        const double entry = std::max(stamp, hookFree + 2);
        hookFree = entry + model.hookUs;
        events.push_back({c.key, c.down, tick(entry), static_cast<uint32_t>(entry / 1000) + 1, tick(hookFree)});
    }
    return events;
}

}  // namespace keyboard_tester::testing
