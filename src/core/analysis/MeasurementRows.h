#pragma once

#include <optional>
#include <string_view>

#include "core/analysis/RecordMeasurement.h"
#include "core/app/RecordConditions.h"

namespace talvane {

// One record's line of the measurement table. Potentials are absolute mV.
struct MeasurementRow {
    int RecordNum = 0;
    bool Read = false;  // false: the record could not be read and nothing was measured
    // Resting potential and noise of the event analysis where it fitted the record, else of
    // the samples before the stimulus; peak, amplitude and times within the response window.
    RecordMeasurement Measurement;
    std::optional<RecordConditions> Conditions;  // empty: "conditions not recorded"

    // The event analysis.
    bool NerveStimulated = false;  // recorded with a nerve stimulus, or taken as such
    bool ActionPotential = false;  // the potential rose above the end-plate reversal potential
    std::optional<double> EvokedAmplitude;  // mV, the fitted end-plate potential
    int Miniatures = 0;                     // miniature events found in the record
    bool Analysed = false;                  // entered the quantal statistics
    bool Failure = false;                   // analysed, and no transmitter was released
    int Group = -1;  // index of the record's group of conditions; -1: not read
};

}  // namespace talvane
