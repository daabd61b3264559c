#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/CurveFits.h"
#include "core/analysis/MeasurementRows.h"

namespace talvane {

// What a plot or a table column can show of a record.
enum class MeasuredQuantity {
    RestingPotential,
    NoiseSD,
    Peak,
    PeakTime,
    Amplitude,
    HalfDecayTime,
    EvokedAmplitude,
};
// Ions in mM, drugs in M (in the order of the Drugs menu), the muscle stimulus in nA and ms.
enum class ConditionQuantity {
    NaOut,
    KOut,
    ClOut,
    CaOut,
    MgOut,
    Tubocurarine,
    Tetrodotoxin,
    MuConotoxin,
    Neostigmine,
    Diaminopyridine,
    Suxamethonium,
    StimAmplitude,
    StimDuration,
};

// Every measured quantity, in the order of the table's columns.
inline constexpr MeasuredQuantity kMeasuredQuantities[] = {
    MeasuredQuantity::RestingPotential,
    MeasuredQuantity::NoiseSD,
    MeasuredQuantity::Peak,
    MeasuredQuantity::PeakTime,
    MeasuredQuantity::Amplitude,
    MeasuredQuantity::HalfDecayTime,
    MeasuredQuantity::EvokedAmplitude,
};

// Captions with units, as in the CSV header: "Resting potential (mV)", "K+ out (mM)", ...
std::string_view QuantityLabel(MeasuredQuantity quantity);
std::string_view ConditionLabel(ConditionQuantity condition);
bool IsDrug(ConditionQuantity condition);

std::optional<double> MeasuredValue(const MeasurementRow& row, MeasuredQuantity quantity);
float ConditionValue(const RecordConditions& conditions, ConditionQuantity quantity);

struct PlotPoint {
    double X = 0;
    double Y = 0;
    int RecordNum = 0;
};

// One measured quantity of the rows against one of their conditions. Rows lacking the
// measurement or the conditions are left out; with `log10X`, so are rows whose condition is
// not above 0, and X is log10 of the condition.
std::vector<PlotPoint> ExtractPlot(std::span<const MeasurementRow> rows, MeasuredQuantity y,
                                   ConditionQuantity x, bool log10X);

// A line of what theory expects, in the plot's units.
struct PlotLine {
    std::string Label;
    std::vector<PlotPoint> Points;
};

// The K+ Nernst line for the plot of resting potential (mV) against log10 external K+ (mM):
// `points` points (at least 2) from kOutFrom to kOutTo mM, evenly spaced in log10,
// Y = 1000 x RTF x ln(Ko / Ki). Empty when a concentration is not above 0 or RTF not finite.
std::vector<PlotPoint> NernstLine(double rtf, double kIn, double kOutFrom, double kOutTo,
                                  int points);
// The Goldman-Hodgkin-Katz line over the same range (GhkPotential), for Na+ at naOut / naIn.
std::vector<PlotPoint> GhkLine(double rtf, double kIn, double naOut, double naIn, double pNaOverPK,
                               double kOutFrom, double kOutTo, int points);
// The fitted Hill curve against log10 concentration, from cFrom to cTo M.
std::vector<PlotPoint> HillLine(const HillFit& fit, double cFrom, double cTo, int points);

}  // namespace talvane
