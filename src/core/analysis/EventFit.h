#pragma once

// The fitting of one record's events, shared by the steps of the event analysis
// (QuantalEvents.cpp). Not for use beyond it.

#include <optional>
#include <span>
#include <vector>

#include "core/analysis/QuantalEvents.h"

namespace talvane::eventfit {

struct Geometry {
    double IntervalMs = 0.01;
    int DetectStep = 10;
    int FitBefore = 30;
    int FitAfter = 150;
    int Cluster = 30;
    int SameEvent = 3;
    int Near = 60;
};

// One record while it is analysed.
struct Work {
    std::span<const double> V;
    int Stim = 0;
    bool Stimulated = false;
    bool Usable = false;
    std::vector<double> Onsets;      // miniature onsets, samples
    std::vector<double> Amplitudes;  // mV, one per onset
    std::optional<double> Evoked;    // onset of the evoked component when fitted
    bool EvokedHeld = false;         // the evoked component is held at 0: a miniature stands there
    double EvokedAmplitude = 0;
    double Level = 0;  // mV, the baseline: constant over the record
    double NoiseSD = 0;
    double RiseSD = 0;  // mV, robust SD of the rise over the detection step
};

// Samples in `ms` at a sampling interval (ms), at least 1.
int Samples(double ms, double intervalMs);
// Sample counts of the analysis's time constants at a sampling interval (ms).
Geometry MakeGeometry(double intervalMs);
// The fitted model of a record at sample i.
double Model(const Work& w, const EventShape& shape, int i);
// The rise of the values over the detection step at each sample.
std::vector<double> Rises(std::span<const double> values, const Geometry& g);
// Finds and fits the events of one record. Every event is first found with its onset free;
// with `evoked`, the events found at that onset become the evoked component, which is then
// fitted at it with the other events (see ResolveNearEvoked in EventFit.cpp).
void FitEvents(Work& w, const EventShape& shape, const Geometry& g, std::optional<double> evoked,
               double threshold, double quantum);
// Noise and resting potential from the samples that no event reaches.
void MeasureQuiet(const Work& w, const EventShape& shape, const Geometry& g, RecordEvents& out);

}  // namespace talvane::eventfit
