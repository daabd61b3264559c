#include "core/numbers/NarrowToFloat.h"

#include <limits>

namespace talvane {

float NarrowToFloat(double value) noexcept {
    constexpr double kRoundsToInfinity = 0x1.ffffffp+127;
    if (value >= kRoundsToInfinity)
        return std::numeric_limits<float>::infinity();
    if (value <= -kRoundsToInfinity)
        return -std::numeric_limits<float>::infinity();
    // Within the range, or NaN: the conversion is defined.
    return static_cast<float>(value);
}

}  // namespace talvane
