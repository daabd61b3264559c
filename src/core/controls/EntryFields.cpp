#include "core/controls/EntryFields.h"

#include <algorithm>
#include <cmath>

#include "core/numbers/NumberFormat.h"

namespace talvane {

int SweepCountOf(float value) {
    // Within the limits first, so that the conversion to int is always defined.
    const float within = std::clamp(std::isnan(value) ? float{kMinSweepsPerClick} : value,
                                    float{kMinSweepsPerClick}, float{kMaxSweepsPerClick});
    return static_cast<int>(std::nearbyint(within));
}

std::string SweepCountHint() {
    return "Sweeps run by one click of \"Do Sweep\" (" + FormatInteger(kMinSweepsPerClick) +
           " to " + FormatInteger(kMaxSweepsPerClick) + ")";
}

}  // namespace talvane
