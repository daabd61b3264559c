#include "core/analysis/EventFit.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/LinearSolve.h"
#include "core/analysis/RobustStatistics.h"

namespace talvane::eventfit {

namespace {

constexpr double kDetectStepMs = 0.1;  // rise measured over this step to find events
constexpr double kFitBeforeMs = 0.3;   // an onset is fitted over this before it...
constexpr double kFitAfterMs = 0.8;    // ... and this after it
constexpr double kClusterMs = 0.3;     // events this near the stimulus fix the evoked onset
constexpr double kSameEventMs = 0.03;  // onsets this near stand for one event
constexpr double kNearMs = 0.6;        // events this near the evoked onset are decided again
constexpr double kDetectSigmas = 5.0;  // a rise of this many SDs of the rise noise is an event
constexpr int kDetectRounds = 3;
constexpr int kRefinePasses = 2;
constexpr int kMaxEvents = 150;          // per record
constexpr double kOnsetStep = 0.5;       // samples between the onsets tried
constexpr double kOverlapQuanta = 0.65;  // see ResolveNearEvoked

}  // namespace

int Samples(double ms, double intervalMs) {
    return std::max(1, static_cast<int>(std::lround(ms / intervalMs)));
}

Geometry MakeGeometry(double intervalMs) {
    Geometry g;
    g.IntervalMs = intervalMs;
    g.DetectStep = Samples(kDetectStepMs, intervalMs);
    g.FitBefore = Samples(kFitBeforeMs, intervalMs);
    g.FitAfter = Samples(kFitAfterMs, intervalMs);
    g.Cluster = Samples(kClusterMs, intervalMs);
    g.SameEvent = Samples(kSameEventMs, intervalMs);
    g.Near = Samples(kNearMs, intervalMs);
    return g;
}

// The fitted model of a record at sample i.
double Model(const Work& w, const EventShape& shape, int i) {
    double value = w.Level;
    if (w.Evoked && !w.EvokedHeld)
        value += w.EvokedAmplitude * shape.at(i - *w.Evoked);
    for (size_t j = 0; j < w.Onsets.size(); ++j)
        value += w.Amplitudes[j] * shape.at(i - w.Onsets[j]);
    return value;
}

// Least squares over the whole record: the baseline level, the evoked component and every
// miniature. Leaves the previous values when the system is singular.
bool FitAmplitudes(Work& w, const EventShape& shape) {
    const int n = static_cast<int>(w.V.size());
    const bool evoked = w.Evoked && !w.EvokedHeld;
    const int events = static_cast<int>(w.Onsets.size()) + (evoked ? 1 : 0);
    const int p = 1 + events;
    std::vector<double> onsets;
    if (evoked)
        onsets.push_back(*w.Evoked);
    onsets.insert(onsets.end(), w.Onsets.begin(), w.Onsets.end());

    SymmetricMatrix normal(p);
    std::vector<double> rhs(p, 0.0);
    std::vector<double> x(p);
    for (int i = 0; i < n; ++i) {
        x[0] = 1.0;
        for (int k = 0; k < events; ++k)
            x[1 + k] = shape.at(i - onsets[k]);
        for (int r = 0; r < p; ++r) {
            if (x[r] == 0.0)
                continue;
            rhs[r] += x[r] * w.V[i];
            for (int c = r; c < p; ++c)
                normal.at(r, c) += x[r] * x[c];
        }
    }
    for (int r = 0; r < p; ++r) {
        for (int c = 0; c < r; ++c)
            normal.at(r, c) = normal.at(c, r);
    }
    const std::optional<std::vector<double>> solution = SolveLinear(normal, rhs);
    if (!solution)
        return false;
    w.Level = (*solution)[0];
    int k = 1;
    w.EvokedAmplitude = evoked ? (*solution)[k++] : 0.0;
    for (double& a : w.Amplitudes)
        a = (*solution)[k++];
    return true;
}

// The onset in [from, to] at which one event of the shape best fits `data` (a level plus the
// scaled shape, over the fit window around the onset); its amplitude in `amplitude`.
double BestOnset(std::span<const double> data, const EventShape& shape, const Geometry& g,
                 double from, double to, double& amplitude) {
    const int n = static_cast<int>(data.size());
    double bestSsr = INFINITY;
    double best = std::clamp(from, 0.0, n - 1.0);
    amplitude = 0;
    for (double o = std::max(from, 1.0); o <= std::min(to, n - 2.0); o += kOnsetStep) {
        const int lo = std::max(0, static_cast<int>(o) - g.FitBefore);
        const int hi = std::min(n, static_cast<int>(o) + g.FitAfter);
        double s1 = 0, st = 0, stt = 0, sy = 0, sty = 0, syy = 0;
        for (int i = lo; i < hi; ++i) {
            const double t = shape.at(i - o);
            s1 += 1;
            st += t;
            stt += t * t;
            sy += data[i];
            sty += t * data[i];
            syy += data[i] * data[i];
        }
        const double det = s1 * stt - st * st;
        if (!(det > 0))
            continue;
        const double a = (s1 * sty - st * sy) / det;
        const double level = (sy - a * st) / s1;
        const double ssr = syy - level * sy - a * sty;
        // Compare mean squares: windows cut by the record's ends hold fewer samples.
        const double meanSquare = ssr / (hi - lo);
        if (meanSquare < bestSsr) {
            bestSsr = meanSquare;
            best = o;
            amplitude = a;
        }
    }
    return best;
}

// The rise of the values over the detection step at each sample.
std::vector<double> Rises(std::span<const double> values, const Geometry& g) {
    const int n = static_cast<int>(values.size());
    std::vector<double> rise(std::max(0, n - g.DetectStep));
    for (int i = 0; i + g.DetectStep < n; ++i)
        rise[i] = values[i + g.DetectStep] - values[i];
    return rise;
}

// Starts of rises steeper than the noise allows: for each run of samples whose rise over the
// detection step exceeds kDetectSigmas x `riseSD`, its first sample.
std::vector<int> RiseStarts(std::span<const double> residual, const Geometry& g, double riseSD) {
    std::vector<int> starts;
    const std::vector<double> rise = Rises(residual, g);
    const double threshold = kDetectSigmas * std::max(riseSD, 1e-6);
    bool inside = false;
    for (int i = 0; i < static_cast<int>(rise.size()); ++i) {
        const bool above = rise[i] > threshold;
        if (above && !inside)
            starts.push_back(i);
        inside = above;
    }
    return starts;
}

bool NearAny(double onset, const std::vector<double>& onsets, double distance) {
    return std::any_of(onsets.begin(), onsets.end(),
                       [&](double o) { return std::fabs(o - onset) <= distance; });
}

// Finds events in the residual of the present fit and adds them, then fits every onset again
// with the other events taken out. Near the evoked onset nothing is added: ResolveNearEvoked
// decides there. False when no event was added.
bool AddEvents(Work& w, const EventShape& shape, const Geometry& g, std::vector<double>& data) {
    const int n = static_cast<int>(w.V.size());
    for (int i = 0; i < n; ++i)
        data[i] = w.V[i] - Model(w, shape, i);
    bool added = false;
    for (int start : RiseStarts(data, g, w.RiseSD)) {
        if (static_cast<int>(w.Onsets.size()) >= kMaxEvents)
            break;
        double amplitude = 0;
        const double onset =
            BestOnset(data, shape, g, start - 2 * g.DetectStep, start + g.DetectStep, amplitude);
        if (!(amplitude > 0) || NearAny(onset, w.Onsets, g.SameEvent) ||
            (w.Evoked && std::fabs(onset - *w.Evoked) <= g.Near)) {
            continue;
        }
        w.Onsets.push_back(onset);
        w.Amplitudes.push_back(amplitude);
        added = true;
    }
    if (!added)
        return false;
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        FitAmplitudes(w, shape);
        for (size_t j = 0; j < w.Onsets.size(); ++j) {
            for (int i = 0; i < n; ++i)
                data[i] = w.V[i] - Model(w, shape, i) + w.Amplitudes[j] * shape.at(i - w.Onsets[j]);
            const double o = w.Onsets[j];
            w.Onsets[j] =
                BestOnset(data, shape, g, o - g.DetectStep, o + g.DetectStep, w.Amplitudes[j]);
        }
    }
    return true;
}

