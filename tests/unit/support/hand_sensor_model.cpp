#include "hand_sensor_model.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace mouse_tester::testing {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A sent report: its poll's time in ticks.
struct Sent {
    int64_t ticks;
    RawReport report;
};

std::vector<Sent> SensorReports(const HandModel& m, std::mt19937& random) {
    std::vector<Sent> sent;
    const double pollMs = 1000.0 / m.pollHz;
    const int64_t pollTicks = kHandTicksPerSecond / m.pollHz;
    std::uniform_real_distribution<double> vary(0.8, 1.2);
    const double angle = m.angleDegrees * kPi / 180.0;
    int64_t poll = 0;  // the poll's number from the start
    uint64_t countedPolls = 0;
    int32_t carryX = 0, carryY = 0;
    double posX = 0, posY = 0;  // the sensor's position in counts
    int64_t sentX = 0, sentY = 0;
    for (int s = 0; s < m.strokes; ++s) {
        const double peak = m.peakCountsPerMs * vary(random);
        const double direction = s % 2 == 0 ? 1.0 : -1.0;
        const int64_t polls = static_cast<int64_t>(m.strokeMs / pollMs);
        const double startX = posX, startY = posY;
        const double start = static_cast<double>(poll) * pollMs;  // the stroke's start in ms
        for (int64_t i = 1; i <= polls; ++i) {
            // Speed peak * sin(pi t / T): the distance so far is its integral.
            const double u = static_cast<double>(i) * pollMs;
            // A sensor with frames of its own gives the position of its
            // last frame.
            const double t = m.framesPerSecond > 0
                                 ? std::max(0.0, std::floor((start + u) * m.framesPerSecond / 1000.0) * 1000.0 /
                                                     m.framesPerSecond - start)
                                 : u;
            const double distance = peak * m.strokeMs / kPi * (1.0 - std::cos(kPi * t / m.strokeMs));
            posX = startX + direction * distance * std::cos(angle);
            posY = startY + distance * std::sin(angle);
            ++poll;
            const int64_t toX = static_cast<int64_t>(std::floor(posX)), toY = static_cast<int64_t>(std::floor(posY));
            int32_t x = static_cast<int32_t>(toX - sentX) + carryX, y = static_cast<int32_t>(toY - sentY) + carryY;
            sentX = toX;
            sentY = toY;
            carryX = carryY = 0;
            if (x == 0 && y == 0) continue;  // nothing to send at this poll
            const bool fast = std::sin(kPi * u / m.strokeMs) >= 0.6;
            if (fast && m.loseShare > 0 && std::uniform_real_distribution<double>(0, 1)(random) < m.loseShare) continue;
            if (m.missEvery > 0 && ++countedPolls % static_cast<uint64_t>(m.missEvery) == 0) {
                if (!m.missLosesCounts) carryX = x, carryY = y;
                continue;
            }
            RawReport r;
            r.device = 0x1000;
            r.x = x;
            r.y = -y;  // lLastY: positive towards the user; the strokes drift away from them
            sent.push_back({poll * pollTicks, r});
        }
        // The pause, with a press and a release of one button in it.
        const int64_t pausePolls = static_cast<int64_t>(m.pauseMs / pollMs);
        const uint16_t down = static_cast<uint16_t>(1u << (2 * (s % kRateButtonCount)));
        const int64_t pressAt = poll + pausePolls / 3, releaseAt = poll + 2 * pausePolls / 3;
        for (const auto& [at, flags] : {std::pair{pressAt, down}, std::pair{releaseAt, static_cast<uint16_t>(down << 1)}}) {
            RawReport r;
            r.device = 0x1000;
            r.buttonFlags = flags;
            sent.push_back({at * pollTicks, r});
        }
        poll += pausePolls;
    }
    return sent;
}

}  // namespace

std::vector<RawReport> HandReports(const HandModel& m) {
    std::mt19937 random(m.seed);
    const std::vector<Sent> sent = SensorReports(m, random);
    const int64_t pollTicks = kHandTicksPerSecond / m.pollHz;
    std::vector<RawReport> read;
    read.reserve(sent.size());
    std::exponential_distribution<double> delay(1.0 / m.lateMeanUs);
    std::uniform_int_distribution<int> batch(m.batchMin, m.batchMax);
    int64_t lastRead = -1;
    std::uniform_real_distribution<double> jitter(-m.readJitterMs, m.readJitterMs);
    std::uniform_real_distribution<double> arrival(0.02, 0.08);
    double wake = 0, nextStall = m.stallEveryMs;
    for (size_t i = 0; i < sent.size();) {
        if (m.reads == Reads::Timer) {
            // Each report arrives 20 to 80 us after its poll.
            const double arrived = static_cast<double>(sent[i].ticks) * 1000.0 / kHandTicksPerSecond + arrival(random);
            while (wake < arrived) {
                wake += m.readEveryMs + jitter(random);
                if (m.stallEveryMs > 0 && wake >= nextStall) {
                    wake += m.stallMs;
                    nextStall += m.stallEveryMs;
                }
            }
            RawReport r = sent[i++].report;
            r.ticks = static_cast<int64_t>(std::llround(wake * kHandTicksPerSecond / 1000.0));
            read.push_back(r);
        } else if (m.reads == Reads::OneByOne) {
            RawReport r = sent[i].report;
            r.ticks = sent[i++].ticks;
            read.push_back(r);
        } else if (m.reads == Reads::Late) {
            // Arrived before the last read: read with it.
            int64_t stamp = lastRead;
            if (sent[i].ticks > lastRead) {
                stamp = sent[i].ticks + static_cast<int64_t>(std::llround(delay(random) * 10.0));  // us to ticks
                lastRead = stamp;
            }
            RawReport r = sent[i].report;
            r.ticks = stamp;
            ++i;
            read.push_back(r);
        } else {
            // A batch ends at its size or at a gap of more than two polls
            // (the reader does not wait through a pause); read within half a
            // poll after its last report.
            size_t end = i + 1;
            const size_t size = static_cast<size_t>(batch(random));
            while (end < sent.size() && end - i < size && sent[end].ticks - sent[end - 1].ticks <= 2 * pollTicks) ++end;
            const int64_t stamp = sent[end - 1].ticks + std::uniform_int_distribution<int64_t>(0, pollTicks / 2)(random);
            for (; i < end; ++i) {
                RawReport r = sent[i].report;
                r.ticks = stamp;
                read.push_back(r);
            }
        }
    }
    return read;
}

}  // namespace mouse_tester::testing
