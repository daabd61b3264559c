#include "core/analysis/RecordMeasurement.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/analysis/RobustStatistics.h"
#include "core/numbers/FloatChars.h"

namespace talvane {

namespace {

constexpr double kLongestSweep = 1e30;  // s

// The shortest decimal that reads back as `value`, as a double (1e-5f gives 1e-5).
double DecimalValue(float value) {
    if (!std::isfinite(value))
        return value;
    char buffer[64];
    const auto written = FloatToChars(buffer, buffer + sizeof buffer, value);
    double widened = value;
    FloatFromChars(buffer, written.ptr, widened);
    return widened;
}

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
    // Samples per ms, from the interval as the decimal it was written as (1e-5 s, not its
    // single-precision neighbour), so that times come out as whole hundredths.
    const double perMs = 1.0 / (1000.0 * DecimalValue(sampleInterval));
    const int stim = StimulusSampleIndex(n, sampleInterval);
    result.StimulusIndex = stim;

    if (stim > 0) {
        const std::span<const double> before = millivolts.first(static_cast<size_t>(stim));
        result.RestingPotential = Median(std::vector<double>(before.begin(), before.end()));
        result.NoiseSD = RobustSD(before);
    }

    // The peak is looked for from the stimulus sample to the end of the window.
    int end = n;
    if (options.ResponseWindowMs && std::isfinite(*options.ResponseWindowMs) &&
        *options.ResponseWindowMs >= 0.0) {
        const double windowSamples = std::floor(*options.ResponseWindowMs * perMs + 1e-9);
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
    result.PeakTime = (peakIndex - stim) / perMs;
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
            result.HalfDecayTime = (i - 1 - peakIndex + above / fall) / perMs;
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
    const double scale = channel.UnitsPerLevel;
    for (size_t i = static_cast<size_t>(channel.SampleOffset); i < needed;
         i += static_cast<size_t>(numChannels)) {
        values.push_back(samples[i] * scale);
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
