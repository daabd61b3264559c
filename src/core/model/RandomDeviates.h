#pragma once

#include <cstdint>

namespace talvane {

// ln Gamma(x) for x > 0, by the six-term Lanczos series.
float LogGamma(float x);

// Most trials BinomialDeviate accepts. The rejection method compares float log-gamma terms of
// size n ln n; well beyond this count their rounding swamps the acceptance test, which can
// then reject nearly every draw.
inline constexpr float kMaxBinomialTrials = 1e6f;

// The program's one source of randomness: a 32-bit linear congruential generator that
// starts at seed 0, so that the same actions always give the same records.
class RandomDeviates {
  public:
    uint32_t UniformSeed = 0;

    // Uniform in [0, 1).
    float RandomUniform();
    // Standard normal, polar method, one value per call (the pair's other value is dropped).
    float GaussianDeviate();
    // Number of successes in n trials of probability p (n need not be whole).
    // p must lie in [0, 1] and n in [0, kMaxBinomialTrials]; other arguments give NaN
    // and draw nothing.
    float BinomialDeviate(float p, float n);
};

}  // namespace talvane
