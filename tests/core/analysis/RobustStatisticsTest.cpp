#include "core/analysis/RobustStatistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvane {
namespace {

TEST(RobustStatistics, MedianOfSmallTables) {
    const struct {
        std::vector<double> Values;
        double Median;
    } cases[] = {
        {{}, 0.0},           {{3}, 3.0},          {{5, 1, 3}, 3.0},
        {{4, 1, 3, 2}, 2.5},  // the mean of the two middle values
        {{-1, -1, 7}, -1.0}, {{2, 2, 2, 2}, 2.0}, {{10, -10}, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Median(c.Values), c.Median) << c.Values.size() << " values";
}

// The mean of the smallest nine tenths of the absolute deviations from the median, over
// 0.65733 (that mean for a unit normal), worked out by hand.
TEST(RobustStatistics, RobustSDOfSmallTables) {
    const struct {
        const char* Name;
        std::vector<double> Values;
        double SD;
    } cases[] = {
        {"none", {}, 0.0},
        {"one value", {5}, 0.0},
        {"one ADC level", {-70, -70, -70, -70}, 0.0},
        // Deviations 0.5 0.5 1.5 1.5 2.5 2.5 3.5 3.5 4.5 (4.5 left out): 20.5 / 9.
        {"1 to 10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 20.5 / 9 / 0.65733},
        // Median 0.5, nine deviations of 0.5; the outlier's is the tenth left out.
        {"an outlier", {0, 0, 0, 0, 0, 1, 1, 1, 1, 1000}, 0.5 / 0.65733},
        // Two values: one deviation kept, |1 - 0| / 2.
        {"two values", {0, 1}, 0.5 / 0.65733},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RobustSD(c.Values), c.SD, 1e-12) << c.Name;
}

}  // namespace
}  // namespace talvane
