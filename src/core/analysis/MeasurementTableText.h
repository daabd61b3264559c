#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/analysis/MeasurementRows.h"

namespace talvane {

// The columns of the measurement table, in the order the Measurements window shows them:
// the measurements of a record (the catalogue below), then its conditions.
enum class TableColumn {
    Record,
    Resting,
    Noise,
    Peak,
    Amplitude,
    TimeToPeak,
    HalfDecay,
    Epp,
    Miniatures,
    ActionPotential,
    Failure,
    Stimulus,
    Na,
    K,
    Cl,
    Ca,
    Mg,
    Drugs,
};
inline constexpr int kTableColumnCount = static_cast<int>(TableColumn::Drugs) + 1;

// What a plot can show of a record: the measurement columns that hold numbers.
enum class MeasuredQuantity {
    RestingPotential,
    NoiseSD,
    Peak,
    Amplitude,
    PeakTime,
    HalfDecayTime,
    EvokedAmplitude,
};

// How a measurement column's value is written.
enum class ColumnKind {
    Number,  // a value in the column's unit, or nothing where the record has none
    Count,   // a whole number
    Flag,    // "yes", "no" or nothing; true or false in JSON
};

// One measurement column. Its title (with its unit) is the same everywhere: the Measurements
// window, the lab report, the CSV header and the plot's axis.
struct MeasurementColumn {
    TableColumn Key;
    std::string_view Title;        // "Resting potential (mV)"
    std::string_view JsonKey;      // "resting_potential_mV", the member of measure --json
    std::string_view Description;  // what it holds, in a sentence (the window's tool tips)
    std::string_view Format;       // the window's and the report's cells: "%.2f"
    ColumnKind Kind;
    std::optional<MeasuredQuantity> Plotted;  // set when a plot can show the column
    // The value of a row; empty where there is none. A flag is 1 or 0.
    std::optional<double> (*Value)(const MeasurementRow& row);
};

// The measurement columns, in the order of the table. A new column is one entry here (and
// its computation in the analysis); the window, the report, the CSV, the JSON and the plot's
// choices all iterate this table.
std::span<const MeasurementColumn> MeasurementColumns();

// The column of `key`, or nullptr for a condition column.
const MeasurementColumn* FindMeasurementColumn(TableColumn key);
// The column a plot of `quantity` shows.
const MeasurementColumn& ColumnOf(MeasuredQuantity quantity);

// "Resting potential (mV)", "EPP (mV)", ..., "Stimulus", "K+ (mM)", "Drugs".
std::string_view TableColumnTitle(TableColumn column);
// What the column holds, in a sentence (the window's tool tips).
std::string_view TableColumnDescription(TableColumn column);
// The text of one cell: empty where there is no value; "cannot be read" in the resting
// potential of a record that could not be read.
std::string TableCellText(const MeasurementRow& row, TableColumn column, char decimalSeparator);
// Whether the column holds words (left-aligned) rather than numbers, for this row.
bool TableColumnIsText(const MeasurementRow& row, TableColumn column);

}  // namespace talvane
