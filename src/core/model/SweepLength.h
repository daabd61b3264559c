#pragma once

namespace talvane {

// Longest sweep, in samples, that the sweep buffer lets complete: the computation
// stops at 16383 samples and the live plot needs one sample beyond the record.
inline constexpr int kMaxSweepSamples = 16128;
inline constexpr int kSweepQuantum = 256;

// Samples per channel of a record for a duration (s) and time step (s):
// max((round(duration / dt) + 1) div 256, 1) x 256, rounding ties to even,
// and never more than kMaxSweepSamples. A zero, negative or undefined duration gives 256.
int QuantiseSweepLength(double duration, double dt);

}  // namespace talvane
