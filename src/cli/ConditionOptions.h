#pragma once

#include <string>
#include <string_view>

#include "core/model/Drugs.h"
#include "core/model/Ions.h"

namespace talvane::cli {

// "--drug NAME=MOLAR" and "--ion NAME=MM", as run and exercise make take them: the names of
// the Drugs menu (full or short, any case) and of the Ions dialog, the values checked against
// what the dialogs store. UsageError (naming `option` and, for a bad name, the valid ones)
// otherwise.
struct DrugOption {
    const DrugInfo* Drug = nullptr;
    std::string Text;  // the concentration as typed, M
    float Molar = 0;   // what the drug dialog stores for it
};
struct IonOption {
    const IonInfo* Ion = nullptr;
    std::string Text;      // the concentration as typed, mM
    float MilliMolar = 0;  // what the ion dialog stores for it
};
DrugOption ParseDrugOption(const std::string& assignment, std::string_view option);
IonOption ParseIonOption(const std::string& assignment, std::string_view option);

// "tubocurarine (tub), tetrodotoxin (ttx), ..." and "Na, K, Cl, Ca, Mg".
std::string DrugNames();
std::string IonNames();

}  // namespace talvane::cli
