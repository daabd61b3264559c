#include "core/analysis/RobustStatistics.h"

#include <algorithm>
#include <cmath>

namespace talvane {

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                     values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    const double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) / 2.0;
}

double MadSigma(std::span<const double> values) {
    if (values.size() < 2)
        return 0.0;
    const double centre = Median(std::vector<double>(values.begin(), values.end()));
    std::vector<double> deviations;
    deviations.reserve(values.size());
    for (double v : values)
        deviations.push_back(std::fabs(v - centre));
    return 1.4826 * Median(std::move(deviations));
}

}  // namespace talvane
