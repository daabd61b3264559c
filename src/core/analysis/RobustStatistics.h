#pragma once

#include <span>
#include <vector>

namespace talvane {

// The median of the values (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> values);

// The SD of normally distributed values, little moved by up to a tenth of outliers: the mean
// of the smallest nine tenths of the absolute deviations from the median, divided by its
// expectation for a unit normal (0.6573). Unlike the median absolute deviation it does not
// fall to 0 when most samples sit on one ADC level. 0 for fewer than two values.
double RobustSD(std::span<const double> values);

}  // namespace talvane
