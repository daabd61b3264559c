#include "core/analysis/MeasurementTableText.h"

#include <array>

#include "core/app/ConditionsText.h"
#include "core/model/Ions.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

constexpr std::array<std::string_view, kTableColumnCount> kTitles = {
    "Record",          "Resting potential (mV)",
    "Noise SD (mV)",   "Peak (mV)",
    "Amplitude (mV)",  "Time to peak (ms)",
    "Half-decay (ms)", "EPP (mV)",
    "Miniatures",      "Action potential",
    "Failure",         "Stimulus",
    "Na+ (mM)",        "K+ (mM)",
    "Cl- (mM)",        "Ca2+ (mM)",
    "Mg2+ (mM)",       "Drugs",
};

constexpr std::array<std::string_view, kTableColumnCount> kDescriptions = {
    "Record number",
    "Median of the samples before the stimulus that no event reaches",
    "Robust SD of the samples that no event reaches",
    "Largest sample within the peak window after the stimulus",
    "Peak minus resting potential",
    "From the stimulus to the peak",
    "From the peak until the potential falls to half the amplitude",
    "End-plate potential fitted at the stimulus, miniatures taken out",
    "Spontaneous miniature potentials found in the record",
    "The potential rose above the end-plate reversal potential: left out of the statistics",
    "No transmitter released: EPP below the failure threshold",
    "How the record was stimulated",
    "External Na+",
    "External K+",
    "External Cl-",
    "External Ca2+",
    "External Mg2+",
    "Drugs in the bath",
};

size_t Index(TableColumn column) {
    return static_cast<size_t>(column);
}

}  // namespace

std::string_view TableColumnTitle(TableColumn column) {
    return Index(column) < kTitles.size() ? kTitles[Index(column)] : std::string_view();
}

std::string_view TableColumnDescription(TableColumn column) {
    return Index(column) < kDescriptions.size() ? kDescriptions[Index(column)] : std::string_view();
}

std::string TableCellText(const MeasurementRow& row, TableColumn column, char separator) {
    const RecordMeasurement& m = row.Measurement;
    auto number = [separator](const char* format, double value) {
        return FormatNumbers(format, {value}, separator);
    };
    auto optional = [&](const std::optional<double>& value, const char* format) {
        return value && row.Read ? number(format, *value) : std::string();
    };
    const std::optional<RecordConditions>& c = row.Conditions;
    switch (column) {
        case TableColumn::Record:
            return FormatNumbers("%d", {row.RecordNum}, separator);
        case TableColumn::Resting:
            return row.Read ? optional(m.RestingPotential, "%.2f") : "cannot be read";
        case TableColumn::Noise:
            return optional(m.NoiseSD, "%.3f");
        case TableColumn::Peak:
            return optional(m.Peak, "%.2f");
        case TableColumn::Amplitude:
            return optional(m.Amplitude, "%.2f");
        case TableColumn::TimeToPeak:
            return optional(m.PeakTime, "%.2f");
        case TableColumn::HalfDecay:
            return optional(m.HalfDecayTime, "%.2f");
        case TableColumn::Epp:
            return optional(row.EvokedAmplitude, "%.2f");
        case TableColumn::Miniatures:
            return row.Read ? FormatNumbers("%d", {row.Miniatures}, separator) : std::string();
        case TableColumn::ActionPotential:
            return row.ActionPotential ? "yes" : "";
        case TableColumn::Failure:
            return row.Analysed ? (row.Failure ? "yes" : "no") : "";
        case TableColumn::Stimulus: {
            if (!c)
                return std::string(kConditionsNotRecorded);
            std::string stimulus(StimulusName(c->Stimulus));
            if (c->Stimulus == StimulusMode::Muscle) {
                stimulus += FormatNumbers(", %.3g nA for %.3g ms",
                                          {c->StimAmplitude, c->StimDuration}, separator);
            }
            return stimulus;
        }
        case TableColumn::Na:
        case TableColumn::K:
        case TableColumn::Cl:
        case TableColumn::Ca:
        case TableColumn::Mg: {
            const IonInfo& ion = Ions()[Index(column) - Index(TableColumn::Na)];
            // An ion a coded exercise hides shows nothing.
            return c && !c->IonHidden(ion) ? number("%.4g", (*c).*RecordConditions::OutField(ion))
                                           : std::string();
        }
        case TableColumn::Drugs:
            return c ? ConditionsDrugsText(*c, separator) : std::string();
    }
    return {};
}

bool TableColumnIsText(const MeasurementRow& row, TableColumn column) {
    return (column >= TableColumn::ActionPotential && column <= TableColumn::Stimulus) ||
           column == TableColumn::Drugs || (column == TableColumn::Resting && !row.Read);
}

}  // namespace talvane
