#pragma once

#include <optional>
#include <vector>

#include "core/app/Experiment.h"

namespace talvane {

// Channel 0 of one record, in absolute mV (the zero level and t0 of the display do not move
// it).
struct RecordValues {
    int RecordNum = 0;
    float SampleInterval = 0;  // s
    std::vector<double> Millivolts;
};

// Reads record `recordNum` of the work file as a value, calibrated by its own record header:
// nothing of the experiment changes. Empty when the record
// cannot be read (outside 1..NumRecords, or the file is short) or its values are not finite
// numbers. The interval is the record's own, or the file's when the record holds none.
std::optional<RecordValues> ReadRecordValues(const Experiment& experiment, int recordNum);

}  // namespace talvane
