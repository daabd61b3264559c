/*
 * Estimates how many transmitter quanta a nerve stimulus releases, from measured amplitudes and
 * from the model. AnalyseQuantalContent filters and corrects the amplitudes, then derives m by
 * failures, by the coefficient of variation and by the ratio to the miniatures; the last two
 * together may give binomial parameters. Its steps depend on their order: the noise variance from
 * the failures feeds the quantal CV, and both feed the CV method. AmplitudeHistogram makes the
 * bins that PoissonPrediction fills with expected counts, and ExpectedQuantalContent asks the
 * model's release rule for the same quantity.
 */
#include "core/analysis/QuantalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "core/analysis/RobustStatistics.h"
#include "core/model/Drugs.h"
#include "core/model/SweepComputation.h"

namespace talvane {

namespace {

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

// (n - 1) variance; 0 for fewer than two values.
double Variance(const std::vector<double>& values) {
    // One value would make the divisor n - 1 zero.
    if (values.size() < 2)
        return 0.0;
    const double mean = Mean(values);
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return squares / static_cast<double>(values.size() - 1);
}

// Turns an overflow or NaN into an empty result, so a number that is present in an optional can be
// used without another test.
std::optional<double> Finite(double value) {
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The CV method's m of amplitudes whose noise variance is `noise` (mV^2) and whose quanta vary
// in size by `quantalCV`; empty where the variance does not exceed the noise.
std::optional<double> CvEstimate(const std::vector<double>& amplitudes, double noise,
                                 double quantalCV) {
    if (amplitudes.size() < 2)
        return std::nullopt;
    const double mean = Mean(amplitudes);
    const double variance = Variance(amplitudes);
    // Written as negations so that NaN fails too. The second test keeps the divisor below above 0.
    if (!(mean > 0) || !(variance - noise > 0))
        return std::nullopt;
    // Mean 2, variance 1.25, noise 0.25 and quantal CV 0.5 give 1.25 x 4 / 1 = 5.
    return Finite((1.0 + quantalCV * quantalCV) * mean * mean / (variance - noise));
}

// An index below `n` drawn from `generator`, uniformly (the top partial range of the 32-bit
// draws is rejected). Not std::uniform_int_distribution, whose algorithm each standard library
// chooses: the resamplings, and so the standard error, would differ between the desktop and the
// browser edition.
uint32_t PickIndex(std::mt19937& generator, uint32_t n) {
    // Unsigned wrap-around makes 0 - n equal 2^32 - n. For n = 10 the remainder is 6, so draws 0
    // to 5 are rejected and the remaining count is a multiple of 10. n must not be 0.
    const uint32_t rejected = (0u - n) % n;  // 2^32 mod n: the draws below it are rejected
    for (;;) {
        const uint32_t draw = static_cast<uint32_t>(generator());
        if (draw >= rejected)
            return draw % n;
    }
}

// The standard deviation of the CV method's m over resamplings of the records with
// replacement (the failures' noise variance taken again from each resampling's failures).
std::optional<double> BootstrapCvSE(const std::vector<double>& amplitudes,
                                    const std::vector<bool>& failure, bool noiseMeasured,
                                    double quantalCV) {
    const size_t n = amplitudes.size();
    if (n < 2)
        return std::nullopt;
    // The fixed seed, with a generator whose sequence the C++ standard defines, repeats the same
    // resamplings on each call.
    std::mt19937 generator(20260101u);
    std::vector<double> sample(n), failures, estimates;
    for (int b = 0; b < kBootstrapResamplings; ++b) {
        failures.clear();
        for (size_t i = 0; i < n; ++i) {
            // One index picks both the amplitude and its failure flag, so the two stay paired in
            // the resampling.
            const size_t k = PickIndex(generator, static_cast<uint32_t>(n));
            sample[i] = amplitudes[k];
            if (failure[k])
                failures.push_back(amplitudes[k]);
        }
        // Noise is subtracted only if the main estimate did so. A resampling with fewer than two
        // failures has no variance to offer and uses 0.
        const double noise = noiseMeasured && failures.size() >= 2 ? Variance(failures) : 0.0;
        if (const std::optional<double> m = CvEstimate(sample, noise, quantalCV))
            estimates.push_back(*m);
    }
    // Resamplings without an estimate were skipped. Fewer than 200 of the 400 left would be too
    // few to describe the spread.
    if (estimates.size() < kBootstrapResamplings / 2)
        return std::nullopt;
    return Finite(std::sqrt(Variance(estimates)));
}

}  // namespace

double NonLinearCorrected(double v, double drivingForce) {
    // v below the driving force keeps the denominator above 0. With 90 mV, a v of 30 becomes 30 /
    // (1 - 1/3) = 45.
    if (!(drivingForce > 0) || !std::isfinite(drivingForce) || !(v < drivingForce))
        return v;
    return v / (1.0 - v / drivingForce);
}

QuantalAnalysis AnalyseQuantalContent(const QuantalInput& input, const QuantalOptions& options) {
    QuantalAnalysis a;
    // Decided once, so the reported flag tells whether the correction was really applied, not
    // merely asked for.
    a.NonLinearCorrected = options.NonLinearCorrection && options.DrivingForce > 0 &&
                           std::isfinite(options.DrivingForce);
    // Evoked amplitudes, failures and miniatures all pass through this, which keeps their ratios
    // on one scale.
    auto corrected = [&](double v) {
        return a.NonLinearCorrected ? NonLinearCorrected(v, options.DrivingForce) : v;
    };
    std::vector<double> amplitudes, failures, miniatures;
    std::vector<bool> failed;
    for (size_t i = 0; i < input.Amplitudes.size(); ++i) {
        const double v = input.Amplitudes[i];
        // Skipped before either push, so amplitudes and failed keep matching indices, which
        // BootstrapCvSE relies on.
        if (!std::isfinite(v))
            continue;
        amplitudes.push_back(corrected(v));
        // An amplitude without a Released entry counts as a release, not a failure.
        failed.push_back(i < input.Released.size() && !input.Released[i]);
        if (failed.back()) {
            ++a.Failures;
            failures.push_back(corrected(v));
        }
    }
    // The quanta: the miniatures within kQuantumWindow of their median (an event the fit made
    // of noise, or of the misfit of a large response, falls outside; quanta of one size do
    // not).
    for (double v : input.Miniatures) {
        if (std::isfinite(v))
            miniatures.push_back(corrected(v));
    }
    if (!miniatures.empty()) {
        const double median = Median(miniatures);
        // With a median of 1 mV, events from 0.5 to 1.5 mV stay.
        std::erase_if(miniatures, [median](double v) {
            return !(std::fabs(v - median) <= kQuantumWindow * std::fabs(median));
        });
        a.MiniaturesLeftOut = static_cast<int>(input.Miniatures.size() - miniatures.size());
    }
    a.N = static_cast<int>(amplitudes.size());
    if (a.Failures > 0) {
        // With N = 100 and 20 failures, m = ln 5 = 1.61 and its standard error is sqrt(80 / 100 /
        // 20) = 0.2. The casts prevent integer division.
        a.FailuresM = std::log(static_cast<double>(a.N) / a.Failures);
        a.FailuresMSE = std::sqrt(static_cast<double>(a.N - a.Failures) / a.N / a.Failures);
    }
    if (a.Failures >= kMinNoiseFailures)
        a.NoiseVariance = Finite(Variance(failures));
    // Without a measured noise variance the formulas below run with 0, which means no noise
    // correction.
    const double noise = a.NoiseVariance.value_or(0.0);

    a.Miniatures = static_cast<int>(miniatures.size());
    if (!miniatures.empty()) {
        a.MiniatureAmplitude = Finite(Mean(miniatures));
        if (miniatures.size() >= 2) {
            a.MiniatureSD = Finite(std::sqrt(Variance(miniatures)));
            if (a.MiniatureSD)
                a.MiniatureSE = *a.MiniatureSD / std::sqrt(static_cast<double>(miniatures.size()));
        }
        if (a.MiniatureAmplitude && a.MiniatureSD && *a.MiniatureAmplitude > 0) {
            // Miniatures can vary less than the noise estimate; the floor at 0 keeps the square
            // root defined. With SD 0.5, noise 0.09 and mean 1 the CV is sqrt(0.16) = 0.4.
            const double spread = std::max(0.0, *a.MiniatureSD * *a.MiniatureSD - noise);
            a.QuantalCV = std::sqrt(spread) / *a.MiniatureAmplitude;
        }
    }
    // The miniature results above are still returned when there are no evoked amplitudes.
    if (a.N == 0)
        return a;

    a.Mean = Mean(amplitudes);
    const double variance = Variance(amplitudes);
    a.SD = std::sqrt(variance);
    // Huge amplitudes can overflow the sums. The estimates by CV and by ratio are then left empty,
    // while the failures' and miniatures' results stay.
    if (!std::isfinite(a.Mean) || !std::isfinite(a.SD)) {
        a.Mean = a.SD = 0;
        return a;
    }
    if (a.N > 1 && a.Mean > 0) {
        a.CV = a.SD / a.Mean;
        if (variance > 0)
            a.CvMUncorrected = Finite(a.Mean * a.Mean / variance);
        // Without a measured quantal CV the factor 1 + CVq^2 becomes 1.
        const double quantal = a.QuantalCV.value_or(0.0);
        a.CvM = CvEstimate(amplitudes, noise, quantal);
        if (a.CvM)
            a.CvMSE = BootstrapCvSE(amplitudes, failed, a.NoiseVariance.has_value(), quantal);
    }
    if (a.MiniatureAmplitude && *a.MiniatureAmplitude > 0) {
        a.DirectM = Finite(a.Mean / *a.MiniatureAmplitude);
        if (a.DirectM && a.MiniatureSE && a.N > 1) {
            // Relative errors of the two means combine as a root of squares: 0.03 and 0.04 give
            // 0.05, so m = 4 has an error of 0.2. A mean of 0 makes the product NaN, which Finite
            // turns into empty.
            const double meanError = a.SD / std::sqrt(static_cast<double>(a.N)) / a.Mean;
            const double quantumError = *a.MiniatureSE / *a.MiniatureAmplitude;
            a.DirectMSE = Finite(std::fabs(*a.DirectM) * std::hypot(meanError, quantumError));
        }
    }
    // Binomial release: the CV method's m above the direct one by more than chance allows.
    if (a.CvM && a.DirectM && a.CvMSE && a.DirectMSE && *a.DirectM > 0 &&
        *a.CvM - *a.DirectM > 2.0 * std::hypot(*a.CvMSE, *a.DirectMSE)) {
        // DirectM 6 and CvM 10 give p = 0.4 and n = 15. The condition above makes CvM the larger,
        // so p is above 0 and can divide.
        const double p = 1.0 - *a.DirectM / *a.CvM;
        a.BinomialP = p;
        a.BinomialN = *a.DirectM / p;
    }
    return a;
}

Histogram AmplitudeHistogram(std::span<const double> values, int bins) {
    Histogram h;
    double lo = 0.0, hi = 0.0;
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        // The first finite value sets both ends; starting from 0 would stretch the range to
        // include 0.
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (!any)
        return h;
    bins = std::max(bins, 1);
    // Equal values would give bins of width 0, so the range is widened by 0.5 on each side.
    if (hi == lo) {
        lo -= 0.5;
        hi += 0.5;
    }
    double width = (hi - lo) / bins;
    // The range itself can overflow, or be too small to divide; either way no bins are returned.
    if (!std::isfinite(width) || !(width > 0.0))
        return h;
    h.Edges.resize(static_cast<size_t>(bins) + 1);
    for (int i = 0; i < bins; ++i)
        h.Edges[i] = lo + i * width;
    // Set exactly, since lo + bins x width may round to just beside the maximum.
    h.Edges[bins] = hi;
    h.Counts.assign(static_cast<size_t>(bins), 0);
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        // The bin whose edges hold v; the last bin keeps its upper edge.
        const auto upper = std::upper_bound(h.Edges.begin(), h.Edges.end(), v);
        // upper_bound finds the first edge above v. With edges 0, 1, 2 the value 1 goes to bin 1;
        // the value 2 finds no edge above it, and the clamp brings it back from 2 to bin 1.
        const int bin = std::clamp(static_cast<int>(upper - h.Edges.begin()) - 1, 0, bins - 1);
        ++h.Counts[bin];
    }
    return h;
}

std::vector<double> PoissonPrediction(const Histogram& histogram, int n, double m, double quantum,
                                      double quantumSD, double noiseSD) {
    std::vector<double> counts;
    // The size test also rejects a histogram without bins, which has no edges at all.
    if (!(m >= 0) || !std::isfinite(m) || !(quantum > 0) || !std::isfinite(quantum) || n < 1 ||
        histogram.Edges.size() != histogram.Counts.size() + 1) {
        return counts;
    }
    counts.assign(histogram.Counts.size(), 0.0);
    const double q2 = std::isfinite(quantumSD) ? quantumSD * quantumSD : 0.0;
    const double n2 = std::isfinite(noiseSD) ? noiseSD * noiseSD : 0.0;
    // The Poisson SD is sqrt(m), so the sum runs past 8 SDs above the mean, and the extra 8 covers
    // small m. For m = 4 it stops at k = 28.
    const int most = static_cast<int>(std::ceil(m + 8.0 * std::sqrt(m) + 8.0));
    double chance = std::exp(-m);  // of k quanta
    for (int k = 0; k <= most; ++k) {
        // Each chance follows from the one before, which avoids large powers and factorials: for m
        // = 2 they run 0.135, 0.271, 0.271.
        if (k > 0)
            chance *= m / k;
        const double centre = k * quantum;
        // Variances add: the noise enters once per record, the quantal variance once for each
        // quantum.
        const double spread = std::sqrt(n2 + k * q2);
        for (size_t b = 0; b < counts.size(); ++b) {
            const double lo = histogram.Edges[b];
            const double hi = histogram.Edges[b + 1];
            double inside = 0;
            if (spread > 0) {
                // The normal distribution's share below x, written with erfc; a bin's share is the
                // difference between its two edges.
                auto below = [&](double x) {
                    return 0.5 * std::erfc(-(x - centre) / (spread * std::sqrt(2.0)));
                };
                inside = below(hi) - below(lo);
            } else {
                const bool last = b + 1 == counts.size();
                // With no spread the whole chance falls into a single bin, chosen by the same edge
                // rule as AmplitudeHistogram, or into none when the centre lies outside the range.
                inside = (centre >= lo && (centre < hi || (last && centre <= hi))) ? 1.0 : 0.0;
            }
            counts[b] += n * chance * inside;
        }
    }
    return counts;
}

ExpectedRelease ExpectedQuantalContent(const RecordConditions& conditions, const TModel& model) {
    // The model's own release rule, under the bath the record was taken in.
    TModel bath = model;
    // The record's ions and drugs overwrite those in the copy, while other settings, such as the
    // half-effect concentrations, stay the model's.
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
    // The negated ranges also catch a NaN p or site count. ConductionBlocked is already set and is
    // reported even then.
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
