#pragma once

#include <string>
#include <vector>

#include "core/model/Model.h"

namespace talvane {

// The lines of the " Drugs / Ions " panel: one for each drug whose concentration and each
// external Na+, K+, Ca2+ or Mg2+ concentration whose value differs from `defaults` (the
// stored 32-bit values compared exactly), drugs first: Tub, TTX, CTX, DAP, SUX, NEO, then
// Na, K, Ca, Mg. Drugs read "Tub= 5E-007M" (M), ions "[K]= 10.0M" (the value in mM).
// Nothing is listed while `model` holds the default concentrations.
std::vector<std::string> StatusPanelLines(const TModel& model, const TModel& defaults,
                                          char decimalSeparator);

}  // namespace talvane
