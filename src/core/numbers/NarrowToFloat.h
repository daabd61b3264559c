#pragma once

namespace talvane {

// `value` rounded to single precision as the hardware rounds (to nearest, ties to even),
// without the undefined conversion of a double beyond the float range:
//  - magnitudes from 2^128 - 2^103 on (half a unit in the last place above the largest float,
//    where rounding reaches 2^128) and infinities give an infinity of the same sign;
//  - magnitudes just below that give the largest float, those below the smallest subnormal
//    give a zero of the same sign;
//  - NaN gives NaN.
float NarrowToFloat(double value) noexcept;

}  // namespace talvane
