#pragma once

#include <array>
#include <string_view>

#include "core/model/Model.h"

namespace talvane {

// The six drugs of the bath, in the order of the Drugs menu.
struct DrugInfo {
    std::string_view MenuCaption;  // "3,4 Diaminopyridine"
    std::string_view DialogLabel;  // "3,4-diaminopyridine"
    std::string_view Name;         // lower-case full name, for the command line
    std::string_view ShortName;    // "dap"
    float TModel::*Conc;           // concentration field, M
    float TModel::*Kd;             // half-effect concentration field, M
};

const std::array<DrugInfo, 6>& Drugs();

// The drug whose Name or ShortName equals `name` (case-insensitive), or nullptr.
const DrugInfo* FindDrug(std::string_view name);

// Concentrations a user may give, M.
inline constexpr float kMaxDrugConc = 1.0f;

// Washes every drug out: the six concentrations to 0, SuxM to 0 and SuxH to 1.
void RemoveAllDrugs(TModel& model);

}  // namespace talvane
