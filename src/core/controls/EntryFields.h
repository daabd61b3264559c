#pragma once

#include "core/controls/ValidatedValue.h"

namespace talvane {

// Settings of the window's numeric entry fields, shared with the command-line tool so that
// typing the same text into either gives the same value.

// Longest "Simulation Time" a record can hold, s (16128 samples of 10 us).
inline constexpr float kMaxDisplayDuration = 0.16128f;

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

// A drug concentration, M: between 0 and 1 M (a negative concentration is meaningless and
// can divide by zero).
inline void SetUpDrugConcentration(ValidatedValue& field) {
    field.SetUnits("M");
    field.SetNumberFormat("%.3g");
    field.SetScale(1);
    field.SetLoLimit(0);
    field.SetHiLimit(1);
}

}  // namespace talvane