// Drops the events at the evoked onset or at the onset of an earlier one, refits, then drops
// the events that did not come out positive.
void PruneEvents(Work& w, const EventShape& shape, const Geometry& g) {
    std::vector<double> onsets;
    for (double o : w.Onsets) {
        if ((w.Evoked && std::fabs(o - *w.Evoked) <= g.SameEvent) ||
            NearAny(o, onsets, g.SameEvent)) {
            continue;
        }
        onsets.push_back(o);
    }
    w.Onsets = onsets;
    w.Amplitudes.assign(onsets.size(), 0.0);
    FitAmplitudes(w, shape);
    for (size_t j = w.Onsets.size(); j-- > 0;) {
        if (!(w.Amplitudes[j] > 0)) {
            w.Onsets.erase(w.Onsets.begin() + static_cast<std::ptrdiff_t>(j));
            w.Amplitudes.erase(w.Amplitudes.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
    FitAmplitudes(w, shape);
}

// Least squares of samples y over a window by a level and one or two event shapes, from the
// window's sums. Each Fit returns the sum of squared residuals (infinite when singular).
struct WindowSums {
    double N = 0, Y = 0, YY = 0;  // count, sum of y, sum of y^2
};

// y ~ level + a x u.
double FitOne(const WindowSums& w, double u, double uu, double uy, double& a) {
    const double det = w.N * uu - u * u;
    if (!(det > 1e-12 * w.N * uu))
        return INFINITY;
    a = (w.N * uy - u * w.Y) / det;
    const double level = (w.Y - a * u) / w.N;
    return w.YY - level * w.Y - a * uy;
}

// y ~ level + a x u + b x v.
double FitTwo(const WindowSums& w, double u, double uu, double uy, double v, double vv, double vy,
              double uv, double& a, double& b) {
    SymmetricMatrix normal(3);
    const double m[9] = {w.N, u, v, u, uu, uv, v, uv, vv};
    std::copy(m, m + 9, normal.Values.begin());
    const std::optional<std::vector<double>> x = SolveLinear(normal, {w.Y, uy, vy});
    if (!x)
        return INFINITY;
    a = (*x)[1];
    b = (*x)[2];
    return w.YY - (*x)[0] * w.Y - a * uy - b * vy;
}

// How much the squared residuals of an event of unit amplitude grow when it is fitted
// `shift` samples from its onset: sum over x of (shape(x) - shape(x - shift))^2.
double MisalignmentCost(const EventShape& shape, double shift) {
    double sum = 0;
    const int extent = std::max(shape.Extent, shape.PeakIndex + 1) + static_cast<int>(shift) + 1;
    for (int x = 0; x < extent; ++x) {
        const double d = shape.at(x) - shape.at(x - shift);
        sum += d * d;
    }
    return sum;
}

// The events near the evoked onset, decided again with the evoked component in view. Three
// explanations of the samples around it compete: the evoked component alone; the evoked
// component and one event elsewhere, both at least `threshold` and kOverlapQuanta of the
// typical miniature `quantum` (a response and a miniature overlapping it: the two are each
// at least about a quantum, where one event split in two would give halves); one event elsewhere
// alone, at least `threshold` (a miniature near the stimulus that released nothing). An onset off
// the stimulus must earn its place: it wins only when it explains more than the same events moved
// by the onsets' own uncertainty (Geometry::SameEvent) would.
void ResolveNearEvoked(Work& w, const EventShape& shape, const Geometry& g, double threshold,
                       double quantum) {
    const double overlapping = std::max(threshold, kOverlapQuanta * quantum);
    const double e = *w.Evoked;
    const int n = static_cast<int>(w.V.size());
    for (size_t j = w.Onsets.size(); j-- > 0;) {
        if (std::fabs(w.Onsets[j] - e) <= g.Near) {
            w.Onsets.erase(w.Onsets.begin() + static_cast<std::ptrdiff_t>(j));
            w.Amplitudes.erase(w.Amplitudes.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
    FitAmplitudes(w, shape);
    const int lo = std::max(0, static_cast<int>(e) - g.Near - g.FitBefore);
    const int hi = std::min(n, static_cast<int>(e) + g.Near + g.FitAfter);
    std::vector<double> data(w.V.begin(), w.V.end());
    for (size_t j = 0; j < w.Onsets.size(); ++j) {
        for (int i = lo; i < hi; ++i)
            data[i] -= w.Amplitudes[j] * shape.at(i - w.Onsets[j]);
    }
    const double unitCost = MisalignmentCost(shape, g.SameEvent);
    WindowSums sums;
    std::vector<double> atEvoked(hi - lo);
    double u = 0, uu = 0, uy = 0;
    for (int i = lo; i < hi; ++i) {
        const double y = data[i];
        const double t = shape.at(i - e);
        atEvoked[i - lo] = t;
        sums.N += 1;
        sums.Y += y;
        sums.YY += y * y;
        u += t;
        uu += t * t;
        uy += t * y;
    }
    double a = 0, b = 0;
    const double alone = FitOne(sums, u, uu, uy, a);
    double costBoth = INFINITY, bothOnset = 0;
    double costOther = INFINITY, otherOnset = 0;
    for (double o = e - g.Near; o <= e + g.Near; o += kOnsetStep) {
        if (o < 1 || o > n - 2 || std::fabs(o - e) <= g.SameEvent)
            continue;
        double v = 0, vv = 0, vy = 0, uv = 0;
        for (int i = lo; i < hi; ++i) {
            const double t = shape.at(i - o);
            v += t;
            vv += t * t;
            vy += t * data[i];
            uv += t * atEvoked[i - lo];
        }
        double ssr = FitOne(sums, v, vv, vy, b);
        if (b >= threshold) {
            const double cost = ssr + b * b * unitCost;
            if (cost < costOther) {
                costOther = cost;
                otherOnset = o;
            }
        }
        ssr = FitTwo(sums, u, uu, uy, v, vv, vy, uv, a, b);
        if (a >= overlapping && b >= overlapping) {
            const double cost = ssr + std::max(a, b) * std::max(a, b) * unitCost;
            if (cost < costBoth) {
                costBoth = cost;
                bothOnset = o;
            }
        }
    }
    if (costBoth < alone && costBoth <= costOther) {
        w.Onsets.push_back(bothOnset);
        w.Amplitudes.push_back(0.0);
    } else if (costOther < alone) {
        w.Onsets.push_back(otherOnset);
        w.Amplitudes.push_back(0.0);
        w.EvokedHeld = true;
    }
    FitAmplitudes(w, shape);
}

// Finds and fits the events of one record. Every event is first found with its onset free;
// with `evoked`, the events found at that onset become the evoked component, which is then
// fitted at it with the other events.
void FitEvents(Work& w, const EventShape& shape, const Geometry& g, std::optional<double> evoked,
               double threshold, double quantum) {
    w.Onsets.clear();
    w.Amplitudes.clear();
    w.Evoked.reset();
    w.EvokedHeld = false;
    w.EvokedAmplitude = 0;
    w.Level = Median(std::vector<double>(w.V.begin(), w.V.end()));
    FitAmplitudes(w, shape);
    std::vector<double> data(w.V.size());
    for (int round = 0; round < kDetectRounds && AddEvents(w, shape, g, data); ++round)
        PruneEvents(w, shape, g);
    if (!evoked)
        return;
    w.Evoked = evoked;
    PruneEvents(w, shape, g);
    ResolveNearEvoked(w, shape, g, threshold, quantum);
    for (int round = 0; round < kDetectRounds && AddEvents(w, shape, g, data); ++round)
        PruneEvents(w, shape, g);
}

// Noise and resting potential from the samples that no event reaches.
void MeasureQuiet(const Work& w, const EventShape& shape, const Geometry& g, RecordEvents& out) {
    const int n = static_cast<int>(w.V.size());
    std::vector<bool> busy(n, false);
    auto mark = [&](double onset) {
        const int from = std::max(0, static_cast<int>(onset) - g.FitBefore / 3);
        const int to = std::min(n, static_cast<int>(onset) + shape.Extent);
        for (int i = from; i < to; ++i)
            busy[i] = true;
    };
    for (double o : w.Onsets)
        mark(o);
    if (w.Stimulated)
        mark(w.Evoked.value_or(w.Stim));
    std::vector<double> before, quiet;
    for (int i = 0; i < n; ++i) {
        if (busy[i])
            continue;
        quiet.push_back(w.V[i]);
        if (i < w.Stim)
            before.push_back(w.V[i]);
    }
    const std::vector<double>& level = before.size() >= 10 ? before : quiet;
    if (!level.empty())
        out.RestingPotential = Median(level);
    if (quiet.size() >= 10)
        out.NoiseSD = RobustSD(quiet);
}

}  // namespace talvane::eventfit
