#include "core/model/Drugs.h"

#include <algorithm>
#include <cctype>

namespace talvane {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const std::array<DrugInfo, 6>& Drugs() {
    static constexpr std::array<DrugInfo, 6> kDrugs = {{
        {"Tubocurarine", "Tubocurarine", "tubocurarine", "tub", &TModel::TubConc, &TModel::TubKd},
        {"Tetrodotoxin", "Tetrodotoxin", "tetrodotoxin", "ttx", &TModel::TTXConc, &TModel::TTXKd},
        {"Mu-Conotoxin", "Mu-Conotoxin", "conotoxin", "ctx", &TModel::CTXConc, &TModel::CTXKd},
        {"Neostigmine", "Neostigmine", "neostigmine", "neo", &TModel::NEOConc, &TModel::NEOKd},
        {"3,4 Diaminopyridine", "3,4-diaminopyridine", "diaminopyridine", "dap", &TModel::DAPConc,
         &TModel::DAPKd},
        {"Suxamethonium", "Suxamethonium", "suxamethonium", "sux", &TModel::SUXConc,
         &TModel::SUXKd},
    }};
    return kDrugs;
}

const DrugInfo* FindDrug(std::string_view name) {
    for (const DrugInfo& drug : Drugs()) {
        if (EqualsIgnoringCase(name, drug.Name) || EqualsIgnoringCase(name, drug.ShortName)) {
            return &drug;
        }
    }
    return nullptr;
}

void RemoveAllDrugs(TModel& model) {
    model.TubConc = 0.0f;
    model.NEOConc = 0.0f;
    model.DAPConc = 0.0f;
    model.TTXConc = 0.0f;
    model.CTXConc = 0.0f;
    model.SUXConc = 0.0f;
    model.SuxM = 0.0f;
    model.SuxH = 1.0f;
}

}  // namespace talvane
