#pragma once

#include "core/model/SweepInputs.h"

namespace talvane::testing {

// The window's controls as the sweep computation sees them, with the form's defaults:
// 12 ms sweep, 2 nA for 2 ms, no stimulus.
class FakeSweepInputs : public SweepInputs {
  public:
    StimulusMode Mode = StimulusMode::None;
    float DisplayDuration = 0.012f;  // s
    float Amplitude = 2.0f;          // nA
    float Duration = 2.0f;           // ms

    StimulusMode stimulusMode() const override { return Mode; }
    float displayDuration() override { return DisplayDuration; }
    void setDisplayDuration(float seconds) override { DisplayDuration = seconds; }
    float stimulusAmplitude() override { return Amplitude; }
    float stimulusDuration() override { return Duration; }
};

}  // namespace talvane::testing
