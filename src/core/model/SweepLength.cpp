#include "core/model/SweepLength.h"

#include <algorithm>
#include <cmath>

namespace talvane {

int QuantiseSweepLength(double duration, double dt) {
    const double steps = duration / dt;
    if (!(steps > 0.0)) {
        return kSweepQuantum;  // zero, negative or undefined
    }
    // Anything at or beyond the cap; also keeps the integer conversion below in range.
    if (steps >= static_cast<double>(kMaxSweepSamples)) {
        return kMaxSweepSamples;
    }
    const int nraw = static_cast<int>(std::nearbyint(steps));  // ties to even
    const int quanta = std::max((nraw + 1) / kSweepQuantum, 1);
    return std::min(quanta * kSweepQuantum, kMaxSweepSamples);
}

}  // namespace talvane
