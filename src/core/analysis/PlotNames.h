#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/MeasurementSession.h"

namespace talvane {

// Plots named as the Measurements window's Plot page offers them: "EPP against Tubocurarine",
// a measurement of its Y list and a condition of its X list, each its label without the unit.

// The measurements a plot can show, by name, in the order of the Plot page: "Resting
// potential", ..., "EPP".
std::vector<std::string> PlotMeasurementNames();
// The conditions a plot can be against, by name, in the order of the Plot page: "Na+ out",
// ..., "Tubocurarine", ..., "Stimulus duration".
std::vector<std::string> PlotConditionNames();

// "EPP against Tubocurarine".
std::string PlotName(MeasuredQuantity y, ConditionQuantity x);

// The plot `name` names: "Y against X", each side a name of the lists above, with or without
// its unit ("EPP (mV) against Tubocurarine (M)"), in any case; a drug may also be given by
// its command-line name ("tub"). The axis is logarithmic where PlotsOnLogScale says. Empty
// when the name is not one of these.
std::optional<PlotRequest> PlotNamed(std::string_view name);

// The names a plot may have, for a message: "\"Y against X\", Y one of: ...; X one of: ...".
std::string PlotNamesText();

}  // namespace talvane
