#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace talvane {

// The time course shared by a miniature end-plate potential and by each quantum of an evoked
// one: the potential x samples after the event's onset, with a peak of 1. Zero before the
// onset; beyond the values held it decays exponentially with TailSamples, or is 0 when
// EndsAtZero.
struct EventShape {
    std::vector<double> Values;  // Values[0] at the onset
    int PeakIndex = 0;           // samples from the onset to the peak
    double TailSamples = 1;      // decay constant beyond Values, samples
    int Extent = 0;              // samples after the onset until the shape stays below 5 %
    bool EndsAtZero = false;

    // The shape at x samples after the onset, interpolated linearly between samples.
    double at(double x) const {
        if (!(x >= 0) || Values.empty())
            return 0.0;
        const double last = static_cast<double>(Values.size() - 1);
        if (x >= last)
            return EndsAtZero ? 0.0 : Values.back() * std::exp(-(x - last) / TailSamples);
        const int i = static_cast<int>(x);
        return Values[i] + (x - i) * (Values[i + 1] - Values[i]);
    }
};

// The end-plate potential of one quantum through the membrane: a conductance that rises with
// `riseMs` and decays with `decayMs`, filtered by a membrane time constant `membraneMs`,
// sampled every `intervalMs` for `length` samples and scaled to a peak of 1.
EventShape AnalyticEventShape(double riseMs, double decayMs, double membraneMs, double intervalMs,
                              int length);

// One record as the event analysis sees it: values in absolute mV, one per sample.
struct EventRecordInput {
    std::span<const double> Millivolts;
    int StimulusIndex = 0;    // first sample at or after the stimulus
    bool Stimulated = false;  // an evoked response is looked for at the stimulus
};

struct FittedEvent {
    double Onset = 0;      // samples from the start of the record
    double Amplitude = 0;  // mV at the peak of the event's shape
    // The event measures a quantum: its rise and peak lie inside the record, and it does not
    // ride on an evoked response (whose non-linear summation and misfit would distort it).
    bool Clean = false;
};

// What the analysis found in one record.
struct RecordEvents {
    // Not fitted: the record is too short, holds a value that is not a number, or rises above
    // the action potential level.
    bool Fitted = false;
    bool ActionPotential = false;            // the potential rose above the level
    std::optional<double> RestingPotential;  // mV, median of event-free samples before the stimulus
    std::optional<double> NoiseSD;           // mV, 1.4826 x median absolute deviation, event-free
    std::optional<double> EvokedAmplitude;   // mV, the evoked component of a stimulated record
    bool Released = false;                   // EvokedAmplitude at or above the threshold
    std::vector<FittedEvent> Miniatures;     // events whose onset is not the stimulus's
};

struct EventAnalysisOptions {
    // mV: an evoked amplitude at or above it is a response. Empty: half the median miniature
    // amplitude, and at least 4 x the median noise SD.
    std::optional<double> Threshold;
    // mV: a record whose potential rises above this holds an action potential (an end-plate
    // potential cannot pass the end-plate reversal potential).
    double ActionPotentialLevel = 0.0;
};

struct EventAnalysis {
    EventShape Shape;
    int ShapeEvents = 0;      // events averaged into Shape; 0: the generic time course
    double EvokedOffset = 0;  // samples from the stimulus index to the evoked onset
    int OffsetEvents = 0;     // evoked events that fixed EvokedOffset; 0: none, offset 0
    double Threshold = 0;     // mV, the threshold applied
    // mV, the threshold the records' own miniatures and noise give (the one applied when
    // none is given).
    double AutomaticThreshold = 0;
    std::vector<RecordEvents> Records;  // one per input, in order
};

// Finds the evoked response and the miniature events of each record. Records must share
// `sampleInterval` (s). The time course is learned from the records' own events (spontaneous
// ones where there are enough, else the evoked ones too; each is
// aligned on its fitted onset and scaled to its amplitude); an evoked response is the event
// whose onset is fixed by the stimulus, so an event starting elsewhere is a miniature even
// when it overlaps the response. Every record is fitted as a constant baseline plus its events.
EventAnalysis AnalyseEvents(std::span<const EventRecordInput> records, double sampleInterval,
                            const EventAnalysisOptions& options = {});

// Gives record r (0 to count - 1) as the analysis sees it; its values need stay valid only
// until the next call.
using EventRecordReader = std::function<EventRecordInput(size_t r)>;

// The same analysis of `count` records read one at a time, as it needs them (a few times
// each), so that no more than one record's values need be held.
EventAnalysis AnalyseEvents(size_t count, const EventRecordReader& read, double sampleInterval,
                            const EventAnalysisOptions& options = {});

}  // namespace talvane
