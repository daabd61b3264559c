#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/analysis/RecordValues.h"
#include "core/app/RecordConditions.h"

namespace talvane {

// A record and what is known of how it was taken.
struct SessionRecord {
    // Millivolts may be left empty for a measurement session to read when it needs them
    // (MeasurementSession::setRecords with a reader); Samples then says how many there are.
    RecordValues Values;
    std::optional<RecordConditions> Conditions;  // empty: not recorded
    int Samples = 0;  // values of a record whose Millivolts are not held; 0: cannot be read

    // The number of the record's values, held or not; 0 when it could not be read.
    size_t SampleCount() const {
        return Values.Millivolts.empty() ? static_cast<size_t>(std::max(Samples, 0))
                                         : Values.Millivolts.size();
    }
};

// Records taken under the same conditions: the same stimulus (for a muscle stimulus, the same
// strength too), bath ions, drugs, exercise labels, sampling interval and sweep length.
// Records whose conditions are unknown form groups of their own, one per sweep length.
struct ConditionGroup {
    std::optional<RecordConditions> Conditions;  // empty: not recorded
    int NumSamples = 0;
    float SampleInterval = 0;     // s
    std::vector<size_t> Members;  // indices of the records, ascending
};

// The length of the group's sweeps, ms: its samples times their single-precision interval,
// so known to 7 significant digits (FormatPlainSingle writes it as the user set it).
double SweepMilliseconds(const ConditionGroup& group);

// Whether two records' conditions put them in one group (sweep length aside). The strength
// of the muscle stimulus counts only for a muscle stimulus.
bool SameGroupConditions(const std::optional<RecordConditions>& a,
                         const std::optional<RecordConditions>& b);

// The groups of `records`, in the order of their first record. Records that could not be read
// (no values) belong to none.
std::vector<ConditionGroup> GroupByConditions(std::span<const SessionRecord> records);

// "nerve; Na 145 K 5 Cl 110 Ca 2 Mg 1 mM; none; 10.24 ms sweeps", with kConditionsNotRecorded
// in place of the conditions where they are unknown.
std::string ConditionGroupName(const ConditionGroup& group, char decimalSeparator);

}  // namespace talvane
