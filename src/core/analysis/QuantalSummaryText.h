#pragma once

#include <string>
#include <vector>

#include "core/analysis/MeasurementSession.h"

namespace talvane {

// The quantal analysis in words, as the Measurements window shows it and the lab report
// prints it. Numbers are written with `decimalSeparator`.

struct SummaryLine {
    std::string Caption;  // "m by failures, ln(N/N0)"
    std::string Value;    // "0.405", or why there is none ("no failures")
};

// The captions of QuantalSummaryLines, in order.
inline constexpr size_t kQuantalSummaryLines = 9;
const std::vector<std::string>& QuantalSummaryCaptions();

// The statistics in the order shown: records analysed, left out for an action potential,
// failures, mean EPP (with its SD), CV, mean miniature (with the count), and the three
// estimates of m (failures, CV, direct).
std::vector<SummaryLine> QuantalSummaryLines(const SessionSummary& summary, char decimalSeparator);

// What the estimates assume and what the analysis assumed (noise correction, non-linear
// summation, records of unknown conditions), as sentences.
std::string QuantalSummaryNotes(const SessionSummary& summary, char decimalSeparator);

// The legend of the histogram's Poisson prediction: "Poisson, m = 0.405"; empty without one.
std::string PoissonPredictionLabel(const SessionSummary& summary, char decimalSeparator);

}  // namespace talvane
