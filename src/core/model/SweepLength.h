#pragma once

#include "core/recording/RecordingConstants.h"

namespace talvane {

// Samples per channel of a record for a duration (s) and time step (s):
// max((round(duration / dt) + 1) div 256, 1) x 256, rounding ties to even,
// and never more than kMaxSweepSamples. A zero, negative or undefined duration gives 256.
int QuantiseSweepLength(double duration, double dt);

}  // namespace talvane
