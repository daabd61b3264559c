/*
 * Turns a record's conditions into readable text, and names the drug columns of a table and their
 * JSON members. ConditionsText fixes the order: the stimulus, the bath ions, then what
 * ConditionsDrugsText gives for labels and drugs, parted by "; ". The record is only read, and
 * nothing is kept between calls.
 */
#include "core/app/ConditionsText.h"

#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

std::string ConditionsDrugsText(const RecordConditions& c, char decimalSeparator) {
    std::string text;
    const auto append = [&text](const std::string& item) {
        text += (text.empty() ? "" : "; ") + item;
    };
    for (const std::string& label : c.Labels)
        append(label);
    // Labels mark a record taken in an exercise. OpenExercise::Shown has then put the student's
    // own amount in place of a hidden drug's total, so the words are true of each concentration
    // listed.
    const std::string added = c.Labels.empty() ? "" : " added by the student";
    for (size_t d = 0; d < Drugs().size(); ++d) {
        if (c.DrugConc[d] > 0) {
            append(std::string(Drugs()[d].DialogLabel) + " " +
                   MolarConcentrationText(c.DrugConc[d], decimalSeparator) + added);
        }
    }
    return text.empty() ? "none" : text;
}

std::string ExerciseLabelsText(const RecordConditions& c) {
    std::string text;
    for (const std::string& label : c.Labels)
        text += (text.empty() ? "" : " + ") + label;
    return text;
}

std::string DrugColumnTitle(size_t drug, bool exercise) {
    return std::string(Drugs()[drug].DialogLabel) + (exercise ? " added by the student" : "") +
           " (" + std::string(kDrugUnit) + ")";
}

std::string DrugJsonKey(size_t drug, bool exercise) {
    return std::string(Drugs()[drug].Name) + (exercise ? "_added_by_student" : "") + "_M";
}

std::string ConditionsText(const RecordConditions& c, char decimalSeparator) {
    std::string text(StimulusName(c.Stimulus));
    // Amplitude and duration are written for this mode alone, even when the record holds them for
    // another.
    if (c.Stimulus == StimulusMode::Muscle) {
        text += FormatNumbers(" %.3g nA for %.3g ms", {c.StimAmplitude, c.StimDuration},
                              decimalSeparator);
    }
    // Collected apart so that the ions share one unit: Na 145 and K 5 with the others hidden give
    // "; Na 145 K 5 mM". With every ion hidden the whole part drops out, unit included.
    std::string ions;
    for (const IonInfo& ion : Ions()) {
        if (c.IonHidden(ion))
            continue;
        ions += (ions.empty() ? "" : " ") + std::string(ion.Name) + " " +
                FormatNumbers("%.4g", {c.*RecordConditions::OutField(ion)}, decimalSeparator);
    }
    if (!ions.empty())
        text += "; " + ions + " mM";
    return text + "; " + ConditionsDrugsText(c, decimalSeparator);
}

std::string ConditionsText(const std::optional<RecordConditions>& c, char decimalSeparator) {
    return c ? ConditionsText(*c, decimalSeparator) : std::string(kConditionsNotRecorded);
}

}  // namespace talvane
