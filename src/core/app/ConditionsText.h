#pragma once

#include <optional>
#include <string>

#include "core/app/RecordConditions.h"

namespace talvane {

// The one description of a record's conditions as text, for every place that shows them
// (the Measurements window, talvane-cli info, printed and reported pages).

// The labels of the exercise the record was taken in, then each drug present, its
// concentration as MolarConcentrationText writes it: in the open "Tubocurarine 0.5 µM"; under an
// exercise, where the record holds only what the student added on top of the labels, "Drug X;
// Solution B; Tubocurarine 0.25 µM added by the student". "none" when there is neither.
std::string ConditionsDrugsText(const RecordConditions& conditions, char decimalSeparator);

// The labels of the exercise joined as one cell: "Drug X + Solution B"; empty in the open.
std::string ExerciseLabelsText(const RecordConditions& conditions);

// What a table of records' conditions calls a drug's column (an index in Drugs()), and the
// member measure --json gives it. Under an exercise a record holds the student's own part of
// each drug, never what a label hides, and says so: "Tubocurarine added by the student (M)",
// "tubocurarine_added_by_student_M"; in the open "Tubocurarine (M)", "tubocurarine_M".
std::string DrugColumnTitle(size_t drug, bool exercise);
std::string DrugJsonKey(size_t drug, bool exercise);

// The whole: the stimulus, the bath ions the record shows (those an exercise hides are left
// out) and ConditionsDrugsText:
// "nerve; Na 145 K 5 Cl 110 Ca 2 Mg 1 mM; Drug X; Tubocurarine 0.5 µM".
std::string ConditionsText(const RecordConditions& conditions, char decimalSeparator);
// The same, or kConditionsNotRecorded where the conditions are unknown.
std::string ConditionsText(const std::optional<RecordConditions>& conditions,
                           char decimalSeparator);

}  // namespace talvane
