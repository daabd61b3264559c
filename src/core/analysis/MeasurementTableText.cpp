/*
 * Describes the columns of the measurement table and turns a row into the text of its cells. A
 * catalogue holds the title, format and getter of each measurement column, while the condition
 * columns have only a title and a description and are formatted by a switch in TableCellText.
 * Lookups go through FindMeasurementColumn first, and a null result sends them on to the
 * conditions. Enumerator values serve as array positions throughout, so the order of TableColumn
 * and of both arrays must agree.
 */
#include "core/analysis/MeasurementTableText.h"

#include <array>

#include "core/app/ConditionsText.h"
#include "core/model/Ions.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// A measurement of a record that could be read.
template <std::optional<double> RecordMeasurement::*Field>
std::optional<double> Measured(const MeasurementRow& row) {
    // Testing Read first keeps values out of the cells of a record that was never measured. Having
    // the field as a template argument gives each one a plain function whose address fits
    // MeasurementColumn::Value.
    return row.Read ? row.Measurement.*Field : std::nullopt;
}

// An entry's position must equal the value of its Key. The lambdas capture nothing, which lets
// them convert to the function pointer in Value. Flag entries leave Format empty because
// TableCellText writes them as words.
constexpr MeasurementColumn kColumns[] = {
    {TableColumn::Record, "Record", "record", "Record number", "%d", ColumnKind::Count,
     std::nullopt,
     [](const MeasurementRow& row) -> std::optional<double> { return row.RecordNum; }},
    {TableColumn::Resting, "Resting potential (mV)", "resting_potential_mV",
     "Median of the samples before the stimulus that no event reaches", "%.2f", ColumnKind::Number,
     MeasuredQuantity::RestingPotential, &Measured<&RecordMeasurement::RestingPotential>},
    {TableColumn::Noise, "Noise SD (mV)", "noise_sd_mV",
     "Robust SD of the samples that no event reaches", "%.3f", ColumnKind::Number,
     MeasuredQuantity::NoiseSD, &Measured<&RecordMeasurement::NoiseSD>},
    {TableColumn::Peak, "Peak (mV)", "peak_mV",
     "Largest sample within the peak window after the stimulus", "%.2f", ColumnKind::Number,
     MeasuredQuantity::Peak, &Measured<&RecordMeasurement::Peak>},
    {TableColumn::Amplitude, "Amplitude (mV)", "amplitude_mV", "Peak minus resting potential",
     "%.2f", ColumnKind::Number, MeasuredQuantity::Amplitude,
     &Measured<&RecordMeasurement::Amplitude>},
    {TableColumn::TimeToPeak, "Time to peak (ms)", "time_to_peak_ms",
     "From the stimulus to the peak", "%.2f", ColumnKind::Number, MeasuredQuantity::PeakTime,
     &Measured<&RecordMeasurement::PeakTime>},
    {TableColumn::HalfDecay, "Half-decay (ms)", "half_decay_ms",
     "From the peak until the potential falls to half the amplitude", "%.2f", ColumnKind::Number,
     MeasuredQuantity::HalfDecayTime, &Measured<&RecordMeasurement::HalfDecayTime>},
    {TableColumn::Epp, "EPP (mV)", "epp_mV",
     "End-plate potential fitted at the stimulus, miniatures taken out", "%.2f", ColumnKind::Number,
     MeasuredQuantity::EvokedAmplitude,
     [](const MeasurementRow& row) { return row.Read ? row.EvokedAmplitude : std::nullopt; }},
    {TableColumn::Miniatures, "Miniatures", "miniatures",
     "Spontaneous miniature potentials found in the record", "%d", ColumnKind::Count, std::nullopt,
     [](const MeasurementRow& row) {
         // Counts travel as doubles so that all getters share one signature; TableCellText turns
         // them back into int for "%d".
         return row.Read ? std::optional<double>(row.Miniatures) : std::nullopt;
     }},
    {TableColumn::ActionPotential, "Action potential", "action_potential",
     "The potential rose above the end-plate reversal potential: left out of the statistics", "",
     ColumnKind::Flag, std::nullopt,
     [](const MeasurementRow& row) {
         // Gives 1 or nothing, so the cell reads "yes" or stays empty and never says "no".
         return row.ActionPotential ? std::optional<double>(1.0) : std::nullopt;
     }},
    {TableColumn::Failure, "Failure", "failure",
     "No transmitter released: EPP below the failure threshold", "", ColumnKind::Flag, std::nullopt,
     [](const MeasurementRow& row) {
         // Has three outcomes: empty for a row left out of the analysis, "yes" for a failure and
         // "no" for an analysed row with a response.
         return row.Analysed ? std::optional<double>(row.Failure ? 1.0 : 0.0) : std::nullopt;
     }},
};

// The measurement columns come first, in the order of TableColumn.
constexpr bool ColumnsInTableOrder() {
    // Runs at compile time and demands that entry i has key value i, for example Epp at position
    // 7. FindMeasurementColumn indexes without searching and depends on this.
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        if (static_cast<size_t>(kColumns[i].Key) != i)
            return false;
    }
    // The 11 entries must end just where Stimulus, with value 11, begins. The condition columns
    // subtract this size to find their own position.
    return static_cast<int>(std::size(kColumns)) == static_cast<int>(TableColumn::Stimulus);
}
// A misplaced entry stops the build here instead of showing values under another column's title.
static_assert(ColumnsInTableOrder(), "the measurement columns lead the table, in its order");

