#pragma once

#include <cstdint>
#include <limits>

namespace talvane {

// The recording set-up: one channel sampled every 10 us by a 12-bit converter spanning
// +-0.15 V, into a sweep buffer of 16384 samples. The other constants follow from these.

// Sampling: one sample per integration step of the model.
inline constexpr double kTimeStepDecimal = 1e-5;                          // s, exactly 10 us
inline constexpr float kTimeStep = static_cast<float>(kTimeStepDecimal);  // s: Model.dt

// The sweep buffer holds the sweep being computed, channels interleaved.
inline constexpr int kSweepBufferSize = 16384;                // samples
inline constexpr int kLastSampleSlot = kSweepBufferSize - 1;  // the computation stops here
// Marks a slot of the sweep buffer not yet computed; no computed sample takes this value.
inline constexpr int16_t kUnfilled = std::numeric_limits<int16_t>::max();

// Record lengths are multiples of kSweepQuantum samples. The live plot draws a sample once
// the next one exists, so a sweep completes only when its record ends before kLastSampleSlot.
inline constexpr int kSweepQuantum = 256;
inline constexpr int kMaxSweepSamples =
    (kLastSampleSlot - 1) / kSweepQuantum * kSweepQuantum;                       // 16128
inline constexpr double kMaxSweepSeconds = kMaxSweepSamples * kTimeStepDecimal;  // 0.16128 s
// The longest "Simulation Time", s, as the entry field holds it.
inline constexpr float kMaxDisplayDuration = static_cast<float>(kMaxSweepSeconds);

// The converter: levels -2048..2047. A level counts VoltageRange / 2048 volts at its input.
inline constexpr int kAdcHalfRange = 2048;
inline constexpr int kAdcMinLevel = -kAdcHalfRange;
inline constexpr int kAdcMaxLevel = kAdcHalfRange - 1;
inline constexpr int kAdcFullRange = kAdcMaxLevel - kAdcMinLevel;  // 4095 steps
// The data file stores each level plus this offset, as an unsigned 16-bit number.
inline constexpr int kStoredSampleOffset = kAdcHalfRange;

// Calibration of every sweep: the converter's range and the channel's units (mV).
inline constexpr float kVoltageRange = 0.15f;   // V
inline constexpr float kVoltsPerUnit = 0.001f;  // V per mV

// Channel units per converter level for a voltage range (V) and volts per unit:
// 0.0732421875 mV per level for every sweep.
constexpr double UnitsPerLevelOf(double voltageRange, double voltsPerUnit) {
    return voltageRange / (voltsPerUnit * kAdcHalfRange);
}

// Records the display superimposes at most, as the printed page does.
inline constexpr int kSuperimposedSlots = 201;

}  // namespace talvane
