#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/RecordConditions.h"
#include "core/model/Drugs.h"
#include "core/model/Model.h"

namespace talvane {

// A coded exercise: bath conditions a teacher hides behind a label ("Drug X", "Solution B").
// Several labelled parts combine into one exercise (an unknown drug in an unknown solution):
// their drug concentrations add up; an ion may be fixed by one part only.
struct ExercisePart {
    std::string Label;                             // as LabelProblem accepts
    PerDrug<float> DrugConc{};                     // M, in the order of the Drugs menu
    std::array<std::optional<float>, 5> IonOut{};  // mM external, in the order of Ions()
    friend bool operator==(const ExercisePart&, const ExercisePart&) = default;
};

struct Exercise {
    std::vector<ExercisePart> Parts;  // empty: no exercise
    // Made once, at random, when the exercise file is made (NewExerciseIdentity): what tells
    // two exercises with the same labels apart. Empty for a file made before exercises had one.
    std::string Identity;
    // The group's random sequence (RandomDeviates.h) its experiments start, 1..kMaxSequence;
    // 0: none, the generator goes on where it is.
    uint32_t Sequence = 0;

    bool empty() const { return Parts.empty(); }
    std::vector<std::string> Labels() const;
    // The hidden concentration of drug `drug` (index in Drugs()): the sum of the parts', M.
    float DrugConc(size_t drug) const;
    // The external concentration an exercise part fixes for Ions()[ion], mM; empty if none.
    std::optional<float> IonOut(size_t ion) const;
    friend bool operator==(const Exercise&, const Exercise&) = default;
};

inline constexpr size_t kMaxLabelLength = 32;  // characters shown (VisibleLength)
inline constexpr size_t kMaxExerciseParts = 8;

// An exercise identity: kIdentityLength characters of kIdentityAlphabet (Crockford's base 32:
// no I, L, O or U, which are read as other characters), 40 random bits.
inline constexpr size_t kIdentityLength = 8;
inline constexpr std::string_view kIdentityAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// A new identity from the system's random source.
std::string NewExerciseIdentity();
bool IsExerciseIdentity(std::string_view identity);
// The identity as it is shown and typed: "K7QF-2M9D".
std::string IdentityCode(std::string_view identity);

// Why a label cannot be used (empty, not UTF-8, longer than kMaxLabelLength characters shown,
// a control or invisible format character, a double quote or a backslash, a leading
// combining mark, a leading or trailing blank); empty when it can. "Lösung B" can.
std::optional<std::string> LabelProblem(std::string_view label);
// Why an exercise cannot be used: no part, too many, a bad label, a label used twice, a drug
// concentration outside 0..kMaxDrugConc, an ion concentration the model cannot use, an ion
// fixed by two parts, hidden drugs adding up beyond kMaxDrugConc, an identity that is not
// one, a sequence beyond kMaxSequence. Empty when it can.
std::optional<std::string> ExerciseProblem(const Exercise& exercise);

// The exercise open in an experiment, and what the student sets on top of it:
//  - drugs: the student's concentration of a drug adds to the exercise's hidden one; the
//    drug dialog shows and sets the student's part only, for every drug alike, so that it
//    tells nothing of which drug is hidden. Remove All Drugs removes the student's drugs and
//    leaves the exercise's.
//  - ions: an ion the exercise fixes keeps the exercise's value; the student cannot change it
//    (the ion dialog shows the label in its place). The other ions are the student's, as
//    without an exercise. "Reset to Normal " resets the student's ions only.
// The model always holds what acts (hidden + student), so the sweeps are those of the same
// conditions set openly. Without an exercise every function here is the plain behaviour.
class OpenExercise {
  public:
    const Exercise& exercise() const { return m_exercise; }
    bool active() const { return !m_exercise.empty(); }

    // Applies `exercise` to a model just reset to the defaults: the hidden drugs and ions
    // take their values; the student has set nothing yet.
    void Start(TModel& model, const Exercise& exercise);
    // Applies the open exercise again to a model just reset (a new work file of another
    // sweep length): the student's drugs are dropped with the reset.
    void Reapply(TModel& model);
    // Ends the exercise; the model is left as it is (a reset follows).
    void Clear();

    // The concentration of a drug (index in Drugs()) the student set, M.
    float StudentDrug(const TModel& model, size_t drug) const;
    // The student sets a drug: the model gets the hidden concentration plus `molar` (a negative
    // `molar` counting as 0 while an exercise is open).
    void SetStudentDrug(TModel& model, size_t drug, float molar);
    // Remove All Drugs: RemoveAllDrugs, then the hidden drugs again.
    void RemoveStudentDrugs(TModel& model);
    // Whether the exercise fixes Ions()[ion].
    bool IonFixed(size_t ion) const { return m_exercise.IonOut(ion).has_value(); }
    std::array<bool, 5> FixedIons() const;

    // `model` as the student may see it: the student's drugs, and the normal value (from
    // `defaults`) of each ion the exercise fixes.
    TModel ShownModel(const TModel& model, const TModel& defaults) const;
    // The lines of the status panel: the labels, "Exercise K7QF-2M9D" when the exercise has
    // an identity, then StatusPanelLines of ShownModel.
    std::vector<std::string> StatusLines(const TModel& model, const TModel& defaults,
                                         char decimalSeparator) const;
    // A record's conditions as the student may see them (captured from the model): the
    // labels, the student's drugs, and NaN for each ion the exercise fixes.
    RecordConditions Shown(RecordConditions captured) const;
    // "Exercise: Drug X + Solution B (K7QF-2M9D)", or "" without an exercise (the code in
    // brackets when the exercise has an identity).
    std::string Caption() const;

  private:
    Exercise m_exercise;
    PerDrug<float> m_studentDrugs{};  // M, meaningful for the hidden drugs only
};

}  // namespace talvane
