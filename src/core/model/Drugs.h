#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/model/Model.h"

namespace talvane {

// One drug of the bath. Everything the program knows of a drug but its pharmacology (the
// sweep's set-up, SweepSetup.cpp) is here; the menus, the dialog, the status panel, the
// command line, the files and the Measurements window take it from the catalogue below.
struct DrugInfo {
    std::string_view MenuCaption;   // "3,4 Diaminopyridine", the Drugs menu's item
    std::string_view MenuItemName;  // "mnDAP", the menu item's object name
    std::string_view DialogLabel;   // "3,4-diaminopyridine", the dialog's label and the texts
    std::string_view Name;          // lower-case full name: the command line and the files' keys
    std::string_view ShortName;     // "dap"
    std::string_view StatusFormat;  // "DAP= %.4gM", the status panel's line
    int StatusOrder;                // place in the status panel, which has its own order
    float TModel::*Conc;            // concentration field, M
    float TModel::*Kd;              // half-effect concentration field, M
    float DefaultKd;                // M, the half-effect concentration of every new experiment
    float DefaultConc;              // M, the bath of every new experiment
};

// The unit of every drug concentration, in field captions and file keys ("tubocurarine_M").
inline constexpr std::string_view kDrugUnit = "M";

// The drugs, in the order of the Drugs menu. A drug added here needs its two fields in TModel
// and its effect in the sweep's set-up; every list of drugs is sized and ordered from this one.
inline constexpr auto kDrugCatalogue = std::to_array<DrugInfo>({
    {"Tubocurarine", "mnTub", "Tubocurarine", "tubocurarine", "tub", "Tub= %.4gM", 0,
     &TModel::TubConc, &TModel::TubKd, 5e-7f, 0.0f},
    {"Tetrodotoxin", "mnTTX", "Tetrodotoxin", "tetrodotoxin", "ttx", "TTX= %.4gM", 1,
     &TModel::TTXConc, &TModel::TTXKd, 1e-7f, 0.0f},
    {"Mu-Conotoxin", "mnCTX", "Mu-Conotoxin", "conotoxin", "ctx", "CTX= %.4gM", 2, &TModel::CTXConc,
     &TModel::CTXKd, 2.5e-7f, 0.0f},
    {"Neostigmine", "mnNEO", "Neostigmine", "neostigmine", "neo", "NEO= %.4gM", 5, &TModel::NEOConc,
     &TModel::NEOKd, 2e-7f, 0.0f},
    {"3,4 Diaminopyridine", "mnDAP", "3,4-diaminopyridine", "diaminopyridine", "dap", "DAP= %.4gM",
     3, &TModel::DAPConc, &TModel::DAPKd, 1e-6f, 0.0f},
    {"Suxamethonium", "mnSUX", "Suxamethonium", "suxamethonium", "sux", "SUX= %.4gM", 4,
     &TModel::SUXConc, &TModel::SUXKd, 1e-6f, 0.0f},
});

// How many drugs there are: every per-drug array is this long.
inline constexpr size_t kDrugCount = kDrugCatalogue.size();

// A value per drug, in the order of the catalogue.
template <typename T>
using PerDrug = std::array<T, kDrugCount>;

inline const std::array<DrugInfo, kDrugCount>& Drugs() {
    return kDrugCatalogue;
}

// The drug whose Name or ShortName equals `name` (case-insensitive), or nullptr.
const DrugInfo* FindDrug(std::string_view name);
// The place of `drug`, one of Drugs(), in the catalogue.
size_t DrugIndex(const DrugInfo& drug);

// Concentrations a user may give, M.
inline constexpr float kMaxDrugConc = 1.0f;

// Sets every drug's half-effect concentration and bath concentration to its default.
void SetDrugDefaults(TModel& model);

// Washes every drug out: the concentrations to 0, SuxM to 0 and SuxH to 1.
void RemoveAllDrugs(TModel& model);

}  // namespace talvane
