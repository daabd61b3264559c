#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/analysis/MeasurementSession.h"
#include "core/app/Exercise.h"
#include "core/app/RecordConditions.h"

namespace talvane {

// A class's results in one table: one entry per student file and group of conditions, from
// the file's measurement session, as `talvane-cli class` writes them.
struct ClassEntry {
    std::string File;        // the experiment file's name
    std::string Name;        // the comment the student typed (name, group)
    std::string Identity;    // the exercise's identity; empty for records taken in the open
    std::string Conditions;  // ConditionsText: the labels in place of what an exercise hides
    std::optional<RecordConditions> Bath;  // as recorded (hidden ions NaN); empty: unknown
    int Records = 0;
    std::optional<double> Resting;  // mV, median of the group's records
    std::optional<double> Epp;      // mV, mean of the analysed evoked amplitudes
    std::optional<double> MFailures, MFailuresSE, MCv, MCvSE, MDirect, MDirectSE;
    int ActionPotentials = 0;
    std::string Identical;  // "identical to OTHER.qel" when records equal another file's
    // From the teacher's key, when given: what the labels hide, the model's m (nerve stimulus
    // only), and the bath's Ca2+ and K+ (mM) for the plots, else those recorded.
    std::string Hidden;
    std::optional<double> ExpectedM;
    std::optional<double> Ca, K;
};

struct ClassBadFile {
    std::string File;
    std::string Reason;
};

struct ClassResults {
    std::vector<ClassEntry> Entries;
    std::vector<ClassBadFile> Bad;
};

// The entries of one student file: one per group of conditions of `session`.
std::vector<ClassEntry> ClassEntries(const std::string& file, const std::string& name,
                                     const MeasurementSession& session);

// Marks each entry of a file with "identical to OTHER" when one of its records is, sample for
// sample, a record of another file. `records[i]` holds a fingerprint of each record of
// `files[i]` (equal records, equal fingerprints).
void MarkIdentical(ClassResults& results, const std::vector<std::string>& files,
                   const std::vector<std::vector<std::string>>& records);

// The model's expected m of each entry taken in the open with a nerve stimulus, and what the
// teachers' keys tell: for each entry of an exercise among `keys` (opened, by identity), the
// hidden conditions as text, the model's expected m and the bath's Ca2+ and K+. `model` gives
// the half-effect concentrations (ExpectedQuantalContent).
void ApplyKeys(ClassResults& results, const std::vector<Exercise>& keys, const TModel& model);

// The results as CSV: one table per exercise identity (after a line "Exercise,<code>" or
// "Exercise,none"), then the bad files and their reasons. Empty cells where there is no value.
std::string ClassCsv(const ClassResults& results);
// The results as one HTML page: the same tables, the bad files, and the class's spread in two
// plots (m against Ca2+, resting potential against K+), every text escaped.
std::string ClassHtml(const ClassResults& results);

}  // namespace talvane
