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

const DrugInfo* FindDrug(std::string_view name) {
    for (const DrugInfo& drug : Drugs()) {
        if (EqualsIgnoringCase(name, drug.Name) || EqualsIgnoringCase(name, drug.ShortName)) {
            return &drug;
        }
    }
    return nullptr;
}

size_t DrugIndex(const DrugInfo& drug) {
    return static_cast<size_t>(&drug - Drugs().data());
}

void SetDrugDefaults(TModel& model) {
    for (const DrugInfo& drug : Drugs()) {
        model.*drug.Kd = drug.DefaultKd;
        model.*drug.Conc = drug.DefaultConc;
    }
}

void RemoveAllDrugs(TModel& model) {
    for (const DrugInfo& drug : Drugs())
        model.*drug.Conc = 0.0f;
    model.SuxM = 0.0f;
    model.SuxH = 1.0f;
}

}  // namespace talvane
