#include "core/numbers/NarrowToFloat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace talvane {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct NarrowCase {
    double value;
    float expected;
};

// Reference values from the binary layout: the largest float is (2 - 2^-23) x 2^127, the
// next step up would be 2^128, and the halfway point between them is (2 - 2^-24) x 2^127.
TEST(NarrowToFloat, RoundsToNearestAndOverflowsToInfinityFromTheHalfwayPoint) {
    const NarrowCase cases[] = {
        {0.1, 0.1f},
        {-2.5e-7, -2.5e-7f},
        {1.0 + 0x1p-24, 1.0f},                 // a tie rounds to the even neighbour
        {1.0 + 3 * 0x1p-24, 1.0f + 0x1p-22f},  // ... upwards when that one is even
        {double{FLT_MAX}, FLT_MAX},
        {0x1.fffffefffffffp+127, FLT_MAX},  // just below the halfway point
        {-0x1.fffffefffffffp+127, -FLT_MAX},
        {0x1.ffffffp+127, kInf},  // the halfway point rounds to the even 2^128
        {-0x1.ffffffp+127, -kInf},
        {1e39, kInf},
        {-DBL_MAX, -kInf},
        {std::numeric_limits<double>::infinity(), kInf},
        {0x1p-149, 0x1p-149f},  // the smallest subnormal float
        {0x1p-151, 0.0f},       // below half of it
    };
    for (const NarrowCase& c : cases) {
        EXPECT_EQ(NarrowToFloat(c.value), c.expected) << std::hexfloat << c.value;
    }
    EXPECT_TRUE(std::signbit(NarrowToFloat(-0x1p-151)));
}

TEST(NarrowToFloat, NotANumberStaysNotANumber) {
    EXPECT_TRUE(std::isnan(NarrowToFloat(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(NarrowToFloat(-std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace talvane
