#pragma once

#include <span>
#include <vector>

namespace talvane {

// The median of the values (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> values);

// 1.4826 x the median absolute deviation from the median: the SD of normally distributed
// values, little moved by a minority of outliers. 0 for fewer than two values.
double MadSigma(std::span<const double> values);

}  // namespace talvane
