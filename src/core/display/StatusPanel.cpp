/*
 * Builds the panel's text by walking one table, made at compile time, that pairs a TModel field
 * with its format. Drugs are placed in it by their StatusOrder and the ion rows follow. Each row
 * reads its field from both models and yields a line only where they differ, so the table's order
 * is the order of the lines.
 */
#include "core/display/StatusPanel.h"

#include <array>
#include <string_view>

#include "core/model/Drugs.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {
namespace {

// The member pointer lets one row read the same field of `model` and of `defaults`. Format only
// views its text, which must outlive the table.
struct StatusRow {
    float TModel::*Field;
    std::string_view Format;
};

constexpr std::array<StatusRow, 4> kIonRows = {{
    {&TModel::NaOut, "[Na]= %.1fM"},
    {&TModel::KOut, "[K]= %.1fM"},
    {&TModel::CaOut, "[Ca]= %.1fM"},
    {&TModel::MgOut, "[Mg]= %.1fM"},
}};

// The drugs in the panel's own order (DrugInfo::StatusOrder), which is not the Drugs menu's,
// then the ions.
constexpr std::array<StatusRow, kDrugCount + kIonRows.size()> StatusRows() {
    std::array<StatusRow, kDrugCount + kIonRows.size()> rows{};
    for (const DrugInfo& drug : kDrugCatalogue)
        rows[static_cast<size_t>(drug.StatusOrder)] = {drug.Conc, drug.StatusFormat};
    for (size_t i = 0; i < kIonRows.size(); ++i)
        rows[kDrugCount + i] = kIonRows[i];
    return rows;
}

constexpr std::array<StatusRow, kDrugCount + kIonRows.size()> kStatusRows = StatusRows();

// Two drugs with one StatusOrder would overwrite each other's row; this turns that, or a place out
// of range, into a compile error.
constexpr bool StatusOrderIsAPermutation() {
    std::array<bool, kDrugCount> taken{};
    for (const DrugInfo& drug : kDrugCatalogue) {
        const auto place = static_cast<size_t>(drug.StatusOrder);
        if (drug.StatusOrder < 0 || place >= kDrugCount || taken[place])
            return false;
        taken[place] = true;
    }
    return true;
}
static_assert(StatusOrderIsAPermutation(), "each drug needs its own place in the status panel");

}  // namespace

std::vector<std::string> StatusPanelLines(const TModel& model, const TModel& defaults,
                                          char decimalSeparator) {
    std::vector<std::string> lines;
    for (const StatusRow& row : kStatusRows) {
        const float value = model.*row.Field;
        // NaN compares unequal even to itself, so such a value is listed.
        if (value != defaults.*row.Field) {
            lines.push_back(
                FormatNumbers(row.Format, {static_cast<double>(value)}, decimalSeparator));
        }
    }
    return lines;
}

}  // namespace talvane
