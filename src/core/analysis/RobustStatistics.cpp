/*
 * Estimates centre and spread by partial sorting, RobustSD taking its deviations from Median.
 */
#include "core/analysis/RobustStatistics.h"

#include <algorithm>
#include <cmath>

namespace talvane {

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    const size_t middle = values.size() / 2;
    // This puts the middle value in place with nothing larger before it, so for an even count the
    // lower middle is the largest of the front part: 4, 1, 3, 2 gives upper 3, lower 2 and the
    // median 2.5.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                     values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    const double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) / 2.0;
}

double RobustSD(std::span<const double> values) {
    if (values.size() < 2)
        return 0.0;
    const double centre = Median(std::vector<double>(values.begin(), values.end()));
    std::vector<double> deviations;
    deviations.reserve(values.size());
    for (double v : values)
        deviations.push_back(std::fabs(v - centre));
    // The count rounds down: 20 deviations keep the 18 smallest, 15 keep 13.
    const size_t kept = std::max<size_t>(1, deviations.size() * 9 / 10);
    std::nth_element(deviations.begin(), deviations.begin() + static_cast<std::ptrdiff_t>(kept - 1),
                     deviations.end());
    double sum = 0;
    for (size_t i = 0; i < kept; ++i)
        sum += deviations[i];
    // E|x| of a unit normal over |x| below its 90th percentile of |x| (1.6449):
    // 2 (phi(0) - phi(1.6449)) / 0.9.
    constexpr double kTrimmedMean = 0.65733;
    return sum / static_cast<double>(kept) / kTrimmedMean;
}

}  // namespace talvane
