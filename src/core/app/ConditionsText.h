#pragma once

#include <optional>
#include <string>

#include "core/app/RecordConditions.h"

namespace talvane {

// The one description of a record's conditions as text, for every place that shows them
// (the Measurements window, talvane-cli info, printed and reported pages).

// The labels of the exercise the record was taken in, then each drug present (the student's
// part, under an exercise): "Drug X; Solution B; Tubocurarine 5E-007 M". "none" when there is
// neither.
std::string ConditionsDrugsText(const RecordConditions& conditions, char decimalSeparator);

// The whole: the stimulus, the bath ions the record shows (those an exercise hides are left
// out) and ConditionsDrugsText:
// "nerve; Na 145 K 5 Cl 110 Ca 2 Mg 1 mM; Drug X; Tubocurarine 5E-007 M".
std::string ConditionsText(const RecordConditions& conditions, char decimalSeparator);
// The same, or kConditionsNotRecorded where the conditions are unknown.
std::string ConditionsText(const std::optional<RecordConditions>& conditions,
                           char decimalSeparator);

}  // namespace talvane
