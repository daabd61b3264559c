#pragma once

#include <cstdint>

namespace talvane {

// ln Gamma(x) for x > 0, by the six-term Lanczos series.
float LogGamma(float x);

// Most trials BinomialDeviate accepts. The rejection method compares float log-gamma terms of
// size n ln n; well beyond this count their rounding swamps the acceptance test, which can
// then reject nearly every draw.
inline constexpr float kMaxBinomialTrials = 1e6f;

// A group's random sequence: a number a teacher hands out so that groups following the same
// steps get records of their own. Sequence 0 is the designed one, which every start of the
// program begins; sequence n begins n x kSequenceSpacing draws further along the generator's
// one cycle of 2^32 states (mod 2^32). The spacing is the golden ratio's share of the cycle,
// so that the starts of sequences 1..100 lie at least 16 million draws apart.
inline constexpr uint32_t kSequenceSpacing = 0x9E3779B9u;
inline constexpr uint32_t kMaxSequence = 999999;  // as typed: at most six digits

// The generator's state after `steps` draws from `seed`, without drawing them.
uint32_t AdvanceSeed(uint32_t seed, uint32_t steps);
// The generator's state at the start of sequence `sequence` (0: the designed seed 0).
uint32_t SequenceStartSeed(uint32_t sequence);

// The program's one source of randomness: a 32-bit linear congruential generator that
// starts at seed 0, so that the same actions always give the same records.
class RandomDeviates {
  public:
    uint32_t UniformSeed = 0;

    // Restarts the generator at the start of sequence `sequence`.
    void StartSequence(uint32_t sequence) { UniformSeed = SequenceStartSeed(sequence); }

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
