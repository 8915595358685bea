// The key sounds: short tuned tones, three timbres over two octaves of a
// chromatic scale, each with a soft start and a faded end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art.h"

namespace assetgen {

namespace {

// A small fixed noise source for the plucked string's first period.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return double(state_ >> 8) / double(1u << 24) * 2.0 - 1.0;
    }

private:
    uint32_t state_;
};

std::vector<double> Pluck(double frequency, int length, uint32_t seed) {
    // A string: a delay line of one period, averaged and damped on each pass.
    int period = std::max(2, int(std::lround(kSoundRate / frequency)));
    Noise noise(seed);
    std::vector<double> line(static_cast<size_t>(period));
    for (double& v : line) v = noise.Next();
    // Soften the burst so the tone is round rather than buzzing.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 1; i < line.size(); ++i) line[i] = 0.5 * (line[i] + line[i - 1]);
    // No steady offset: the loop would keep it for the whole clip.
    double mean = 0;
    for (double v : line) mean += v;
    mean /= double(line.size());
    for (double& v : line) v -= mean;
    // The same loss per second at every pitch: a higher string passes the
    // loop more often.
    double damping = 1.0 - 0.004 * 261.63 / frequency;
    std::vector<double> out(static_cast<size_t>(length));
    size_t pos = 0;
    for (int n = 0; n < length; ++n) {
        size_t next = (pos + 1) % line.size();
        double v = line[pos];
        out[size_t(n)] = v;
        line[pos] = damping * 0.5 * (v + line[next]);
        pos = next;
    }
    return out;
}

std::vector<double> Mallet(double frequency, int length) {
    // A wooden bar: a fundamental and two high partials that die quickly.
    std::vector<double> out(static_cast<size_t>(length));
    for (int n = 0; n < length; ++n) {
        double t = double(n) / kSoundRate;
        out[size_t(n)] = std::exp(-t * 7.0) * std::sin(2 * M_PI * frequency * t) +
                         0.35 * std::exp(-t * 22.0) * std::sin(2 * M_PI * frequency * 3.93 * t) +
                         0.12 * std::exp(-t * 40.0) * std::sin(2 * M_PI * frequency * 9.2 * t);
    }
    return out;
}

std::vector<double> Bell(double frequency, int length) {
    // A small bell: a frequency-modulated tone whose brightness fades.
    std::vector<double> out(static_cast<size_t>(length));
    for (int n = 0; n < length; ++n) {
        double t = double(n) / kSoundRate;
        double index = 2.2 * std::exp(-t * 6.0);
        out[size_t(n)] = std::exp(-t * 5.0) *
                         std::sin(2 * M_PI * frequency * t + index * std::sin(2 * M_PI * frequency * 1.4 * t));
    }
    return out;
}

}  // namespace

std::vector<int16_t> SynthesiseKeySound(int n) {
    int timbre = n % 3;
    int step = n / 3;  // 0..24 semitones above the lowest note
    double frequency = 261.63 * std::pow(2.0, step / 12.0);
    // Lower notes ring longer: 0.84 s down to 0.38 s.
    double seconds = 0.84 - 0.46 * double(n) / 72.0;
    int length = int(std::lround(seconds * kSoundRate));

    std::vector<double> wave = timbre == 0 ? Pluck(frequency, length, uint32_t(n) * 7919u + 17u)
                               : timbre == 1 ? Mallet(frequency, length)
                                             : Bell(frequency, length);

    // A gentle high-pass filter keeps every clip centred on silence.
    double previousIn = 0, previousOut = 0;
    for (double& v : wave) {
        double out = v - previousIn + 0.995 * previousOut;
        previousIn = v;
        previousOut = out;
        v = out;
    }

    // Soft start (3 ms) and a fade over the last 25% of the clip, so neither
    // end clicks.
    int attack = kSoundRate * 3 / 1000;
    int fadeStart = length - length / 4;
    for (int i = 0; i < length; ++i) {
        double g = 1.0;
        if (i < attack) g = 0.5 - 0.5 * std::cos(M_PI * i / attack);
        if (i >= fadeStart) g *= 0.5 + 0.5 * std::cos(M_PI * double(i - fadeStart) / double(length - 1 - fadeStart));
        wave[size_t(i)] *= g;
    }
    wave.front() = 0;
    wave.back() = 0;

    // Every clip peaks at the same level, well below full scale.
    double peak = 0;
    for (double v : wave) peak = std::max(peak, std::fabs(v));
    const double target = 0.70 * 32767;
    std::vector<int16_t> out(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) out[size_t(i)] = int16_t(std::lround(wave[size_t(i)] / peak * target));
    return out;
}

}  // namespace assetgen
