#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/analysis/RecordValues.h"
#include "core/app/RecordConditions.h"

namespace talvane {

// A record and what is known of how it was taken.
struct SessionRecord {
    RecordValues Values;
    std::optional<RecordConditions> Conditions;  // empty: not recorded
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
