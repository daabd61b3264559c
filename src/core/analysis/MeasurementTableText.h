#pragma once

#include <string>
#include <string_view>

#include "core/analysis/MeasurementRows.h"

namespace talvane {

// The measurement table as the user reads it (the Measurements window, the lab report): its
// columns, their titles and the text of each cell, numbers written with the decimal
// separator given.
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

// "Resting potential (mV)", "EPP (mV)", ...
std::string_view TableColumnTitle(TableColumn column);
// What the column holds, in a sentence (the window's tool tips).
std::string_view TableColumnDescription(TableColumn column);
// The text of one cell: empty where there is no value; "cannot be read" in the resting
// potential of a record that could not be read.
std::string TableCellText(const MeasurementRow& row, TableColumn column, char decimalSeparator);
// Whether the column holds words (left-aligned) rather than numbers, for this row.
bool TableColumnIsText(const MeasurementRow& row, TableColumn column);

}  // namespace talvane
