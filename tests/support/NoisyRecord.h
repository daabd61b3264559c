#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace talvane::testing {

// A record as a noisy recording shows it: resting at -1149 levels (-84 mV) with noise of a
// few millivolts, an action potential from a tenth of the record, and excursions beyond full
// scale: a long one above the top, single samples above and below, and the extreme levels.
inline std::vector<int16_t> NoisyRecord(int numSamples) {
    std::mt19937 generator(7);
    std::normal_distribution<double> noise(0.0, 40.0);
    std::vector<int16_t> samples(static_cast<size_t>(numSamples));
    const double start = numSamples / 10.0;
    const double duration = numSamples / 4.0;
    for (int i = 0; i < numSamples; ++i) {
        double level = -1149 + noise(generator);
        const double t = (i - start) / duration;
        if (t >= 0 && t < 1)
            level += 1700 * std::sin(std::numbers::pi * std::sqrt(t)) * std::exp(-2 * t);
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::clamp(level, -32768.0, 32766.0));
    }
    const int n = numSamples;
    std::fill(samples.begin() + n / 2, samples.begin() + n / 2 + n / 50, int16_t{3000});
    samples[static_cast<size_t>(n * 6 / 10)] = 2600;
    samples[static_cast<size_t>(n * 7 / 10)] = -2600;
    samples[static_cast<size_t>(n * 8 / 10)] = 32766;
    samples[static_cast<size_t>(n * 8 / 10 + 1)] = -32768;
    return samples;
}

}  // namespace talvane::testing
