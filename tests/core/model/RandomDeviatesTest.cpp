/*
 * Checks a 32-bit congruential generator and the Gaussian, log-gamma and binomial functions that
 * go with it. The whole generator state is the public UniformSeed, so a test can place it
 * anywhere, make a call and read afterwards where it stopped. SeedBefore steps the sequence
 * backwards to force a chosen next draw, and DrawsBetween replays the uniform draws to count how
 * many a call consumed. The tests therefore fix both the results and the number of draws; a change
 * in either shifts every later value of a seeded run.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/RandomDeviates.h"

namespace talvane {
namespace {

// One draw maps the seed to kMultiplier * seed + 1 modulo 2^32. From seed 0 this gives 1, then
// 134775813 + 1 = 134775814.
constexpr uint32_t kMultiplier = 134775813u;

// The seed whose successor is `next`.
uint32_t SeedBefore(uint32_t next) {
    // An odd number is its own inverse modulo 8, so the first guess has 3 correct bits. Each round
    // doubles them (6, 12, 24, 48), so five rounds more than cover 32 bits. The arithmetic relies
    // on unsigned wrap-around.
    uint32_t inverse = kMultiplier;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - kMultiplier * inverse;
    }
    // Undoes the step in reverse order: first the added 1, then the multiplication. For next = 0
    // the subtraction wraps to 0xFFFFFFFF, which is still correct modulo 2^32.
    return (next - 1u) * inverse;
}

// Uniform draws taken between two seeds of the sequence (at most `limit`).
int DrawsBetween(uint32_t from, uint32_t to, int limit = 100000) {
    // Works on a generator of its own, so the one under test does not move. Equal seeds give 0,
    // and -1 means that `to` was not met within `limit` draws; the callers' lower bounds then
    // fail.
    RandomDeviates walker;
    walker.UniformSeed = from;
    for (int draws = 0; draws <= limit; ++draws) {
        if (walker.UniformSeed == to) {
            return draws;
        }
        walker.RandomUniform();
    }
    return -1;
}

TEST(RandomUniform, FirstValuesAfterStart) {
    const struct {
        uint32_t seed;
        float shown;  // the value as usually quoted, to 6 or more digits
    } expected[] = {{1u, 2.3283064e-10f}, {134775814u, 0.0313799f}, {3698175007u, 0.8610485f}};
    // A new generator starts at seed 0, and the seed moves before the value is formed, so the
    // first value comes from seed 1 and not from 0.
    RandomDeviates random;
    for (const auto& e : expected) {
        const float u = random.RandomUniform();
        EXPECT_EQ(random.UniformSeed, e.seed);
        // The quotient is taken in double and rounded once to float; dividing in float would round
        // the seed first.
        EXPECT_EQ(u, static_cast<float>(e.seed / 4294967296.0));
        EXPECT_NEAR(u, e.shown, 2e-6 * e.shown);
    }
}

// Advancing without drawing lands where drawing one by one lands.
TEST(AdvanceSeed, LandsWhereTheDrawsLand) {
    // The seeds include both ends of the 32-bit range, and the step counts include none, a single
    // one and both sides of a power of two.
    for (uint32_t from : {0u, 1u, 3698175007u, 0xFFFFFFFFu}) {
        for (uint32_t steps : {0u, 1u, 2u, 3u, 255u, 256u, 1000u, 65537u}) {
            RandomDeviates walker;
            walker.UniformSeed = from;
            for (uint32_t i = 0; i < steps; ++i)
                walker.RandomUniform();
            EXPECT_EQ(AdvanceSeed(from, steps), walker.UniformSeed) << from << " + " << steps;
        }
    }
}

// Sequence 0 is the designed start; the others start elsewhere on the one cycle and far from
// the designed start and from each other.
TEST(SequenceStartSeed, ZeroIsTheDesignedStartAndGroupsStartApart) {
    EXPECT_EQ(SequenceStartSeed(0), 0u);
    RandomDeviates designed;
    designed.StartSequence(0);
    EXPECT_EQ(designed.RandomUniform(), RandomDeviates().RandomUniform());
    std::unordered_set<uint32_t> starts;
    for (uint32_t sequence = 0; sequence <= 100; ++sequence)
        starts.insert(SequenceStartSeed(sequence));
    // The set drops duplicates, so 101 entries prove that the 101 starts differ.
    ASSERT_EQ(starts.size(), 101u);
    // No start lies within the first 100000 draws after another.
    for (uint32_t start : starts) {
        // The walk tests the seed after each draw, beginning with the first, so a start does not
        // collide with itself.
        RandomDeviates walker;
        walker.UniformSeed = start;
        for (int draw = 1; draw <= 100000; ++draw) {
            walker.RandomUniform();
            ASSERT_FALSE(starts.contains(walker.UniformSeed)) << start << " + " << draw;
        }
    }
}

TEST(RandomUniform, NeverReturnsOne) {
    // Just below 1 a float has steps of 2^-24, which is 256 seeds. 0xFFFFFF80 lies halfway between
    // 0xFFFFFF00 and 2^32 and would round to 1 (ties to even), so from there up the result has to
    // be held to the last float below 1.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    for (uint32_t next : {0xFFFFFFFFu, 0xFFFFFFC0u, 0xFFFFFF80u}) {
        RandomDeviates random;
        random.UniformSeed = SeedBefore(next);
        EXPECT_EQ(random.RandomUniform(), belowOne) << next;
        EXPECT_EQ(random.UniformSeed, next);
    }
    RandomDeviates random;
    random.UniformSeed = SeedBefore(0xFFFFFF7Fu);  // rounds below 1 by itself
    EXPECT_EQ(random.RandomUniform(), belowOne);
}

TEST(RandomUniform, ReturnsZeroOnlyForSeedZero) {
    RandomDeviates random;
    // Seed 0 is the one state whose value is 0. The draw after it has seed 1 and gives about
    // 2.3e-10, small but still positive in float.
    random.UniformSeed = SeedBefore(0u);
    EXPECT_EQ(random.RandomUniform(), 0.0f);
    EXPECT_GT(random.RandomUniform(), 0.0f);  // seed 1
}

// LogGamma(n + 1) is ln(n!): for 11 it is ln(3628800) = 15.1044. The argument 0.5 gives
// ln(sqrt(pi)) and covers values below 1.
TEST(LogGamma, KnownValues) {
    EXPECT_NEAR(LogGamma(1.0f), 0.0f, 1e-6);
    EXPECT_NEAR(LogGamma(2.0f), 0.0f, 1e-6);
    EXPECT_NEAR(LogGamma(11.0f), 15.1044f, 1e-4);
    EXPECT_NEAR(LogGamma(76.0f), std::lgamma(76.0), 1e-4);
    EXPECT_NEAR(LogGamma(0.5f), std::log(std::sqrt(3.14159265358979)), 1e-6);
}

TEST(GaussianDeviate, DrawsPairsAndIsStandardNormal) {
    RandomDeviates random;
    constexpr int kDraws = 20000;
    double sum = 0.0;
    double sumSquares = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        const uint32_t before = random.UniformSeed;
        const double x = random.GaussianDeviate();
        ASSERT_TRUE(std::isfinite(x));
        // Each attempt takes a pair of uniforms and a rejected pair is followed by another, so the
        // count is even and at least 2. No second deviate is kept for the next call, which would
        // show here as 0 draws.
        const int draws = DrawsBetween(before, random.UniformSeed, 1000);
        ASSERT_GE(draws, 2);
        ASSERT_EQ(draws % 2, 0);
        sum += x;
        sumSquares += x * x;
    }
    const double mean = sum / kDraws;
    // The standard error of the mean is 1 / sqrt(20000) = 0.007 and that of the variance about
    // 0.01, so 0.03 leaves some three to four standard errors.
    EXPECT_NEAR(mean, 0.0, 0.03);
    EXPECT_NEAR(sumSquares / kDraws - mean * mean, 1.0, 0.03);
}

TEST(GaussianDeviate, FirstValueFollowsThePolarMethod) {
    RandomDeviates random;
    RandomDeviates reference;
    double a = 0.0;
    double b = 0.0;
    double r = 0.0;
    // Pairs outside the unit circle are rejected. The first two draws, about 0 and 0.03138, give a
    // = -1 and b = -0.937, so r is about 1.88 and the loop goes round again.
    do {
        a = 2.0 * reference.RandomUniform() - 1.0;
        b = 2.0 * reference.RandomUniform() - 1.0;
        r = a * a + b * b;
    } while (r >= 1.0);
    // The deviate comes from b, the second uniform of the pair. Taking a instead would be just as
    // normal but would change every seeded record.
    EXPECT_EQ(random.GaussianDeviate(), static_cast<float>(b * std::sqrt(-2.0 * std::log(r) / r)));
    EXPECT_EQ(random.UniformSeed, reference.UniformSeed);
}

// Seeds 2^31 and 2^31 + 1 follow each other and both give 0.5: a = b = 0 would give 0 x inf.
TEST(GaussianDeviate, RedrawsAPairAtTheCentre) {
    RandomDeviates random;
    // The odd multiplier maps 2^31 to itself modulo 2^32, so the next seed is 2^31 + 1, which also
    // rounds to 0.5.
    random.UniformSeed = SeedBefore(0x80000000u);
    const uint32_t start = random.UniformSeed;
    const float x = random.GaussianDeviate();
    EXPECT_TRUE(std::isfinite(x));
    // Two draws for the centred pair and at least two for its replacement.
    EXPECT_GE(DrawsBetween(start, random.UniformSeed), 4);
}

struct BinomialCase {
    float p;
    float n;
    float expected;
    int draws;  // uniforms taken, or -1 when not fixed
};

class BinomialExactTest : public ::testing::TestWithParam<BinomialCase> {};

// Repeats the call 20 times on a moving seed. With p at 0 or 1, or without a whole trial, the
// result is certain and can be compared exactly.
TEST_P(BinomialExactTest, ResultAndDraws) {
    const BinomialCase c = GetParam();
    RandomDeviates random;
    random.UniformSeed = 12345u;
    for (int i = 0; i < 20; ++i) {
        const uint32_t before = random.UniformSeed;
        EXPECT_EQ(random.BinomialDeviate(c.p, c.n), c.expected);
        if (c.draws >= 0) {
            EXPECT_EQ(DrawsBetween(before, random.UniformSeed), c.draws);
        }
    }
}

// Up to n = 25 there is one draw per whole trial, so 7.5 takes 7. For p = 1 the failures are
// counted and subtracted from n: none fail, and 7.5 - 0 returns the fraction as well. Above 25 a
// mean of 0 settles the result in one draw.
INSTANTIATE_TEST_SUITE_P(
    BinomialDeviate, BinomialExactTest,
    ::testing::Values(BinomialCase{0.3f, 0.0f, 0.0f, 0},     // no trials, no draw
                      BinomialCase{0.9f, 0.0f, 0.0f, 0},     //
                      BinomialCase{1.0f, 10.0f, 10.0f, 10},  // direct, mirrored
                      BinomialCase{1.0f, 25.0f, 25.0f, 25},  //
                      BinomialCase{1.0f, 7.5f, 7.5f, 7},     // trunc(n) trials
                      BinomialCase{0.0f, 25.0f, 0.0f, 25},   //
                      BinomialCase{0.0f, 0.5f, 0.0f, 0},     // no whole trial
                      BinomialCase{1.0f, 26.0f, 26.0f, 1},   // small mean on d = 0
                      BinomialCase{1.0f, 75.0f, 75.0f, 1},   //
                      BinomialCase{1.0f, 75.5f, 75.5f, 1},   //
                      BinomialCase{0.0f, 75.0f, 0.0f, 1}));

TEST(BinomialDeviate, ChoosesDirectUpTo25TrialsAndRejectionAbove) {
    RandomDeviates random;
    int fewest = 1000;
    int most = 0;
    for (int i = 0; i < 50; ++i) {
        uint32_t before = random.UniformSeed;
        const float direct = random.BinomialDeviate(0.5f, 25.0f);
        EXPECT_EQ(DrawsBetween(before, random.UniformSeed), 25);
        EXPECT_EQ(direct, std::trunc(direct));

        before = random.UniformSeed;
        const float rejection = random.BinomialDeviate(0.5f, 25.5f);
        const int draws = DrawsBetween(before, random.UniformSeed);
        fewest = std::min(fewest, draws);
        most = std::max(most, draws);
        // A whole result from n = 25.5 shows that p = 0.5 is not mirrored; n minus a whole count
        // would end in .5.
        EXPECT_EQ(rejection, std::trunc(rejection));
        EXPECT_GE(rejection, 0.0f);
        EXPECT_LE(rejection, 25.0f);
    }
    EXPECT_GE(fewest, 2);  // one trial value and one acceptance draw at least
    // The number of draws must vary, which tells rejection from the direct method with its fixed
    // 25.
    EXPECT_LT(fewest, most);
}

TEST(BinomialDeviate, DefaultReleaseMeanIs66Point7) {
    RandomDeviates random;
    constexpr int kDraws = 4000;
    double sum = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        const float q = random.BinomialDeviate(8.0f / 9.0f, 75.0f);
        ASSERT_GE(q, 0.0f);
        ASSERT_LE(q, 75.0f);
        ASSERT_EQ(q, std::trunc(q));
        sum += q;
    }
    // The standard error is sqrt(75 x 8/9 x 1/9 / 4000) = 0.043, so 0.3 is about seven of them.
    EXPECT_NEAR(sum / kDraws, 75.0 * 8.0 / 9.0, 0.3);
}

TEST(BinomialDeviate, SmallMeanGivesZeroWithProbabilityExpMinusMean) {
    RandomDeviates random;
    constexpr int kDraws = 10000;
    int zeros = 0;
    for (int i = 0; i < kDraws; ++i) {
        const float q = random.BinomialDeviate(0.005f, 75.0f);
        ASSERT_GE(q, 0.0f);
        zeros += q == 0.0f ? 1 : 0;
    }
    // The mean is 0.005 x 75 = 0.375 and exp(-0.375) = 0.687; the standard error of the observed
    // share is about 0.005.
    EXPECT_NEAR(static_cast<double>(zeros) / kDraws, std::exp(-0.375), 0.02);
}

TEST(BinomialDeviate, MirrorsAFractionalCountAboveOneHalf) {
    RandomDeviates random;
    for (int i = 0; i < 200; ++i) {
        const float q = random.BinomialDeviate(0.99f, 30.5f);  // small mean on d = 0.01
        // The result is n minus a whole number of failures, for example 30.5 - 2 = 28.5. Halves of
        // this size are exact in float, so the difference can be tested for being whole.
        const float failures = 30.5f - q;
        ASSERT_EQ(failures, std::trunc(failures));
        ASSERT_GE(failures, 0.0f);
        ASSERT_LE(failures, 30.0f);
    }
}

TEST(BinomialDeviate, ArgumentsOutOfRangeGiveNaNWithoutDrawing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float p;
        float n;
    } cases[] = {{nan, 75.0f},  {-0.1f, 75.0f}, {1.1f, 75.0f}, {0.5f, nan},
                 {0.5f, -1.0f}, {0.5f, inf},    {0.9f, 1e20f}, {0.9f, 2.0f * kMaxBinomialTrials}};
    for (const auto& c : cases) {
        RandomDeviates random;
        EXPECT_TRUE(std::isnan(random.BinomialDeviate(c.p, c.n))) << c.p << " " << c.n;
        // A single draw would have moved the seed from 0 to 1.
        EXPECT_EQ(random.UniformSeed, 0u);
    }
}

TEST(BinomialDeviate, LargestCountStillEnds) {
    RandomDeviates random;
    // The limit itself is accepted, whereas twice the limit gives NaN in the test above.
    const float q = random.BinomialDeviate(8.0f / 9.0f, kMaxBinomialTrials);
    EXPECT_NEAR(q, kMaxBinomialTrials * 8.0 / 9.0, 1e4);
}

}  // namespace
}  // namespace talvane
