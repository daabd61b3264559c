#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/datafile/DataRecords.h"

namespace talvane {

// Sample index at which the stimulus of a sweep acts: the first integration step whose time
// reaches StimDelay = 0.1 x the sweep length, with the sweep clock accumulated in single
// precision as the model keeps it (about numSamples / 10). `sampleInterval` in s. Falls back
// to numSamples / 10 when the interval is not a positive finite number or the sweep would
// last beyond 1e30 s; 0 for numSamples <= 0; never above numSamples.
int StimulusSampleIndex(int numSamples, float sampleInterval);

// Channel `channel`'s values of one record in its units (mV for the membrane potential):
// sample x UnitsPerLevel (absolute: the zero level a user drags on the display is a display
// aid and does not move a measurement) for each of the `numSamples` sample groups of
// `numChannels` interleaved samples. Empty when the samples do not hold that many groups,
// the channel's SampleOffset lies outside a group, or UnitsPerLevel is not finite.
std::vector<double> ChannelValues(std::span<const int16_t> samples, int numSamples, int numChannels,
                                  const TChannel& channel);

// How a record is measured.
struct MeasurementOptions {
    // Length of the window after the stimulus in which the peak is looked for, ms; empty:
    // to the end of the record. A window keeps spontaneous miniature events later in the
    // sweep from being taken for the evoked response.
    std::optional<double> ResponseWindowMs;
};

// What one record shows around the stimulus. Every present value is finite; a value is
// empty when the record has no samples for it.
struct RecordMeasurement {
    int NumSamples = 0;                      // samples measured
    int StimulusIndex = 0;                   // StimulusSampleIndex of the record
    std::optional<double> RestingPotential;  // mV, median of the samples before the stimulus
    // mV, 1.4826 x their median absolute deviation (the SD of normal noise, little moved by
    // an event among them); 0 for a single sample.
    std::optional<double> NoiseSD;
    std::optional<double> Peak;       // mV, largest sample from the stimulus on (in the window)
    std::optional<double> PeakTime;   // ms from the stimulus to the (first) peak sample
    std::optional<double> Amplitude;  // mV, Peak - RestingPotential
    // ms from the peak until the potential first falls to RestingPotential + Amplitude / 2,
    // interpolated linearly between samples; empty when the amplitude is not above 0 or the
    // potential stays above half amplitude to the end of the record.
    std::optional<double> HalfDecayTime;
};

// Measures one record given as values in mV, one every `sampleInterval` s. A record with a
// non-finite value or interval is not measured (every value empty, NumSamples set).
RecordMeasurement MeasureRecord(std::span<const double> millivolts, float sampleInterval,
                                const MeasurementOptions& options = {});

}  // namespace talvane
