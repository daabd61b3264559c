/*
 * Moves ion concentrations between a TModel and the texts of a dialog, in both directions.
 * ConcentrationTexts turns model values into text, UpdateReversalPotentials parses the edited
 * texts and derives potentials from them, and StoreExternalConcentrations parses them again and
 * commits the external values to the model. ExternalConcentrationFault supplies the acceptance
 * rule for the last two, so a value that would be refused shows no potential either. Typed
 * internal values feed only the potentials and are not stored. Every loop runs over Ions(), so the
 * row index ties together the texts, the flags and the table.
 */
#include "core/model/IonFieldText.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "core/numbers/NumberFormat.h"
#include "core/numbers/NumberParse.h"

namespace talvane {
namespace {

constexpr double kDialogTemperature = 20.0;  // degrees Celsius

// The ion as the user reads it in a message: "Na+", "Cl-", "Ca2+".
std::string IonSymbol(const IonInfo& ion) {
    std::string symbol(ion.Name);
    if (ion.Charge > 0) {
        symbol += "+";
    } else if (ion.Charge < 0) {
        symbol += "-";
    } else {
        // Charge 0 marks the table's ions without a Nernst potential, Ca and Mg, which are
        // divalent.
        symbol += "2+";
    }
    return symbol;
}

}  // namespace

std::string ConcentrationText(double mM, char decimalSeparator) {
    return FormatNumbers(" %.1f mM", {mM}, decimalSeparator);
}

std::string PotentialText(double mV, char decimalSeparator) {
    return FormatNumbers(" %.1f mV ", {mV}, decimalSeparator);
}

IonRows InternalsHidden(const IonRows& fixed) {
    // Starting from a copy keeps every fixed row hidden; the loop can only add the Cl row. With K
    // alone fixed, the result is true for K and Cl and false for Na, Ca and Mg.
    IonRows hidden = fixed;
    for (std::size_t row = 0; row < Ions().size(); ++row) {
        // Rows are recognised by their member pointer, so this does not depend on where Cl and K
        // stand in the table.
        if (Ions()[row].Out == &TModel::ClOut) {
            for (std::size_t k = 0; k < Ions().size(); ++k)
                hidden[row] = hidden[row] || (fixed[k] && Ions()[k].Out == &TModel::KOut);
        }
    }
    return hidden;
}

IonFieldTexts ConcentrationTexts(const TModel& model, char decimalSeparator) {
    IonFieldTexts texts;
    for (std::size_t row = 0; row < Ions().size(); ++row) {
        const IonInfo& ion = Ions()[row];
        texts.External[row] = ConcentrationText(model.*ion.Out, decimalSeparator);
        // Ca and Mg have a null In, which must not be dereferenced; their internal text stays
        // empty.
        if (ion.In != nullptr) {
            texts.Internal[row] = ConcentrationText(model.*ion.In, decimalSeparator);
        }
    }
    return texts;
}

void UpdateReversalPotentials(TModel& model, IonFieldTexts& texts, char decimalSeparator,
                              const IonRows& fixed) {
    // These two stores happen even when every row is fixed. RTF must be set before the loop, which
    // uses it for each potential: at 20 degrees it is about 0.02526 V.
    model.Temperature = static_cast<float>(kDialogTemperature);
    model.RTF = static_cast<float>(RtOverF(model.Temperature));
    const IonRows internalHidden = InternalsHidden(fixed);
    for (std::size_t row = 0; row < Ions().size(); ++row) {
        if (fixed[row])
            continue;
        const IonInfo& ion = Ions()[row];
        const double out = ParseFloatField(texts.External[row], model.*ion.Out, decimalSeparator);
        // Reached for Cl when K is fixed but Cl is not: the potential is cleared, while the
        // external field is still rewritten below.
        if (ion.In != nullptr && internalHidden[row]) {
            texts.Reversal[row].clear();
        } else if (ion.In != nullptr) {
            const double in = ParseFloatField(texts.Internal[row], model.*ion.In, decimalSeparator);
            double volts = 0;
            // The external value goes through the same test as on storing, whereas the internal
            // one only has to be above 0, which NernstPotential checks. With Na at 145 outside and
            // 12 inside, 0.02526 x ln(12.08) is about 0.0630 V, shown as 63.0 mV.
            const bool defined = !ExternalConcentrationFault(ion, out) &&
                                 NernstPotential(model.RTF, out, in, ion.Charge, volts);
            texts.Reversal[row] = defined ? PotentialText(1000.0 * volts, decimalSeparator) : "";
        }
        // Rewritten after the potential is computed, so the potential comes from the number as
        // typed. An entry of 5.04 then reads 5.0, and a later parse sees the rounded value.
        texts.External[row] = ConcentrationText(out, decimalSeparator);
    }
}

std::optional<std::string> ExternalConcentrationFault(const IonInfo& ion, double mM) {
    const std::string prefix = "The external " + IonSymbol(ion) + " concentration ";
    // Positive infinity also ends here; NaN fails this comparison and is caught by the usability
    // test below.
    if (mM > std::numeric_limits<float>::max()) {
        return prefix + "is too large.";
    }
    // The value as the model stores it: a positive one below the smallest float becomes 0.
    const bool inFloatRange = std::fabs(mM) <= std::numeric_limits<float>::max();
    // Converting a double beyond the float range is undefined, so such a value is tested
    // unconverted. An entry of 1e-50 becomes 0 here, which is refused for K but accepted for Ca.
    const double stored = inFloatRange ? static_cast<double>(static_cast<float>(mM)) : mM;
    if (!IsUsableConcentration(ion, stored)) {
        return prefix + (ion.Charge != 0 ? "must be above 0 mM." : "must not be below 0 mM.");
    }
    return std::nullopt;
}

std::optional<ConcentrationFault> StoreExternalConcentrations(TModel& model,
                                                              const IonFieldTexts& texts,
                                                              char decimalSeparator,
                                                              const IonRows& fixed) {
    std::array<double, 5> values{};
    // The first pass only parses and checks. Nothing is written until all rows have passed, so a
    // fault in the last row leaves the model unchanged.
    for (std::size_t row = 0; row < Ions().size(); ++row) {
        if (fixed[row])
            continue;
        const IonInfo& ion = Ions()[row];
        values[row] = ParseFloatField(texts.External[row], model.*ion.Out, decimalSeparator);
        if (auto fault = ExternalConcentrationFault(ion, values[row])) {
            return ConcentrationFault{static_cast<int>(row), std::move(*fault)};
        }
    }
    for (std::size_t row = 0; row < Ions().size(); ++row) {
        // The cast stays within range because the first pass refused larger values. Fixed rows
        // still hold the initial 0 in values and must be skipped here.
        if (!fixed[row])
            model.*Ions()[row].Out = static_cast<float>(values[row]);
    }
    return std::nullopt;
}

void CopyNormalComposition(TModel& model, const TModel& normal, const IonRows& fixed) {
    // The internal concentrations are copied whatever the flags say; fixed protects only the
    // external ones.
    model.KIn = normal.KIn;
    model.NaIn = normal.NaIn;
    model.ClIn = normal.ClIn;
    for (std::size_t row = 0; row < Ions().size(); ++row) {
        if (!fixed[row])
            model.*Ions()[row].Out = normal.*Ions()[row].Out;
    }
}

}  // namespace talvane
