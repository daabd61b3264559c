/*
 * Holds the table that pairs each ion with its TModel fields through member pointers, so that
 * callers can loop over rows instead of naming fields. The lookup, the usability test and the
 * Nernst formula all take their ion data from it or from values read through it.
 */
#include "core/model/Ions.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace talvane {

const std::array<IonInfo, 5>& Ions() {
    // Static storage keeps the pointers returned by FindIon valid for the whole run. Row order is
    // the index of all per-ion arrays, so reordering rows changes their meaning.
    static constexpr std::array<IonInfo, 5> kIons = {{
        {"Na", &TModel::NaOut, &TModel::NaIn, +1},
        {"K", &TModel::KOut, &TModel::KIn, +1},
        {"Cl", &TModel::ClOut, &TModel::ClIn, -1},
        {"Ca", &TModel::CaOut, nullptr, 0},
        {"Mg", &TModel::MgOut, nullptr, 0},
    }};
    return kIons;
}

IonConcentrations IonConcentrationsOf(const TModel& model) {
    IonConcentrations ions;
    for (std::size_t row = 0; row < Ions().size(); ++row) {
        ions.Out[row] = model.*Ions()[row].Out;
        if (Ions()[row].In != nullptr)
            ions.In[row] = model.*Ions()[row].In;
    }
    return ions;
}

const IonInfo* FindIon(std::string_view name) {
    for (const IonInfo& ion : Ions()) {
        const bool same =
            name.size() == ion.Name.size() &&
            std::equal(name.begin(), name.end(), ion.Name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            });
        if (same) {
            return &ion;
        }
    }
    return nullptr;
}

bool IsUsableConcentration(const IonInfo& ion, double mM) {
    // Needed because positive infinity would pass the comparisons below.
    if (!std::isfinite(mM)) {
        return false;
    }
    return ion.Charge != 0 ? mM > 0.0 : mM >= 0.0;
}

bool NernstPotential(double rtf, double out, double in, int charge, double& volts) {
    // Written as a negation so that NaN fails too. On any failure volts keeps its old value.
    if (!(out > 0.0 && in > 0.0)) {
        return false;
    }
    // Multiplying by the charge equals dividing by it only for +1 and -1.
    const double e = charge * rtf * std::log(out / in);
    if (!std::isfinite(e)) {
        return false;
    }
    volts = e;
    return true;
}

}  // namespace talvane
