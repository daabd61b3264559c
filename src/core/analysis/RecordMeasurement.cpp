#include "core/analysis/RecordMeasurement.h"

#include <algorithm>
#include <cmath>

namespace talvane {

namespace {

constexpr double kLongestSweep = 1e30;  // s

// Values of absurd magnitude can overflow a sum: what did not come out finite is not there.
void DropNonFinite(RecordMeasurement& m) {
    for (std::optional<double>* value :
         {&m.RestingPotential, &m.NoiseSD, &m.Peak, &m.PeakTime, &m.Amplitude, &m.HalfDecayTime}) {
        if (*value && !std::isfinite(**value))
            value->reset();
    }
}

void Measure(std::span<const double> millivolts, float sampleInterval,
             const MeasurementOptions& options, RecordMeasurement& result) {
    const int n = static_cast<int>(millivolts.size());
    if (!(std::isfinite(sampleInterval) && sampleInterval > 0.0f))
        return;
    if (!std::all_of(millivolts.begin(), millivolts.end(),
                     [](double v) { return std::isfinite(v); })) {
        return;
    }
    const double dtMs = 1000.0 * static_cast<double>(sampleInterval);
    const int stim = StimulusSampleIndex(n, sampleInterval);
    result.StimulusIndex = stim;

    if (stim > 0) {
        double sum = 0.0;
        for (int i = 0; i < stim; ++i)
            sum += millivolts[i];
        const double mean = sum / stim;
        double squares = 0.0;
        for (int i = 0; i < stim; ++i)
            squares += (millivolts[i] - mean) * (millivolts[i] - mean);
        result.RestingPotential = mean;
        result.NoiseSD = stim > 1 ? std::sqrt(squares / (stim - 1)) : 0.0;
    }

    // The peak is looked for from the stimulus sample to the end of the window.
    int end = n;
    if (options.ResponseWindowMs && std::isfinite(*options.ResponseWindowMs) &&
        *options.ResponseWindowMs >= 0.0) {
        const double windowSamples = std::floor(*options.ResponseWindowMs / dtMs);
        if (windowSamples < static_cast<double>(n - stim)) {
            end = stim + static_cast<int>(windowSamples) + 1;
        }
    }
    if (stim >= end)
        return;
    int peakIndex = stim;
    for (int i = stim + 1; i < end; ++i) {
        if (millivolts[i] > millivolts[peakIndex])
            peakIndex = i;
    }
    const double peak = millivolts[peakIndex];
    result.Peak = peak;
    result.PeakTime = (peakIndex - stim) * dtMs;
    if (!result.RestingPotential)
        return;

    const double amplitude = peak - *result.RestingPotential;
    result.Amplitude = amplitude;
    if (!(amplitude > 0.0))
        return;
    const double half = *result.RestingPotential + amplitude / 2.0;
    for (int i = peakIndex + 1; i < n; ++i) {
        if (millivolts[i] <= half) {
            const double above = millivolts[i - 1] - half;  // >= 0 and < the fall of this step
            const double fall = millivolts[i - 1] - millivolts[i];
            result.HalfDecayTime = (i - 1 - peakIndex + above / fall) * dtMs;
            break;
        }
    }
}

}  // namespace

int StimulusSampleIndex(int numSamples, float sampleInterval) {
    if (numSamples <= 0)
        return 0;
    const double dt = sampleInterval;
    // Beyond kLongestSweep the single-precision clock below could overflow.
    if (!(std::isfinite(dt) && dt > 0.0 && numSamples * dt <= kLongestSweep))
        return numSamples / 10;
    // The model's clock: StimDelay and the step time are single-precision fields, the step
    // is added in double and stored back, and the comparison is made in double.
    const float stimDelay = static_cast<float>(numSamples * dt * 0.1);
    float t = 0.0f;
    int k = 0;
    while (k < numSamples && static_cast<double>(t) < static_cast<double>(stimDelay)) {
        t = static_cast<float>(static_cast<double>(t) + dt);
        ++k;
    }
    return k;
}

std::vector<double> ChannelValues(std::span<const int16_t> samples, int numSamples, int numChannels,
                                  const TChannel& channel) {
    std::vector<double> values;
    if (numSamples <= 0 || numChannels < 1 || channel.SampleOffset < 0 ||
        channel.SampleOffset >= numChannels || !std::isfinite(channel.UnitsPerLevel)) {
        return values;
    }
    const size_t needed = static_cast<size_t>(numSamples) * static_cast<size_t>(numChannels);
    if (samples.size() < needed)
        return values;
    values.reserve(static_cast<size_t>(numSamples));
    const double zero = channel.ZeroLevel;
    const double scale = channel.UnitsPerLevel;
    for (size_t i = static_cast<size_t>(channel.SampleOffset); i < needed;
         i += static_cast<size_t>(numChannels)) {
        values.push_back((samples[i] - zero) * scale);
    }
    return values;
}

RecordMeasurement MeasureRecord(std::span<const double> millivolts, float sampleInterval,
                                const MeasurementOptions& options) {
    RecordMeasurement result;
    result.NumSamples = static_cast<int>(millivolts.size());
    Measure(millivolts, sampleInterval, options, result);
    DropNonFinite(result);
    return result;
}

}  // namespace talvane
