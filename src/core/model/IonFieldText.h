#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/model/Ions.h"
#include "core/model/Model.h"

namespace talvane {

// One flag per row of Ions(): the rows a coded exercise fixes, which the dialog neither
// reads nor writes.
using IonRows = std::array<bool, 5>;

// The rows whose internal concentration and reversal potential would tell a fixed ion's
// value: the fixed rows, and Cl when K is fixed (every sweep sets the internal Cl- to its
// equilibrium with the K+ potential, so that ECl equals EK).
IonRows InternalsHidden(const IonRows& fixed);

// The texts of the ion dialog's fields, one entry per row of Ions() (Na, K, Cl, Ca, Mg).
// Internal and Reversal exist only for the ions with a reversal potential (Na, K, Cl); the
// entries of Ca and Mg stay empty.
struct IonFieldTexts {
    std::array<std::string, 5> External;  // " 145.0 mM"
    std::array<std::string, 5> Internal;  // " 12.0 mM"
    std::array<std::string, 5> Reversal;  // " 63.0 mV ", or empty when undefined
};

// A concentration as the dialog shows it: " %.1f mM".
std::string ConcentrationText(double mM, char decimalSeparator);
// A potential as the dialog shows it: " %.1f mV " (with the trailing blank).
std::string PotentialText(double mV, char decimalSeparator);

// The external and internal fields filled from `model`; the reversal fields left empty.
IonFieldTexts ConcentrationTexts(const TModel& model, char decimalSeparator);

// The Enter step: sets model.Temperature to 20 degrees and model.RTF from it, then for each
// row parses the external field (and, for Na, K and Cl, the internal one), a field without a
// number taking the concentration `model` holds, and rewrites the external field in the
// standard form. The reversal field shows the Nernst potential of the concentrations as they
// stand in the fields, in mV; it is left empty when the external concentration is one the
// model cannot use (see ExternalConcentrationFault) or the potential is undefined.
// Nothing else of `model` is written. The `fixed` rows are left as they are; the other rows
// of InternalsHidden(fixed) get their external field only, and no potential.
void UpdateReversalPotentials(TModel& model, IonFieldTexts& texts, char decimalSeparator,
                              const IonRows& fixed = {});

// Why an external concentration (mM) cannot be stored: an ion with a reversal potential needs
// one above 0 mM, Ca2+ and Mg2+ one of 0 mM or above, and each a value a 32-bit float holds.
// Empty when it can be stored.
std::optional<std::string> ExternalConcentrationFault(const IonInfo& ion, double mM);

struct ConcentrationFault {
    int Row;              // index into Ions()
    std::string Message;  // "The external K+ concentration must be above 0 mM."
};

// The OK step: reads the five external fields (a field without a number keeping the value
// `model` holds). When all five can be stored, stores them in NaOut, KOut, ClOut, CaOut and
// MgOut and returns nothing; otherwise stores none of them and returns the first fault.
// The `fixed` rows are neither read nor stored.
std::optional<ConcentrationFault> StoreExternalConcentrations(TModel& model,
                                                              const IonFieldTexts& texts,
                                                              char decimalSeparator,
                                                              const IonRows& fixed = {});

// "Reset to Normal ": the internal and external Na+, K+ and Cl- and the external Ca2+ and
// Mg2+ concentrations copied from `normal`, but the external ones of the `fixed` rows.
void CopyNormalComposition(TModel& model, const TModel& normal, const IonRows& fixed = {});

}  // namespace talvane
