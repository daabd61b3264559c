/*
 * Checks how a requested duration becomes a number of samples. The duration is divided by the step
 * and rounded to whole steps, one is added, and the result is cut down to a multiple of 256 and
 * held between 256 and 16128. One parameterised test runs two tables: durations with the model's
 * real step, and a step of 1 that exposes the rounding.
 */
#include <limits>

#include <gtest/gtest.h>

#include "core/model/SweepLength.h"

namespace talvane {
namespace {

// One call and its result; `samples` is a multiple of 256.
struct LengthCase {
    double duration;  // s
    double dt;        // s
    int samples;
};

class QuantiseSweepLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(QuantiseSweepLengthTest, Samples) {
    const LengthCase c = GetParam();
    // The inputs are printed because the cases have no names of their own.
    EXPECT_EQ(QuantiseSweepLength(c.duration, c.dt), c.samples)
        << "duration " << c.duration << " dt " << c.dt;
}

// The float 1e-5f widened to double differs slightly from 1e-5. The durations written with an f
// suffix carry the same kind of error, and rounding the quotient absorbs it.
constexpr double kDt = 1e-5f;  // the model's step, as stored
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 0.16383 s gives 16383 + 1 = 16384, or 64 blocks, and is held to 63 x 256 = 16128. A NaN
// quotient, from a NaN argument or 0 / 0, falls to the minimum, whereas a positive duration over a
// zero step is infinite and takes the maximum.
INSTANTIATE_TEST_SUITE_P(
    Durations, QuantiseSweepLengthTest,
    ::testing::Values(LengthCase{0.012f, kDt, 1024},     // 1200 + 1 div 256 = 4
                      LengthCase{0.01024f, kDt, 1024},   // a quantised value stays
                      LengthCase{0.0025f, kDt, 256},     //
                      LengthCase{0.0051f, kDt, 256},     // 510 + 1 < 512
                      LengthCase{0.00511f, kDt, 512},    // 511 + 1 = 512
                      LengthCase{0.0, kDt, 256},         //
                      LengthCase{-0.005f, kDt, 256},     //
                      LengthCase{-kInf, kDt, 256},       //
                      LengthCase{kNaN, kDt, 256},        //
                      LengthCase{0.16128f, kDt, 16128},  // the longest that completes
                      LengthCase{0.16383f, kDt, 16128},  // 16128 + 256 would not fit
                      LengthCase{0.2, kDt, 16128},       //
                      LengthCase{1e30, kDt, 16128},      //
                      LengthCase{kInf, kDt, 16128},      //
                      LengthCase{0.012, 0.0, 16128},     // no step: endless
                      LengthCase{0.0, 0.0, 256},         // 0 / 0
                      LengthCase{0.012, -1e-5, 256},     //
                      LengthCase{0.012, kNaN, 256}));

// Whole-step durations show the rounding: nearest, ties to even.
INSTANTIATE_TEST_SUITE_P(Rounding, QuantiseSweepLengthTest,
                         ::testing::Values(LengthCase{510.5, 1.0, 256},   // rounds to 510
                                           LengthCase{511.5, 1.0, 512},   // rounds to 512
                                           LengthCase{510.51, 1.0, 512},  // rounds to 511
                                           LengthCase{766.5, 1.0,
                                                      512},  // rounds to 766: 767 div 256 = 2
                                           LengthCase{767.5, 1.0, 768},  // rounds to 768
                                           LengthCase{0.4, 1.0, 256},    //
                                           LengthCase{-0.5, 1.0, 256}));

}  // namespace
}  // namespace talvane