// Holds no getter or format, since conditions are not single numbers of one kind. The array below
// has 18 - 11 = 7 places and must follow the enumerators from Stimulus to Drugs.
struct ConditionColumn {
    std::string_view Title;
    std::string_view Description;
};

// The condition columns after the measurements: Stimulus, the five ions, Drugs.
constexpr std::array<ConditionColumn, kTableColumnCount - std::size(kColumns)> kConditionColumns = {
    {
        {"Stimulus", "How the record was stimulated"},
        {"Na+ (mM)", "External Na+"},
        {"K+ (mM)", "External K+"},
        {"Cl- (mM)", "External Cl-"},
        {"Ca2+ (mM)", "External Ca2+"},
        {"Mg2+ (mM)", "External Mg2+"},
        {"Drugs", "Drugs in the bath"},
    }};

size_t Index(TableColumn column) {
    return static_cast<size_t>(column);
}

}  // namespace

// The span refers to a constant array with static lifetime, so callers may keep it or pointers
// into it.
std::span<const MeasurementColumn> MeasurementColumns() {
    return kColumns;
}

const MeasurementColumn* FindMeasurementColumn(TableColumn key) {
    return Index(key) < std::size(kColumns) ? &kColumns[Index(key)] : nullptr;
}

const MeasurementColumn& ColumnOf(MeasuredQuantity quantity) {
    for (const MeasurementColumn& column : kColumns) {
        // An empty Plotted never equals a quantity, so the record number, the miniature count and
        // the flags are passed over.
        if (column.Plotted == quantity)
            return column;
    }
    // Gives the function a valid reference to return even for a quantity that no entry lists.
    return kColumns[Index(TableColumn::Epp)];
}

std::string_view TableColumnTitle(TableColumn column) {
    if (const MeasurementColumn* measured = FindMeasurementColumn(column))
        return measured->Title;
    // Cannot wrap below zero, because a column that is not in the catalogue has an index of at
    // least 11. K+ has 13, and 13 - 11 = 2 picks the third entry.
    const size_t condition = Index(column) - std::size(kColumns);
    return condition < kConditionColumns.size() ? kConditionColumns[condition].Title
                                                : std::string_view();
}

std::string_view TableColumnDescription(TableColumn column) {
    if (const MeasurementColumn* measured = FindMeasurementColumn(column))
        return measured->Description;
    // Uses the same offset as TableColumnTitle; a value past Drugs gives 7 or more and yields an
    // empty view.
    const size_t condition = Index(column) - std::size(kColumns);
    return condition < kConditionColumns.size() ? kConditionColumns[condition].Description
                                                : std::string_view();
}

std::string TableCellText(const MeasurementRow& row, TableColumn column, char separator) {
    if (const MeasurementColumn* measured = FindMeasurementColumn(column)) {
        // The resting potential cell alone carries the message for the row. It has to be tested
        // before the getter, which would return nothing and leave the cell empty.
        if (column == TableColumn::Resting && !row.Read)
            return "cannot be read";
        const std::optional<double> value = measured->Value(row);
        if (!value)
            return {};
        switch (measured->Kind) {
            case ColumnKind::Number:
                return FormatNumbers(measured->Format, {*value}, separator);
            case ColumnKind::Count:
                return FormatNumbers(measured->Format, {static_cast<int>(*value)}, separator);
            case ColumnKind::Flag:
                break;
        }
        return *value != 0 ? "yes" : "no";
    }
    const std::optional<RecordConditions>& c = row.Conditions;
    switch (column) {
        case TableColumn::Stimulus: {
            if (!c)
                return std::string(kConditionsNotRecorded);
            std::string stimulus(StimulusName(c->Stimulus));
            // Only a muscle stimulus shows its strength and length: 50 nA and 0.1 ms give "muscle,
            // 50 nA for 0.1 ms", or "0,1 ms" with a comma as separator.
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
            // Relies on Na to Mg being consecutive enumerators in the order of Ions(). Ca has 15
            // and Na 12, so it takes Ions()[3].
            const IonInfo& ion = Ions()[Index(column) - Index(TableColumn::Na)];
            // An ion a coded exercise hides shows nothing.
            return c && !c->IonHidden(ion)
                       ? FormatNumbers("%.4g", {(*c).*RecordConditions::OutField(ion)}, separator)
                       : std::string();
        }
        case TableColumn::Drugs:
            return c ? ConditionsDrugsText(*c, separator) : std::string();
        // Measurement columns have already returned above, so only a value outside the enumerators
        // gets here and yields an empty cell.
        default:
            break;
    }
    return {};
}

// Must agree with TableCellText: the resting potential is text only in a row where that function
// writes "cannot be read", so the answer can differ between rows of one column.
bool TableColumnIsText(const MeasurementRow& row, TableColumn column) {
    if (const MeasurementColumn* measured = FindMeasurementColumn(column))
        return measured->Kind == ColumnKind::Flag || (column == TableColumn::Resting && !row.Read);
    return column == TableColumn::Stimulus || column == TableColumn::Drugs;
}

}  // namespace talvane
