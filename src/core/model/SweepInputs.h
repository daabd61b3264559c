#pragma once

namespace talvane {

enum class StimulusMode { None, Nerve, Muscle };

// What the sweep computation reads from the window's controls.
class SweepInputs {
  public:
    virtual ~SweepInputs() = default;
    // Which stimulus button is checked; read at every chunk.
    virtual StimulusMode stimulusMode() const = 0;
    // "Simulation Time", s. The set-up writes back the quantised duration.
    virtual float displayDuration() = 0;
    virtual void setDisplayDuration(float seconds) = 0;
    // Muscle stimulus amplitude (nA) and duration (ms).
    virtual float stimulusAmplitude() = 0;
    virtual float stimulusDuration() = 0;
};

}  // namespace talvane
