#pragma once

#include <string>

#include "core/controls/ValidatedValue.h"
#include "core/recording/RecordingConstants.h"

namespace talvane {

// Settings of the window's numeric entry fields, shared with the command-line tool so that
// typing the same text into either gives the same value.

// "Simulation Time": the value in s, shown in ms.
inline void SetUpDisplayDuration(ValidatedValue& field) {
    field.SetLoLimit(-1e29f);
    field.SetHiLimit(kMaxDisplayDuration);
    field.SetUnits("ms");
    field.SetNumberFormat("%.4g");
    field.SetScale(1000);
    field.SetValue(0.012f);
}

// Muscle stimulus amplitude (nA) and duration (ms).
inline void SetUpStimulusField(ValidatedValue& field, const char* units) {
    field.SetLoLimit(-1e29f);
    field.SetHiLimit(1e29f);
    field.SetUnits(units);
    field.SetNumberFormat("%.3g");
    field.SetScale(1);
    field.SetValue(2);
}

// The muscle stimulus pulse, ms: at least one time step (a pulse of 0 ms or less would leave a
// "muscle" record without a stimulus), at most the longest sweep.
inline constexpr float kMinStimulusPulse = static_cast<float>(kTimeStepDecimal * 1000.0);
inline constexpr float kMaxStimulusPulse = static_cast<float>(kMaxSweepSeconds * 1000.0);

// The muscle stimulus current, nA (positive depolarises). The fibre's resting input resistance
// is about 3.2 MOhm, so -15 nA holds the default fibre near -131 mV; from about -17 nA on it
// goes below -135 mV, where the time step of the Na+ activation gate diverges and the
// potential stops being a number. +200 nA drives it to about +135 mV, near the top of the
// recording's range; beyond that no fibre responds as the model does.
inline constexpr float kMinStimulusAmplitude = -15.0f;
inline constexpr float kMaxStimulusAmplitude = 200.0f;

// "Amplitude" of the Muscle Stimulus group: a stimulus field within the current's limits.
inline void SetUpStimulusAmplitude(ValidatedValue& field) {
    SetUpStimulusField(field, "nA");
    field.SetLoLimit(kMinStimulusAmplitude);
    field.SetHiLimit(kMaxStimulusAmplitude);
}

// "Duration" of the Muscle Stimulus group: a stimulus field within the pulse's limits.
inline void SetUpStimulusPulse(ValidatedValue& field) {
    SetUpStimulusField(field, "ms");
    field.SetLoLimit(kMinStimulusPulse);
    field.SetHiLimit(kMaxStimulusPulse);
}

// A drug concentration, M: between 0 and 1 M (a negative concentration is meaningless and
// can divide by zero).
inline void SetUpDrugConcentration(ValidatedValue& field) {
    field.SetUnits("M");
    field.SetNumberFormat("%.3g");
    field.SetScale(1);
    field.SetLoLimit(0);
    field.SetHiLimit(1);
}

// Sweeps one click of "Do Sweep" runs.
inline constexpr int kMinSweepsPerClick = 1;
inline constexpr int kMaxSweepsPerClick = 1000;

// "Sweeps per click": a whole number of sweeps shown without units (" 3 "), read by the
// entry-field rules and kept within kMinSweepsPerClick to kMaxSweepsPerClick: "2.5" shows as
// " 2 ", "5000" gives 1000, "0" gives 1, text without a number keeps the count. Starts at 1.
inline void SetUpSweepCount(ValidatedValue& field) {
    field.SetLoLimit(kMinSweepsPerClick);
    field.SetHiLimit(kMaxSweepsPerClick);
    field.SetUnits("");
    field.SetNumberFormat("%.0f");
    field.SetScale(1);
    field.SetValue(1);
}

// The number of sweeps a value of that field stands for: the whole number its text shows
// (nearest, ties to even), within kMinSweepsPerClick to kMaxSweepsPerClick.
int SweepCountOf(float value);

// The field's tooltip, which states the range: "Sweeps run by one click of "Do Sweep"
// (1 to 1000)".
std::string SweepCountHint();

}  // namespace talvane
