/*
 * Converts between a plot's two axes and a readable name such as "EPP against Tubocurarine". Names
 * are built from the captions and lists of PlotData.cpp with the units cut off, and PlotNamed
 * searches those same lists, so a column or condition added there is both offered and recognised
 * here. Parsing folds the case first, splits at the separator and then looks up each side.
 */
#include "core/analysis/PlotNames.h"

#include <algorithm>
#include <cctype>

#include "core/model/Drugs.h"

namespace talvane {

namespace {

// Must stay lower case, because PlotNamed searches for it in folded text. Its blanks keep it from
// matching inside a longer word.
constexpr std::string_view kAgainst = " against ";

// A label without its unit: "EPP (mV)" -> "EPP".
std::string WithoutUnit(std::string_view label) {
    const size_t unit = label.rfind(" (");
    // Both tests must hold, so a label with a bracket in the middle but none at its end stays
    // whole.
    if (unit != std::string_view::npos && label.ends_with(')'))
        label = label.substr(0, unit);
    return std::string(label);
}

std::string Folded(std::string_view text) {
    std::string folded;
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    for (char c : text)
        folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Blanks around the name are not part of it.
    const size_t first = folded.find_first_not_of(' ');
    const size_t last = folded.find_last_not_of(' ');
    // "  EPP " has first 2 and last 4, which gives "epp". Text that is empty or all blanks gives
    // an empty string.
    return first == std::string::npos ? std::string() : folded.substr(first, last - first + 1);
}

// Whether `given` names `label`: the label with or without its unit, in any case.
bool Names(std::string_view given, std::string_view label) {
    const std::string folded = Folded(given);
    return folded == Folded(label) || folded == Folded(WithoutUnit(label));
}

std::optional<MeasuredQuantity> MeasurementNamed(std::string_view name) {
    // The first match in table order wins.
    for (MeasuredQuantity quantity : MeasuredQuantities()) {
        if (Names(name, QuantityLabel(quantity)))
            return quantity;
    }
    return std::nullopt;
}

std::optional<ConditionQuantity> ConditionNamed(std::string_view name) {
    for (ConditionQuantity condition : PlotConditions()) {
        if (Names(name, ConditionLabel(condition)))
            return condition;
    }
    // Tried only after every label has failed, so a label takes precedence over a drug's short
    // name. FindDrug gets lower-case, trimmed text.
    if (const DrugInfo* drug = FindDrug(Folded(name)))
        return ConditionQuantity::Drug(DrugIndex(*drug));
    return std::nullopt;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

std::vector<std::string> PlotMeasurementNames() {
    std::vector<std::string> names;
    for (MeasuredQuantity quantity : MeasuredQuantities())
        names.push_back(WithoutUnit(QuantityLabel(quantity)));
    return names;
}

std::vector<std::string> PlotConditionNames() {
    std::vector<std::string> names;
    for (ConditionQuantity condition : PlotConditions())
        names.push_back(WithoutUnit(ConditionLabel(condition)));
    return names;
}

std::string PlotName(MeasuredQuantity y, ConditionQuantity x) {
    return WithoutUnit(QuantityLabel(y)) + std::string(kAgainst) + WithoutUnit(ConditionLabel(x));
}

std::optional<PlotRequest> PlotNamed(std::string_view name) {
    // Folding the whole name first lets "AGAINST" in any case serve as the separator.
    const std::string folded = Folded(name);
    // A condition's name never holds " against ": the first one divides the name.
    const size_t against = folded.find(kAgainst);
    if (against == std::string::npos)
        return std::nullopt;
    // In "epp against tub" the separator starts at 3 and is 9 long, so Y is "epp" and X is the
    // text from 12, "tub".
    const std::optional<MeasuredQuantity> y = MeasurementNamed(folded.substr(0, against));
    const std::optional<ConditionQuantity> x =
        ConditionNamed(folded.substr(against + kAgainst.size()));
    // Both sides must be known; a half-recognised name gives no request.
    if (!y || !x)
        return std::nullopt;
    PlotRequest plot;
    plot.Y = *y;
    plot.X = *x;
    plot.LogX = PlotsOnLogScale(*x);
    return plot;
}

std::string PlotNamesText() {
    return "\"Y against X\", Y one of: " + Joined(PlotMeasurementNames()) +
           "; X one of: " + Joined(PlotConditionNames());
}

}  // namespace talvane
