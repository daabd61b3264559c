#include "core/analysis/QuantalEvents.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/EventFit.h"
#include "core/analysis/RobustStatistics.h"

namespace talvane {

namespace {

using eventfit::FitEvents;
using eventfit::Geometry;
using eventfit::MeasureQuiet;
using eventfit::Model;
using eventfit::Rises;
using eventfit::Samples;
using eventfit::Work;

// The generic time course the analysis starts from, ms: a quantal conductance rising in
// 0.1 ms and decaying in 1 ms, seen through a membrane time constant of 0.2 ms.
constexpr double kGenericRiseMs = 0.1;
constexpr double kGenericDecayMs = 1.0;
constexpr double kGenericMembraneMs = 0.2;
constexpr double kShapeMs = 8.0;           // extent of the learned time course
constexpr double kShapeEventSigmas = 8.0;  // events this large teach the time course
constexpr int kMinShapeEvents = 5;
constexpr int kShapeIterations = 2;
constexpr int kMinRecordSamples = 32;
constexpr double kNegligible = 1e-4;         // of the peak
constexpr double kMinQuantumNoiseSDs = 5.0;  // a clean miniature is at least this large
// An event whose onset lies on other events' potential above this fraction of its own
// amplitude does not teach the time course of a quantum.
constexpr double kRidingFraction = 0.25;

// Averages the records' larger events, each aligned on its onset, scaled to its amplitude and
// freed of the other events, into a new time course. With `SpontaneousOnly`, only events away
// from the stimulus of a stimulated record (`Cluster` samples): a large end-plate potential
// sums non-linearly, and may carry Na+ current, so its time course is not a quantum's. Each
// record is added while its values are at hand; Learn gives the time course, empty with too
// few events.
struct ShapeAverage {
    ShapeAverage(int length, bool spontaneousOnly, int cluster)
        : Sum(length, 0.0), Count(length, 0), SpontaneousOnly(spontaneousOnly), Cluster(cluster) {}

    void Add(const Work& w, const EventShape& shape) {
        if (!w.Usable)
            return;
        const int length = static_cast<int>(Sum.size());
        const int n = static_cast<int>(w.V.size());
        for (size_t j = 0; j < w.Onsets.size(); ++j) {
            const double a = w.Amplitudes[j];
            const int onset = static_cast<int>(w.Onsets[j]);
            if (!(a >= kShapeEventSigmas * w.NoiseSD) || onset + 3 * shape.PeakIndex >= n)
                continue;
            // Spontaneous: away from the stimulus, and not riding on a response's tail.
            if (SpontaneousOnly && ((w.Stimulated && std::abs(onset - w.Stim) <= Cluster) ||
                                    Model(w, shape, onset) - w.Level > kRidingFraction * a)) {
                continue;
            }
            ++Used;
            for (int x = 0; x < length && onset + x < n; ++x) {
                const int i = onset + x;
                const double others = Model(w, shape, i) - a * shape.at(x);
                Sum[x] += (w.V[i] - others) / a;
                ++Count[x];
            }
        }
    }

    std::optional<EventShape> Learn(const EventShape& shape) const;

