#pragma once

#include <string>
#include <vector>

#include "core/analysis/MeasurementSession.h"

namespace talvane {

// The quantal analysis and the plot's fit in words, as the Measurements window shows them and
// the lab report prints them. Numbers are written with `decimalSeparator`.

struct SummaryLine {
    std::string Caption;  // "m by failures, ln(N/N0)"
    std::string Value;    // "0.405", or why there is none ("no failures")
};

// The captions of QuantalSummaryLines, in order.
inline constexpr size_t kQuantalSummaryLines = 9;
const std::vector<std::string>& QuantalSummaryCaptions();

// The statistics in the order shown: records analysed, left out for an action potential,
// failures, mean EPP (with its SD), CV, mean miniature (with its standard error and the
// count), and the three estimates of m (failures, CV, direct), each "value \u00B1 standard
// error".
std::vector<SummaryLine> QuantalSummaryLines(const SessionSummary& summary, char decimalSeparator);

// What the estimates assume and what the analysis assumed (noise correction, non-linear
// summation, records of unknown conditions), as sentences.
std::string QuantalSummaryNotes(const SessionSummary& summary, char decimalSeparator);

// Where a method does not apply or misleads, as sentences: no record left (and what would
// leave some), records with action potentials left out, too few failures or none, release far
// from Poisson (with the binomial p and n), EPPs large enough to sum non-linearly, no
// miniature. Empty when none applies.
std::vector<std::string> QuantalWarnings(const SessionSummary& summary, char decimalSeparator);

// The legend of the histogram's Poisson prediction, naming the m it uses: "Poisson, m = 0.405
// by failures" or "Poisson, m = 3.1 direct" (uncorrected, where there are no failures);
// empty without one.
std::string PoissonPredictionLabel(const SessionSummary& summary, char decimalSeparator);

// The Hill fit of a plot against a drug's concentration: "IC50 0.466 µM (0.39 to 0.557 µM),
// Hill 2 ± 0.27, top ...; 12 points" (the IC50's range is its standard error in log10, in the
// IC50's unit); why there is none when a drug's plot has points but no fit; else empty (a
// plot against another condition or the record number has no fit).
std::string PlotFitText(const PlotData& data, ConditionQuantity x, char decimalSeparator);

}  // namespace talvane
