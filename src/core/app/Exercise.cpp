/*
 * Builds, checks and runs coded exercises, whose labelled parts hide drug concentrations and fix
 * bath ions. OpenExercise writes the hidden values into the caller's TModel, which then holds
 * hidden and student amounts as one total; m_studentDrugs keeps the student's share of it.
 * ShownModel, StatusLines and Shown use that share to give views without the hidden values. Start
 * does not check the exercise, so ExerciseProblem has to be asked beforehand.
 */
#include "core/app/Exercise.h"

#if defined(__EMSCRIPTEN__)
#include <sys/random.h>  // getentropy: the browser's crypto.getRandomValues
#else
#include <sodium.h>
#endif

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/display/StatusPanel.h"
#include "core/model/Drugs.h"
#include "core/model/IonFieldText.h"
#include "core/model/Ions.h"
#include "core/model/RandomDeviates.h"
#include "core/text/Utf8.h"

namespace talvane {

std::vector<std::string> Exercise::Labels() const {
    std::vector<std::string> labels;
    for (const ExercisePart& part : Parts)
        labels.push_back(part.Label);
    return labels;
}

// Parts that hide the same drug add up. Without parts the sum is 0, which the methods of
// OpenExercise read as nothing hidden.
float Exercise::DrugConc(size_t drug) const {
    float sum = 0.0f;
    for (const ExercisePart& part : Parts)
        sum += part.DrugConc[drug];
    return sum;
}

// The first part that fixes the ion decides. ExerciseProblem refuses two parts fixing the same
// ion, so in an accepted exercise the order of the parts does not matter.
std::optional<float> Exercise::IonOut(size_t ion) const {
    for (const ExercisePart& part : Parts) {
        if (part.IonOut[ion])
            return part.IonOut[ion];
    }
    return std::nullopt;
}

std::string NewExerciseIdentity() {
    std::array<uint8_t, kIdentityLength> bytes{};
#if defined(__EMSCRIPTEN__)
    if (getentropy(bytes.data(), bytes.size()) != 0)
        std::abort();  // no random source: nothing could be kept secret either
#else
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and repeated calls are fine. It must come before randombytes_buf.
    if (sodium_init() < 0)
        std::abort();  // no random source: nothing could be kept secret either
    randombytes_buf(bytes.data(), bytes.size());
#endif
    std::string identity;
    // The alphabet of 0-9 and A-Z without I, L, O and U has 32 characters. As 256 is a multiple of
    // 32, the remainder favours none of them.
    for (uint8_t byte : bytes)
        identity += kIdentityAlphabet[byte % kIdentityAlphabet.size()];
    return identity;
}

bool IsExerciseIdentity(std::string_view identity) {
    return identity.size() == kIdentityLength &&
           identity.find_first_not_of(kIdentityAlphabet) == std::string_view::npos;
}

// Puts a hyphen in the middle for reading: "K7QF2M9D" becomes "K7QF-2M9D". IsExerciseIdentity does
// not accept this form, which is 9 characters long, so the plain identity is the one to store.
std::string IdentityCode(std::string_view identity) {
    const size_t half = identity.size() / 2;
    return std::string(identity.substr(0, half)) + "-" + std::string(identity.substr(half));
}

// The order of the checks matters: an empty label is refused before front() and back() are used on
// the decoded characters.
std::optional<std::string> LabelProblem(std::string_view label) {
    if (label.empty())
        return "a label cannot be empty";
    const std::optional<std::vector<char32_t>> points = DecodeUtf8(label);
    if (!points)
        return std::string("a label must be UTF-8 text");
    for (char32_t c : *points) {
        if (IsControlOrFormat(c) || c == U'"' || c == U'\\')
            return std::string("a label holds printable characters only, without \" and \\");
    }
    if (VisibleLength(label) > kMaxLabelLength)
        return "the label \"" + VisiblePrefix(label, kMaxLabelLength) +
               "...\" is longer than 32 characters";
    // A leading combining mark would attach itself to whatever text stands before the label, such
    // as the " + " between two labels.
    if (IsCombiningMark(points->front()))
        return std::string("a label cannot begin with a combining mark");
    const auto blank = [](char32_t c) {
        // Besides the plain space: the no-break space, the Unicode spaces of various widths and
        // the ideographic space.
        return c == U' ' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000;
    };
    if (blank(points->front()) || blank(points->back()))
        return "the label \"" + std::string(label) + "\" begins or ends with a blank";
    return std::nullopt;
}

// Returns the first problem found, or nothing when the exercise can be started.
std::optional<std::string> ExerciseProblem(const Exercise& exercise) {
    if (exercise.Parts.empty())
        return "the exercise has no label";
    if (exercise.Parts.size() > kMaxExerciseParts)
        return "an exercise combines at most 8 labels";
    if (!exercise.Identity.empty() && !IsExerciseIdentity(exercise.Identity))
        return "its identity is not 8 characters of 0-9 and A-Z without I, L, O and U";
    if (exercise.Sequence > kMaxSequence)
        return "its group's sequence number is beyond 999999";
    for (size_t p = 0; p < exercise.Parts.size(); ++p) {
        const ExercisePart& part = exercise.Parts[p];
        if (auto problem = LabelProblem(part.Label))
            return problem;
        // Comparing with the earlier parts only is enough to meet each pair once.
        for (size_t q = 0; q < p; ++q) {
            if (exercise.Parts[q].Label == part.Label)
                return "the label \"" + part.Label + "\" is used twice";
        }
        for (size_t d = 0; d < Drugs().size(); ++d) {
            const float molar = part.DrugConc[d];
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too.
            if (!(molar >= 0.0f && molar <= kMaxDrugConc)) {
                return "\"" + part.Label + "\": the " + std::string(Drugs()[d].Name) +
                       " concentration must be from 0 to 1 M";
            }
        }
        for (size_t i = 0; i < Ions().size(); ++i) {
            if (!part.IonOut[i])
                continue;
            if (auto fault = ExternalConcentrationFault(Ions()[i], *part.IonOut[i]))
                return "\"" + part.Label + "\": " + *fault;
            for (size_t q = 0; q < p; ++q) {
                if (exercise.Parts[q].IonOut[i]) {
                    return "\"" + exercise.Parts[q].Label + "\" and \"" + part.Label +
                           "\" both fix " + std::string(Ions()[i].Name);
                }
            }
        }
    }
    // Parts that pass one by one can still be too much together: 0.6 M and 0.6 M of one drug make
    // 1.2 M.
    for (size_t d = 0; d < Drugs().size(); ++d) {
        if (!(exercise.DrugConc(d) <= kMaxDrugConc)) {
            return "the hidden " + std::string(Drugs()[d].Name) +
                   " concentrations add up to more than 1 M";
        }
    }
    return std::nullopt;
}

void OpenExercise::Start(TModel& model, const Exercise& exercise) {
    m_exercise = exercise;
    Reapply(model);
}

// Brings the model back to the exercise's starting state. Every drug is assigned, so one the
// exercise does not hide goes to 0; an ion it does not fix keeps the model's value. With no
// exercise active only the student's amounts are reset and the model is left alone.
void OpenExercise::Reapply(TModel& model) {
    m_studentDrugs.fill(0.0f);
    if (!active())
        return;
    for (size_t d = 0; d < Drugs().size(); ++d)
        model.*(Drugs()[d].Conc) = m_exercise.DrugConc(d);
    for (size_t i = 0; i < Ions().size(); ++i) {
        if (std::optional<float> out = m_exercise.IonOut(i))
            model.*(Ions()[i].Out) = *out;
    }
}

// Takes no model: concentrations already written to one stay there until the caller replaces them.
void OpenExercise::Clear() {
    m_exercise = Exercise{};
    m_studentDrugs.fill(0.0f);
}

// Where nothing is hidden the model itself is the source, so a value set there directly is seen.
// Where something is hidden the model holds the total, and the amount kept by SetStudentDrug is
// returned.
float OpenExercise::StudentDrug(const TModel& model, size_t drug) const {
    if (m_exercise.DrugConc(drug) == 0.0f)
        return model.*(Drugs()[drug].Conc);
    return m_studentDrugs[drug];
}

void OpenExercise::SetStudentDrug(TModel& model, size_t drug, float molar) {
    const float hidden = m_exercise.DrugConc(drug);
    // A negative concentration would take a hidden drug away, and tell how much of it there
    // is: in an exercise it counts as none, for every drug alike.
    if (active() && molar < 0.0f)
        molar = 0.0f;
    // With 2 µM hidden and 0.5 µM from the student, 0.5 is kept here and the model gets 2.5. A
    // hidden drug changed in the model directly would leave the two out of step.
    m_studentDrugs[drug] = molar;
    // Without a hidden concentration the student's value is stored as it is.
    model.*(Drugs()[drug].Conc) = hidden == 0.0f ? molar : hidden + molar;
}

void OpenExercise::RemoveStudentDrugs(TModel& model) {
    RemoveAllDrugs(model);
    m_studentDrugs.fill(0.0f);
    // The hidden amounts go back in after RemoveAllDrugs; the other way round they would be
    // removed as well. Fixed ions are not touched.
    for (size_t d = 0; d < Drugs().size(); ++d)
        model.*(Drugs()[d].Conc) = m_exercise.DrugConc(d);
}

std::array<bool, 5> OpenExercise::FixedIons() const {
    std::array<bool, 5> fixed{};
    for (size_t i = 0; i < fixed.size(); ++i)
        fixed[i] = IonFixed(i);
    return fixed;
}

// Works on a copy, so the running model keeps its real values. A fixed ion shows the default
// concentration in place of the exercise's, so the result is for display and not for computing.
TModel OpenExercise::ShownModel(const TModel& model, const TModel& defaults) const {
    TModel shown = model;
    if (!active())
        return shown;
    for (size_t d = 0; d < Drugs().size(); ++d)
        shown.*(Drugs()[d].Conc) = StudentDrug(model, d);
    for (size_t i = 0; i < Ions().size(); ++i) {
        if (IonFixed(i))
            shown.*(Ions()[i].Out) = defaults.*(Ions()[i].Out);
    }
    return shown;
}

std::vector<std::string> OpenExercise::StatusLines(const TModel& model, const TModel& defaults,
                                                   char decimalSeparator) const {
    std::vector<std::string> lines = m_exercise.Labels();
    if (!m_exercise.Identity.empty())
        lines.push_back("Exercise " + IdentityCode(m_exercise.Identity));
    for (std::string& line :
         StatusPanelLines(ShownModel(model, defaults), defaults, decimalSeparator)) {
        lines.push_back(std::move(line));
    }
    return lines;
}

// The student's amounts are those held now, so a record has to be passed through here before they
// change again. A drug without a hidden part keeps its captured value.
RecordConditions OpenExercise::Shown(RecordConditions captured) const {
    if (!active())
        return captured;
    captured.Labels = m_exercise.Labels();
    captured.ExerciseIdentity = m_exercise.Identity;
    for (size_t d = 0; d < Drugs().size(); ++d) {
        if (m_exercise.DrugConc(d) != 0.0f)
            captured.DrugConc[d] = m_studentDrugs[d];
    }
    for (size_t i = 0; i < Ions().size(); ++i) {
        // NaN marks the ion as hidden; a number here would give away what the label stands for.
        if (IonFixed(i))
            captured.*RecordConditions::OutField(Ions()[i]) =
                std::numeric_limits<float>::quiet_NaN();
    }
    return captured;
}

// Two parts and an identity give "Exercise: Drug X + Solution B (K7QF-2M9D)"; without an identity
// the brackets are left out.
std::string OpenExercise::Caption() const {
    if (!active())
        return {};
    std::string caption = "Exercise: ";
    for (size_t p = 0; p < m_exercise.Parts.size(); ++p)
        caption += (p > 0 ? " + " : "") + m_exercise.Parts[p].Label;
    if (!m_exercise.Identity.empty())
        caption += " (" + IdentityCode(m_exercise.Identity) + ")";
    return caption;
}

}  // namespace talvane
