#pragma once

#include <array>
#include <string_view>

#include "core/model/Model.h"

namespace talvane {

// The bath ions a user can change: the external concentration (mM) and, for the three that
// carry a reversal potential, the internal one and the charge sign.
struct IonInfo {
    std::string_view Name;  // "Na", "K", "Cl", "Ca", "Mg"
    float TModel::*Out;
    float TModel::*In;  // nullptr for Ca and Mg
    int Charge;         // +1 or -1 for a Nernst potential, 0 for none
};

const std::array<IonInfo, 5>& Ions();

// The concentrations the Ions dialog sets, mM, one entry per row of Ions(): the external one
// of each ion, and the internal one of the ions that have one (0 for Ca and Mg).
struct IonConcentrations {
    std::array<float, 5> Out{};
    std::array<float, 5> In{};
    friend bool operator==(const IonConcentrations&, const IonConcentrations&) = default;
};

// The concentrations `model` holds.
IonConcentrations IonConcentrationsOf(const TModel& model);

// The ion whose Name equals `name` (case-insensitive), or nullptr.
const IonInfo* FindIon(std::string_view name);

// Whether an external concentration is one the model can use: above 0 for an ion with a
// reversal potential (its logarithm is taken), 0 or above for Ca and Mg; finite in all cases.
bool IsUsableConcentration(const IonInfo& ion, double mM);

// Nernst potential in V: charge x RTF x ln(out / in). Empty when out or in is not above 0.
bool NernstPotential(double rtf, double out, double in, int charge, double& volts);

}  // namespace talvane
