#pragma once

#include <cstdint>

namespace talvane {

// ln Gamma(x) for x > 0, by the six-term Lanczos series.
float LogGamma(float x);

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
    float BinomialDeviate(float p, float n);
};

}  // namespace talvane
