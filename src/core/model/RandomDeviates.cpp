/*
 * Draws uniform, Gaussian and binomial deviates from one linear congruential generator whose whole
 * state is UniformSeed. Every deviate is built from RandomUniform, so adding, dropping or
 * reordering a draw changes all later results for the same seed. The Gaussian and some binomial
 * paths redraw until a test passes, so the number of draws per call varies. AdvanceSeed reaches a
 * distant state without drawing, which is how sequences get their starting points.
 */
#include "core/model/RandomDeviates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace talvane {

float LogGamma(float x) {
    static constexpr std::array<double, 6> kCoefficients = {
        76.18009173, -86.50532033, 24.01409822, -1.231739516, 0.120858003e-2, -0.536382e-5};
    // The series is written for Gamma(y + 1), hence the shift by one. Work stays in double and
    // only the result is rounded to float.
    double y = static_cast<double>(x) - 1.0;
    double tmp = y + 5.5;
    tmp = (y + 0.5) * std::log(tmp) - tmp;
    double ser = 1.0;
    for (double c : kCoefficients) {
        y += 1.0;
        ser += c / y;
    }
    return static_cast<float>(tmp + std::log(2.50662827465 * ser));
}

namespace {
constexpr uint32_t kMultiplier = 134775813u;
constexpr uint32_t kIncrement = 1u;
}  // namespace

uint32_t AdvanceSeed(uint32_t seed, uint32_t steps) {
    // Composes the step x -> a x + c with itself by squaring: after the loop the whole
    // advance is x -> multiplier x + increment, all mod 2^32.
    uint32_t multiplier = 1u, increment = 0u;
    uint32_t a = kMultiplier, c = kIncrement;
    for (; steps > 0; steps >>= 1) {
        // Each set bit of steps applies the advance held in a and c, which doubles in length every
        // pass: 5 steps combine the advances of 1 and 4.
        if (steps & 1u) {
            multiplier *= a;
            increment = increment * a + c;
        }
        // Must come before a is squared: applying a x + c twice gives a^2 x + (a + 1) c with the
        // old a.
        c = (a + 1u) * c;
        a *= a;
    }
    return multiplier * seed + increment;
}

uint32_t SequenceStartSeed(uint32_t sequence) {
    // The product may wrap, which is harmless because the generator's cycle is 2^32 states long.
    return AdvanceSeed(0u, sequence * kSequenceSpacing);
}

float RandomDeviates::RandomUniform() {
    // Unsigned overflow supplies the mod 2^32. From seed 0 the first state is 1.
    UniformSeed = UniformSeed * kMultiplier + kIncrement;
    const float u = static_cast<float>(static_cast<double>(UniformSeed) / 4294967296.0);
    // Seeds within 2^7 of 2^32 would round up to 1.
    return u < 1.0f ? u : std::nextafter(1.0f, 0.0f);
}

float RandomDeviates::GaussianDeviate() {
    double a = 0.0;
    double b = 0.0;
    double r = 0.0;
    do {
        a = 2.0 * RandomUniform() - 1.0;
        b = 2.0 * RandomUniform() - 1.0;
        r = a * a + b * b;
        // r = 0 (both uniforms 0.5) would give 0 x infinity; the pair is drawn again.
    } while (r >= 1.0 || r == 0.0);
    // The loop leaves r strictly between 0 and 1, so the logarithm is negative and the root is
    // real.
    return static_cast<float>(b * std::sqrt(-2.0 * std::log(r) / r));
}

float RandomDeviates::BinomialDeviate(float p, float n) {
    // The negated test also refuses NaN arguments, before any draw is made.
    if (!(p >= 0.0f && p <= 1.0f && n >= 0.0f && n <= kMaxBinomialTrials)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const double trials = n;
    // Works with the rarer outcome and swaps back at the end: for p = 0.8 and n = 10, a count of 3
    // at d = 0.2 is returned as 7.
    const double d = p > 0.5f ? 1.0 - static_cast<double>(p) : static_cast<double>(p);
    const double mean = trials * d;
    double result = 0.0;

    if (trials <= 25.0) {
        // Direct: one uniform per whole trial.
        const double whole = std::trunc(trials);
        for (double i = 0.0; i < whole; i += 1.0) {
            if (RandomUniform() < d) {
                result += 1.0;
            }
        }
    } else if (mean < 1.0) {
        // Small mean: count the uniform factors taken before their product falls below
        // exp(-mean), at most n.
        const double g = std::exp(-mean);
        double t = 1.0;
        double j = 0.0;
        for (;;) {
            t *= RandomUniform();
            if (t < g) {
                break;
            }
            j += 1.0;
            if (j > trials) {
                break;
            }
        }
        // The loop can leave with j just above the limit, for example 31 for 30 trials, so it is
        // cut back to n.
        result = std::min(j, trials);
    } else {
        // Rejection from a Lorentzian envelope.
        const double oldg = LogGamma(static_cast<float>(trials + 1.0));
        const double pc = 1.0 - d;
        const double plog = std::log(d);
        const double pclog = std::log(pc);
        const double sq = std::sqrt(2.0 * mean * pc);
        double em = 0.0;
        double t = 0.0;
        do {
            double y = 0.0;
            do {
                double u = 0.0;
                // Redraws u near 0.5, where the tangent diverges; y then stays within about 318
                // either way.
                do {
                    u = RandomUniform();
                } while (std::fabs(u - 0.5) <= 0.001);
                y = std::tan(std::numbers::pi * u);
                em = sq * y + mean;
            } while (em < 0.0 || em >= trials + 1.0);
            // The bounds just checked keep both LogGamma arguments below positive after
            // truncation.
            em = std::trunc(em);
            // Acceptance ratio: the exponential is the binomial probability of em, built from
            // logarithms so that large factorials do not overflow, and the factor before it
            // divides by the envelope's density.
            t = 1.2 * sq * (1.0 + y * y) *
                std::exp(oldg - LogGamma(static_cast<float>(em + 1.0)) -
                         LogGamma(static_cast<float>(trials - em + 1.0)) + em * plog +
                         (trials - em) * pclog);
        } while (!(RandomUniform() <= t));
        result = em;
    }

    // The exact comparison is sound: d is p itself unless p was above 0.5, and then d is below
    // 0.5.
    if (d != static_cast<double>(p)) {
        result = trials - result;
    }
    return static_cast<float>(result);
}

}  // namespace talvane