    std::vector<double> Sum;
    std::vector<int> Count;
    bool SpontaneousOnly;
    int Cluster;
    int Used = 0;
};

std::optional<EventShape> ShapeAverage::Learn(const EventShape& shape) const {
    const int length = static_cast<int>(Sum.size());
    const int used = Used;
    const std::vector<double>& sum = Sum;
    const std::vector<int>& count = Count;
    if (used < kMinShapeEvents)
        return std::nullopt;
    EventShape learned;
    for (int x = 0; x < length && count[x] >= std::min(3, used); ++x)
        learned.Values.push_back(sum[x] / count[x]);
    const auto peak = std::max_element(learned.Values.begin(), learned.Values.end());
    if (peak == learned.Values.end() || !(*peak > 0))
        return std::nullopt;
    const double top = *peak;
    for (double& v : learned.Values)
        v /= top;
    learned.PeakIndex = static_cast<int>(peak - learned.Values.begin());
    // The decay beyond the values held: the log-linear slope between the fall to 60 % and
    // the last value above 10 % of the peak.
    int from = learned.PeakIndex;
    while (from + 1 < static_cast<int>(learned.Values.size()) && learned.Values[from] > 0.6)
        ++from;
    int to = from;
    while (to + 1 < static_cast<int>(learned.Values.size()) && learned.Values[to + 1] > 0.1)
        ++to;
    learned.TailSamples = shape.TailSamples;
    if (to > from + 2) {
        const double slope =
            (std::log(learned.Values[to]) - std::log(learned.Values[from])) / (to - from);
        if (slope < 0)
            learned.TailSamples = -1.0 / slope;
    }
    learned.Extent = 0;
    for (int x = static_cast<int>(learned.Values.size()) - 1; x >= 0; --x) {
        if (learned.Values[x] >= 0.05) {
            learned.Extent = x + 1;
            break;
        }
    }
    if (learned.Extent >= static_cast<int>(learned.Values.size())) {
        learned.Extent += static_cast<int>(
            std::ceil(learned.TailSamples * std::log(learned.Values.back() / 0.05)));
    }
    return learned;
}

// Holds the shape's tail out to `length` samples, or until it falls below kNegligible, so
// that evaluating it needs no exponential; beyond that it is 0.
void ExtendShape(EventShape& shape, int length) {
    const int held = static_cast<int>(shape.Values.size());
    if (held == 0)
        return;
    const double last = shape.Values.back();
    for (int x = held; x < length; ++x) {
        const double value = last * std::exp(-(x - held + 1) / shape.TailSamples);
        if (std::fabs(value) < kNegligible)
            break;
        shape.Values.push_back(value);
    }
    shape.EndsAtZero = true;
}

// The record's events (onset off the evoked one) as miniatures, each marked Clean when it
// measures a quantum. An event the fit split in two (parts within the rise time of each
// other whose sum is nearer the typical quantum `quantum` than the larger part is) counts as
// one with the parts' sum. A clean event lies inside the record with its rise and peak, is
// at least kMinQuantumNoiseSDs noise SDs, starts neither near the stimulus of a stimulated
// record (at `evokedAt`, where it may be the response itself) nor on a potential raised above the
// record's level by more than half the larger of `threshold` and 4 noise SDs (an EPP's tail or an
// action potential, whose time course the learned shape need not follow: the raise is read from the
// samples, the other events taken off).
std::vector<FittedEvent> QuantumEvents(const Work& w, const EventShape& shape, const Geometry& g,
                                       double evokedAt, double threshold, double quantum) {
    std::vector<FittedEvent> events;
    for (size_t j = 0; j < w.Onsets.size(); ++j)
        events.push_back({w.Onsets[j], w.Amplitudes[j], false});
    std::sort(events.begin(), events.end(),
              [](const FittedEvent& a, const FittedEvent& b) { return a.Onset < b.Onset; });
    std::vector<FittedEvent> merged;
    std::vector<std::vector<size_t>> parts;  // indices into `events` of each merged event
    for (size_t j = 0; j < events.size(); ++j) {
        if (!merged.empty() && quantum > 0 &&
            events[j].Onset - merged.back().Onset < shape.PeakIndex) {
            const double sum = merged.back().Amplitude + events[j].Amplitude;
            const double larger = std::max(merged.back().Amplitude, events[j].Amplitude);
            if (std::fabs(sum - quantum) < std::fabs(larger - quantum)) {
                merged.back().Amplitude = sum;
                parts.back().push_back(j);
                continue;
            }
        }
        merged.push_back(events[j]);
        parts.push_back({j});
    }

    const int n = static_cast<int>(w.V.size());
    const double raised = 0.5 * std::max(threshold, 4.0 * w.NoiseSD);
    for (size_t k = 0; k < merged.size(); ++k) {
        FittedEvent& e = merged[k];
        const bool inside = e.Onset >= g.DetectStep && e.Onset + shape.PeakIndex + g.FitBefore < n;
        const bool nearStimulus = w.Stimulated &&
                                  e.Onset >= std::min<double>(w.Stim, evokedAt) - g.Near &&
                                  e.Onset <= std::max<double>(w.Stim, evokedAt) + g.Near;
        if (!inside || nearStimulus || !(e.Amplitude >= kMinQuantumNoiseSDs * w.NoiseSD) ||
            !(e.Amplitude > 0)) {
            continue;
        }
        // The potential the event starts from, above the record's level, without the other
        // events.
        const int from = std::max(0, static_cast<int>(e.Onset) - g.DetectStep);
        const int to = static_cast<int>(e.Onset);
        double base = 0;
        for (int i = from; i <= to; ++i) {
            double others = 0;
            for (size_t m = 0; m < events.size(); ++m) {
                if (std::find(parts[k].begin(), parts[k].end(), m) == parts[k].end())
                    others += events[m].Amplitude * shape.at(i - events[m].Onset);
            }
            base += w.V[i] - w.Level - others;
        }
        base /= to - from + 1;
        e.Clean = std::fabs(base) <= raised;
    }
    return merged;
}

}  // namespace

EventShape AnalyticEventShape(double riseMs, double decayMs, double membraneMs, double intervalMs,
                              int length) {
    EventShape shape;
    length = std::max(length, 2);
    shape.Values.resize(length);
    // The conductance exp(-s/decay) - exp(-s/fast), fast = rise x decay / (rise + decay),
    // convolved with the membrane's exp(-s/membrane) / membrane.
    const double fast = riseMs * decayMs / (riseMs + decayMs);
    auto filtered = [membraneMs](double tau, double s) {
        if (std::fabs(tau - membraneMs) < 1e-9)
            return s / membraneMs * std::exp(-s / tau);
        return tau / (tau - membraneMs) * (std::exp(-s / tau) - std::exp(-s / membraneMs));
    };
    for (int x = 0; x < length; ++x) {
        const double s = x * intervalMs;
        shape.Values[x] = filtered(decayMs, s) - filtered(fast, s);
    }
    const auto peak = std::max_element(shape.Values.begin(), shape.Values.end());
    const double top = *peak > 0 ? *peak : 1.0;
    for (double& v : shape.Values)
        v /= top;
    shape.PeakIndex = static_cast<int>(peak - shape.Values.begin());
    shape.TailSamples = std::max(decayMs, membraneMs) / intervalMs;
    shape.Extent = length;
    for (int x = length - 1; x >= 0; --x) {
        if (shape.Values[x] >= 0.05) {
            shape.Extent = x + 1;
            break;
        }
    }
    return shape;
}

EventAnalysis AnalyseEvents(std::span<const EventRecordInput> records, double sampleInterval,
                            const EventAnalysisOptions& options) {
    return AnalyseEvents(
        records.size(), [records](size_t r) { return records[r]; }, sampleInterval, options);
}

EventAnalysis AnalyseEvents(size_t count, const EventRecordReader& read, double sampleInterval,
                            const EventAnalysisOptions& options) {
    EventAnalysis result;
    result.Records.resize(count);
    const Geometry g = eventfit::MakeGeometry(
        std::isfinite(sampleInterval) && sampleInterval > 0 ? sampleInterval * 1000.0 : 0.01);

    // Each pass reads a record, works on its values and lets them go before the next.
    std::vector<Work> work(count);
    const auto values = [&](size_t r) -> Work& {
        work[r].V = read(r).Millivolts;
        return work[r];
    };
    const auto release = [&](Work& w) { w.V = {}; };

    int longest = 0;
    for (size_t r = 0; r < count; ++r) {
        const EventRecordInput input = read(r);
        Work& w = work[r];
        RecordEvents& out = result.Records[r];
        w.V = input.Millivolts;
        const int n = static_cast<int>(w.V.size());
        w.Stim = std::clamp(input.StimulusIndex, 0, n);
        w.Stimulated = input.Stimulated;
        const bool finite =
            std::all_of(w.V.begin(), w.V.end(), [](double v) { return std::isfinite(v); });
        if (finite && n >= kMinRecordSamples) {
            out.ActionPotential =
                *std::max_element(w.V.begin(), w.V.end()) > options.ActionPotentialLevel;
            std::vector<double> before(w.V.begin(), w.V.begin() + w.Stim);
            if (before.size() >= 3) {
                out.RestingPotential = Median(before);
                out.NoiseSD = RobustSD(before);
            }
            if (!out.ActionPotential) {
                w.Usable = true;
                w.NoiseSD = out.NoiseSD.value_or(0.0);
                w.RiseSD = RobustSD(Rises(w.V, g));
                longest = std::max(longest, n);
            }
        }
        release(w);
    }

    // The time course: the generic one, then what the records' events show.
    const int length = std::min(longest, Samples(kShapeMs, g.IntervalMs));
    result.Shape = AnalyticEventShape(kGenericRiseMs, kGenericDecayMs, kGenericMembraneMs,
                                      g.IntervalMs, std::max(length, 2));
    ExtendShape(result.Shape, longest);
    for (int iteration = 0; iteration < kShapeIterations && length > 0; ++iteration) {
        ShapeAverage spontaneous(length, true, g.Cluster);
        ShapeAverage any(length, false, g.Cluster);
        for (size_t r = 0; r < count; ++r) {
            if (!work[r].Usable)
                continue;
            Work& w = values(r);
            FitEvents(w, result.Shape, g, std::nullopt, 0.0, 0.0);
            RecordEvents quiet;
            MeasureQuiet(w, result.Shape, g, quiet);
            if (quiet.NoiseSD)
                w.NoiseSD = *quiet.NoiseSD;
            spontaneous.Add(w, result.Shape);
            any.Add(w, result.Shape);
            release(w);
        }
        int used = spontaneous.Used;
        std::optional<EventShape> learned = spontaneous.Learn(result.Shape);
        if (!learned) {
            learned = any.Learn(result.Shape);
            used = any.Used;
        }
        if (learned) {
            result.Shape = std::move(*learned);
            ExtendShape(result.Shape, longest);
            result.ShapeEvents = used;
        }
    }

    // The evoked onset: where the events of the stimulated records cluster near the stimulus.
    std::vector<double> offsets;
    for (Work& w : work) {
        if (!w.Usable || !w.Stimulated)
            continue;
        for (double o : w.Onsets) {
            if (std::fabs(o - w.Stim) <= g.Cluster)
                offsets.push_back(o - w.Stim);
        }
    }
    if (offsets.size() >= 3) {
        // The median, refined to a fraction of a sample by the mean of the events around it.
        const double median = Median(offsets);
        double sum = 0;
        int near = 0;
        for (double o : offsets) {
            if (std::fabs(o - median) <= g.SameEvent) {
                sum += o;
                ++near;
            }
        }
        result.EvokedOffset = sum / near;
        result.OffsetEvents = near;
    }

    // The typical miniature (the events away from the stimulus) and the threshold: given, or
    // from the miniatures and the noise.
    std::vector<double> miniatures, noise;
    for (const Work& w : work) {
        if (!w.Usable)
            continue;
        noise.push_back(w.NoiseSD);
        for (size_t j = 0; j < w.Onsets.size(); ++j) {
            if (!w.Stimulated ||
                std::fabs(w.Onsets[j] - w.Stim - result.EvokedOffset) > g.Cluster) {
                miniatures.push_back(w.Amplitudes[j]);
            }
        }
    }
    const double quantum = miniatures.size() >= 3 ? Median(miniatures) : 0.0;
    const double floor = noise.empty() ? 0.0 : 4.0 * Median(noise);
    result.AutomaticThreshold = std::max(floor, 0.5 * quantum);
    result.Threshold = options.Threshold && std::isfinite(*options.Threshold)
                           ? *options.Threshold
                           : result.AutomaticThreshold;

    // Every record again, the evoked component held at its onset.
    for (size_t r = 0; r < count; ++r) {
        if (!work[r].Usable)
            continue;
        Work& w = values(r);
        RecordEvents& out = result.Records[r];
        std::optional<double> evoked;
        if (w.Stimulated)
            evoked = w.Stim + result.EvokedOffset;
        FitEvents(w, result.Shape, g, evoked, result.Threshold, quantum);
        MeasureQuiet(w, result.Shape, g, out);
        out.Fitted = true;
        if (w.Stimulated)
            out.EvokedAmplitude = w.EvokedAmplitude;
        out.Miniatures = QuantumEvents(w, result.Shape, g, w.Stim + result.EvokedOffset,
                                       result.Threshold, quantum);
        release(w);
    }

    for (RecordEvents& out : result.Records) {
        out.Released = out.EvokedAmplitude && *out.EvokedAmplitude >= result.Threshold;
    }
    return result;
}

}  // namespace talvane
