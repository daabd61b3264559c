/*
 * Turns the NAME=VALUE text of a drug or ion option into a table entry and the float the matching
 * dialog would store. Both parsers split the text, look up the name and check the value as a
 * double; only then do they read the same text again in the dialog's way. The name lists come from
 * the tables themselves, for the messages about an unknown name.
 */
#include "cli/ConditionOptions.h"

#include "cli/CliArguments.h"
#include "core/controls/EntryFields.h"
#include "core/controls/ValidatedValue.h"
#include "core/model/IonFieldText.h"
#include "core/numbers/NumberParse.h"

namespace talvane::cli {

std::string DrugNames() {
    std::string names;
    for (const DrugInfo& drug : Drugs()) {
        names += (names.empty() ? "" : ", ") + std::string(drug.Name) + " (" +
                 std::string(drug.ShortName) + ")";
    }
    return names;
}

std::string IonNames() {
    std::string names;
    for (const IonInfo& ion : Ions())
        names += (names.empty() ? "" : ", ") + std::string(ion.Name);
    return names;
}

DrugOption ParseDrugOption(const std::string& assignment, std::string_view option) {
    const std::string what(option);
    auto [name, text] = SplitAssignment(assignment, what);
    DrugOption result;
    result.Drug = FindDrug(name);
    if (result.Drug == nullptr)
        throw UsageError(what + ": unknown drug \"" + name + "\"; the drugs are " + DrugNames());
    const double molar = ParseNumber(text, what + " " + name);
    // Both ends pass: 0 and kMaxDrugConc itself are accepted.
    if (molar < 0 || molar > kMaxDrugConc)
        throw UsageError(what + " " + name + ": a concentration from 0 to 1 M");
    // What the drug dialog stores for the text typed.
    ValidatedValue concentration('.');
    // The field is set up for a drug concentration before it reads the text, as ReadText() works
    // on the field as it then stands.
    SetUpDrugConcentration(concentration);
    result.Molar = concentration.ReadText(text);
    result.Text = text;
    return result;
}

IonOption ParseIonOption(const std::string& assignment, std::string_view option) {
    const std::string what(option);
    auto [name, text] = SplitAssignment(assignment, what);
    IonOption result;
    result.Ion = FindIon(name);
    if (result.Ion == nullptr)
        throw UsageError(what + ": unknown ion \"" + name + "\"; the ions are " + IonNames());
    const double mM = ParseNumber(text, what + " " + name);
    if (!IsUsableConcentration(*result.Ion, mM)) {
        // The message follows the charge: a reversal potential takes the logarithm of a
        // concentration ratio, which has no value at 0, while an uncharged ion has no such
        // potential.
        throw UsageError(what + " " + name +
                         (result.Ion->Charge != 0
                              ? ": must be above 0 mM (its reversal potential is undefined "
                                "otherwise)"
                              : ": must not be negative"));
    }
    if (auto fault = ExternalConcentrationFault(*result.Ion, mM))
        throw UsageError(what + " " + name + ": " + *fault);
    // What the ion dialog's OK stores for the text typed.
    result.MilliMolar = static_cast<float>(ParseFloatField(text, 0.0, '.'));
    result.Text = text;
    return result;
}

}  // namespace talvane::cli
