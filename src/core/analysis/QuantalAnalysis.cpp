#include "core/analysis/QuantalAnalysis.h"

#include <algorithm>
#include <cmath>

#include "core/model/Drugs.h"
#include "core/model/SweepComputation.h"

namespace talvane {

double DefaultFailureThreshold(std::span<const double> noiseSDs) {
    double sum = 0.0;
    int count = 0;
    for (double sd : noiseSDs) {
        if (!std::isfinite(sd))
            continue;
        sum += sd;
        ++count;
    }
    if (count == 0)
        return 0.0;
    const double threshold = 3.0 * sum / count;
    return std::isfinite(threshold) ? threshold : 0.0;
}

QuantalAnalysis AnalyseQuantalContent(std::span<const double> amplitudes, double threshold,
                                      std::optional<double> miniatureAmplitude) {
    QuantalAnalysis a;
    a.Threshold = std::isnan(threshold) ? 0.0 : threshold;
    a.IsFailure.assign(amplitudes.size(), false);

    std::vector<double> counted;  // failures as 0
    counted.reserve(amplitudes.size());
    for (size_t i = 0; i < amplitudes.size(); ++i) {
        const double v = amplitudes[i];
        if (!std::isfinite(v))
            continue;
        const bool failure = v < a.Threshold;
        a.IsFailure[i] = failure;
        if (failure)
            ++a.Failures;
        counted.push_back(failure ? 0.0 : v);
    }
    a.N = static_cast<int>(counted.size());
    if (a.N == 0)
        return a;

    double sum = 0.0;
    for (double v : counted)
        sum += v;
    a.Mean = sum / a.N;
    if (a.N > 1) {
        double squares = 0.0;
        for (double v : counted)
            squares += (v - a.Mean) * (v - a.Mean);
        a.SD = std::sqrt(squares / (a.N - 1));
    }
    if (a.N > 1 && a.Mean > 0.0) {
        a.CV = a.SD / a.Mean;
        if (*a.CV > 0.0)
            a.CvM = 1.0 / (*a.CV * *a.CV);
    }
    if (a.Failures > 0) {
        a.FailuresM = std::log(static_cast<double>(a.N) / a.Failures);
    }
    if (miniatureAmplitude && std::isfinite(*miniatureAmplitude) && *miniatureAmplitude > 0.0) {
        a.MiniatureAmplitude = *miniatureAmplitude;
        a.DirectM = a.Mean / *miniatureAmplitude;
    }
    // Sums of absurd magnitudes can overflow: what did not come out finite is not there.
    for (std::optional<double>* value : {&a.CV, &a.CvM, &a.DirectM}) {
        if (*value && !std::isfinite(**value))
            value->reset();
    }
    if (!std::isfinite(a.Mean) || !std::isfinite(a.SD)) {
        a.Mean = 0.0;
        a.SD = 0.0;
        a.CV.reset();
        a.CvM.reset();
        a.DirectM.reset();
    }
    return a;
}

MiniatureEstimate FindMiniatureAmplitude(std::span<const std::vector<double>> records,
                                         double threshold) {
    MiniatureEstimate estimate;
    double sum = 0.0;
    for (const std::vector<double>& record : records) {
        if (record.empty() ||
            !std::all_of(record.begin(), record.end(), [](double v) { return std::isfinite(v); })) {
            continue;
        }
        std::vector<double> sorted = record;
        const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        const double median = *middle;
        const double largest = *std::max_element(record.begin(), record.end()) - median;
        if (!(largest >= threshold) || !std::isfinite(largest))
            continue;
        sum += largest;
        ++estimate.EventsFound;
    }
    if (estimate.EventsFound > 0 && std::isfinite(sum)) {
        estimate.MeanAmplitude = sum / estimate.EventsFound;
    } else {
        estimate.EventsFound = 0;
    }
    return estimate;
}

Histogram AmplitudeHistogram(std::span<const double> values, int bins) {
    Histogram h;
    double lo = 0.0, hi = 0.0;
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (!any)
        return h;
    bins = std::max(bins, 1);
    if (hi == lo) {
        lo -= 0.5;
        hi += 0.5;
    }
    double width = (hi - lo) / bins;
    if (!std::isfinite(width) || !(width > 0.0))
        return h;
    h.Edges.resize(static_cast<size_t>(bins) + 1);
    for (int i = 0; i < bins; ++i)
        h.Edges[i] = lo + i * width;
    h.Edges[bins] = hi;
    h.Counts.assign(static_cast<size_t>(bins), 0);
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        // The bin whose edges hold v; the last bin keeps its upper edge.
        const auto upper = std::upper_bound(h.Edges.begin(), h.Edges.end(), v);
        const int bin = std::clamp(static_cast<int>(upper - h.Edges.begin()) - 1, 0, bins - 1);
        ++h.Counts[bin];
    }
    return h;
}

ExpectedRelease ExpectedQuantalContent(const RecordConditions& conditions, const TModel& model) {
    // The model's own release rule, under the bath the record was taken in.
    TModel bath = model;
    bath.NaOut = conditions.NaOut;
    bath.KOut = conditions.KOut;
    bath.ClOut = conditions.ClOut;
    bath.CaOut = conditions.CaOut;
    bath.MgOut = conditions.MgOut;
    for (size_t i = 0; i < Drugs().size(); ++i)
        bath.*(Drugs()[i].Conc) = conditions.DrugConc[i];
    const TransmitterRelease release = ReleaseFromBath(bath);

    ExpectedRelease e;
    e.ConductionBlocked = release.ConductionBlocked;
    if (!(release.p >= 0.0 && release.p <= 1.0) ||
        !(release.nSites >= 0.0 && std::isfinite(release.nSites))) {
        e.Defined = false;
        return e;
    }
    e.P = release.p;
    e.NSites = release.nSites;
    e.M = release.p * release.nSites;
    return e;
}

}  // namespace talvane
