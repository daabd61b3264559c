/*
 * Fits the Hill curve to dose-response points by damped least squares, evaluates a fitted curve,
 * and computes a membrane potential from two ions. FitHill checks the points, takes a first guess
 * from Start, then repeats steps built from Gradient and Value until the sum of squares settles.
 * The fit works on log10 EC50 throughout and converts it to a concentration only for the result.
 */
#include "core/analysis/CurveFits.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/LinearSolve.h"

namespace talvane {

namespace {

constexpr int kMaxIterations = 200;
const double kLn10 = std::log(10.0);

// Holding the logarithm of EC50 lets a step of either sign leave the concentration positive, and
// makes equal steps equal ratios of dose.
struct Parameters {
    double Top = 0, LogEc50 = 0, Hill = 1;
};

// 10^(Hill (log10 c - log10 EC50)); 0 for a control with a positive coefficient.
double Ratio(const Parameters& p, double c) {
    // The logarithm of 0 is kept out of the power below. With a negative coefficient the infinite
    // ratio makes the curve 0 at a control, where a rising response starts.
    if (!(c > 0))
        return p.Hill > 0 ? 0.0 : INFINITY;
    return std::pow(10.0, p.Hill * (std::log10(c) - p.LogEc50));
}

double Value(const Parameters& p, double c) {
    const double u = Ratio(p, c);
    return std::isinf(u) ? 0.0 : p.Top / (1.0 + u);
}

// Partial derivatives of the curve at c in Top, log10 EC50 and Hill.
void Gradient(const Parameters& p, double c, double g[3]) {
    const double u = Ratio(p, c);
    // At these limits the general formulas would give NaN, such as 0 times log10(0) for a control.
    // The curve there equals Top or 0 whatever EC50 and Hill are, so only the slope in Top can
    // differ from 0.
    if (u == 0.0 || std::isinf(u) || !std::isfinite(u)) {
        g[0] = std::isinf(u) ? 0.0 : 1.0;
        g[1] = g[2] = 0.0;
        return;
    }
    const double d = (1.0 + u) * (1.0 + u);
    g[0] = 1.0 / (1.0 + u);
    // The ratio falls as log10 EC50 grows and the curve falls as the ratio grows, so the two minus
    // signs cancel here. Only one remains in the slope for Hill.
    g[1] = p.Top * u * p.Hill * kLn10 / d;
    g[2] = -p.Top * u * kLn10 * (std::log10(c) - p.LogEc50) / d;
}

double SumOfSquares(std::span<const DosePoint> points, const Parameters& p) {
    double sum = 0;
    for (const DosePoint& point : points) {
        const double r = point.Response - Value(p, point.Concentration);
        sum += r * r;
    }
    return sum;
}

// A start: the top from the lowest concentrations, EC50 where the response crosses half of
// it, and the coefficient's sign from the direction of the change.
Parameters Start(std::span<const DosePoint> points) {
    std::vector<DosePoint> sorted(points.begin(), points.end());
    std::sort(sorted.begin(), sorted.end(), [](const DosePoint& a, const DosePoint& b) {
        return a.Concentration < b.Concentration;
    });
    // Averages a quarter of the points at each end, at least one, so that with eight or more
    // points a single noisy response does not set the top.
    const size_t quarter = std::max<size_t>(1, sorted.size() / 4);
    double low = 0, high = 0;
    for (size_t i = 0; i < quarter; ++i) {
        low += sorted[i].Response;
        high += sorted[sorted.size() - 1 - i].Response;
    }
    low /= quarter;
    high /= quarter;
    Parameters p;
    // The end with the larger mean magnitude is taken as the top: at low doses the response falls
    // and Hill starts at 1, at high doses it rises and Hill starts at -1.
    const bool falls = std::fabs(low) >= std::fabs(high);
    p.Top = falls ? low : high;
    p.Hill = falls ? 1.0 : -1.0;
    const double half = p.Top / 2;
    double logEc50 = 0;
    bool found = false;
    double lastLog = 0;
    bool haveLast = false;
    for (const DosePoint& point : sorted) {
        if (!(point.Concentration > 0))
            continue;
        const double x = std::log10(point.Concentration);
        if (!found && ((falls && point.Response <= half) || (!falls && point.Response >= half))) {
            // Takes the midpoint in log units between the crossing dose and the dose before it.
            // With responses 10, 9, 4 and 1 at 0, 1e-7, 1e-6 and 1e-5 M, half is 5, the crossing
            // is at 1e-6, and the start is -6.5.
            logEc50 = haveLast ? (x + lastLog) / 2 : x;
            found = true;
        }
        lastLog = x;
        haveLast = true;
    }
    // Without a crossing, the search starts at the highest dose.
    p.LogEc50 = found ? logEc50 : lastLog;
    return p;
}

}  // namespace

std::optional<HillFit> FitHill(std::span<const DosePoint> points) {
    std::vector<double> distinct;
    for (const DosePoint& point : points) {
        if (!std::isfinite(point.Response) || !std::isfinite(point.Concentration) ||
            point.Concentration < 0) {
            return std::nullopt;
        }
        if (point.Concentration > 0)
            distinct.push_back(point.Concentration);
    }
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Controls count towards the four points but not towards the three concentrations: 0, 0, 1e-7
    // and 1e-6 M are refused.
    if (points.size() < 4 || distinct.size() < 3)
        return std::nullopt;

    Parameters p = Start(points);
    double ssr = SumOfSquares(points, p);
    double lambda = 1e-3;
    bool converged = false;
    for (int iteration = 0; iteration < kMaxIterations && !converged; ++iteration) {
        SymmetricMatrix normal(3);
        std::vector<double> rhs(3, 0.0);
        for (const DosePoint& point : points) {
            double g[3];
            Gradient(p, point.Concentration, g);
            // The residual is measured minus fitted, so the solved step is added to the
            // parameters.
            const double r = point.Response - Value(p, point.Concentration);
            for (int i = 0; i < 3; ++i) {
                rhs[i] += g[i] * r;
                for (int j = 0; j < 3; ++j)
                    normal.at(i, j) += g[i] * g[j];
            }
        }
        bool improved = false;
        for (int attempt = 0; attempt < 30 && !improved; ++attempt) {
            SymmetricMatrix damped = normal;
            // Damping grows with each parameter's own diagonal term, which suits their different
            // scales. The floor still damps a parameter the points hardly respond to.
            for (int i = 0; i < 3; ++i)
                damped.at(i, i) += lambda * std::max(normal.at(i, i), 1e-12);
            const std::optional<std::vector<double>> step = SolveLinear(damped, rhs);
            if (!step) {
                lambda *= 10;
                continue;
            }
            Parameters trial{p.Top + (*step)[0], p.LogEc50 + (*step)[1], p.Hill + (*step)[2]};
            const double trialSsr = SumOfSquares(points, trial);
            // A step that overflows or raises the sum is rejected and tried again with ten times
            // the damping, which shortens it. An accepted step lowers the damping for the next
            // round.
            if (std::isfinite(trialSsr) && trialSsr <= ssr) {
                const double change = ssr - trialSsr;
                converged = change <= 1e-12 * std::max(ssr, 1e-300) ||
                            (std::fabs((*step)[1]) < 1e-10 && std::fabs((*step)[2]) < 1e-10);
                p = trial;
                ssr = trialSsr;
                lambda = std::max(lambda / 10, 1e-12);
                improved = true;
            } else {
                lambda *= 10;
            }
        }
        if (!improved)
            converged = true;  // no step lowers the sum of squares: a minimum
    }
    // A coefficient of 0 makes the curve flat above 0, so no EC50 could be read from it.
    if (!std::isfinite(p.Top) || !std::isfinite(p.LogEc50) || !std::isfinite(p.Hill) ||
        p.Hill == 0.0) {
        return std::nullopt;
    }

    HillFit fit;
    fit.Top = p.Top;
    fit.Ec50 = std::pow(10.0, p.LogEc50);
    fit.Hill = p.Hill;
    fit.Points = static_cast<int>(points.size());
    // Three parameters are fitted, and the check for four points keeps this divisor at 1 or more.
    const double variance = ssr / (fit.Points - 3);
    fit.ResidualSD = std::sqrt(variance);
    // Built again at the final parameters and without damping, since the loop's matrix belongs to
    // the parameters before the last step.
    SymmetricMatrix normal(3);
    for (const DosePoint& point : points) {
        double g[3];
        Gradient(p, point.Concentration, g);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                normal.at(i, j) += g[i] * g[j];
        }
    }
    if (const std::optional<SymmetricMatrix> covariance = Invert(normal)) {
        // Rounding can leave a tiny negative diagonal, which the clamp keeps out of the square
        // root.
        fit.TopSE = std::sqrt(std::max(0.0, variance * covariance->at(0, 0)));
        fit.Log10Ec50SE = std::sqrt(std::max(0.0, variance * covariance->at(1, 1)));
        fit.HillSE = std::sqrt(std::max(0.0, variance * covariance->at(2, 2)));
    } else {
        return std::nullopt;
    }
    return fit;
}

double HillValue(const HillFit& fit, double c) {
    return Value({fit.Top, std::log10(fit.Ec50), fit.Hill}, c);
}

// With RTF 0.025 V, 5 mM K+ outside, 140 mM inside and a permeability ratio of 0, this gives 25
// ln(5 / 140), about -83.3 mV.
std::optional<double> GhkPotential(double rtf, double kOut, double kIn, double naOut, double naIn,
                                   double pNaOverPK) {
    const double outside = kOut + pNaOverPK * naOut;
    const double inside = kIn + pNaOverPK * naIn;
    // Written as negated comparisons so that NaN sums are refused too.
    if (!(outside > 0) || !(inside > 0) || !std::isfinite(rtf))
        return std::nullopt;
    const double mv = 1000.0 * rtf * std::log(outside / inside);
    return std::isfinite(mv) ? std::optional<double>(mv) : std::nullopt;
}

}  // namespace talvane
