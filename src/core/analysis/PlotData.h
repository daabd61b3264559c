#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/CurveFits.h"
#include "core/analysis/MeasurementRows.h"
#include "core/analysis/MeasurementTableText.h"

namespace talvane {

// What a plot's X axis shows: a condition of a record (an external ion concentration in mM, a
// drug of the catalogue in M (Drugs.h), the muscle stimulus's amplitude in nA or duration in
// ms), or the record's number, which follows a measurement through the experiment.
class ConditionQuantity {
  public:
    enum class Kind {
        NaOut,
        KOut,
        ClOut,
        CaOut,
        MgOut,
        Drug,
        StimAmplitude,
        StimDuration,
        RecordNumber
    };

    static const ConditionQuantity NaOut, KOut, ClOut, CaOut, MgOut, StimAmplitude, StimDuration,
        RecordNumber;
    // The drug at `index` in Drugs().
    static constexpr ConditionQuantity Drug(size_t index) { return {Kind::Drug, index}; }

    constexpr Kind kind() const { return m_kind; }
    constexpr bool isDrug() const { return m_kind == Kind::Drug; }
    constexpr size_t drug() const { return m_drug; }  // isDrug(): the index in Drugs()
    constexpr bool isStimulus() const {
        return m_kind == Kind::StimAmplitude || m_kind == Kind::StimDuration;
    }
    // The record's number, not a condition it was taken under.
    constexpr bool isRecordNumber() const { return m_kind == Kind::RecordNumber; }
    friend constexpr bool operator==(ConditionQuantity, ConditionQuantity) = default;

  private:
    constexpr ConditionQuantity(Kind kind, size_t drug = 0) : m_kind(kind), m_drug(drug) {}
    Kind m_kind;
    size_t m_drug;
};
inline constexpr ConditionQuantity ConditionQuantity::NaOut{Kind::NaOut};
inline constexpr ConditionQuantity ConditionQuantity::KOut{Kind::KOut};
inline constexpr ConditionQuantity ConditionQuantity::ClOut{Kind::ClOut};
inline constexpr ConditionQuantity ConditionQuantity::CaOut{Kind::CaOut};
inline constexpr ConditionQuantity ConditionQuantity::MgOut{Kind::MgOut};
inline constexpr ConditionQuantity ConditionQuantity::StimAmplitude{Kind::StimAmplitude};
inline constexpr ConditionQuantity ConditionQuantity::StimDuration{Kind::StimDuration};
inline constexpr ConditionQuantity ConditionQuantity::RecordNumber{Kind::RecordNumber};

// The conditions a record is taken under, in the order of the plot's list: the five ions, every
// drug in the order of the Drugs menu, the stimulus amplitude and duration.
std::vector<ConditionQuantity> RecordConditionQuantities();
// What a plot can take as its X axis, in the order of its list: RecordConditionQuantities(),
// then the record number.
std::vector<ConditionQuantity> PlotConditions();

// Every measured quantity a plot can show, in the order of the table's columns.
std::vector<MeasuredQuantity> MeasuredQuantities();

// Captions with units: the measurement column's title ("Resting potential (mV)"), or the
// condition's ("K+ out (mM)").
std::string_view QuantityLabel(MeasuredQuantity quantity);
// The caption of `quantity` with a qualifier before its unit: "EPP, corrected for non-linear
// summation (mV)" for the EPP column and ", corrected for non-linear summation".
std::string QualifiedQuantityLabel(MeasuredQuantity quantity, std::string_view qualifier);

// What the amplitude histogram (the Measurements window's, the lab report's) counts: the
// evoked amplitudes of the EPP column. Its axis carries that column's title.
inline constexpr MeasuredQuantity kHistogramQuantity = MeasuredQuantity::EvokedAmplitude;
// "Tubocurarine (M)": a drug's DialogLabel and unit; "Record number".
std::string ConditionLabel(ConditionQuantity condition);

// Whether a plot against `condition` has a log10 axis unless the user says otherwise: the
// concentrations of Na+, K+, Cl- and the drugs (whose effects follow their logarithm); Ca2+
// and Mg2+ (a few mM either way), the stimulus and the record number are linear.
bool PlotsOnLogScale(ConditionQuantity condition);
// Whether the user may put `condition` on a log10 axis: not the stimulus's amplitude and
// duration nor the record number.
bool OffersLogScale(ConditionQuantity condition);

std::optional<double> MeasuredValue(const MeasurementRow& row, MeasuredQuantity quantity);
// A condition of RecordConditionQuantities(); NaN for the record number, which no record's
// conditions hold.
float ConditionValue(const RecordConditions& conditions, ConditionQuantity quantity);

struct PlotPoint {
    double X = 0;
    double Y = 0;
    int RecordNum = 0;
};

// One measured quantity of the rows against one of their conditions or their record numbers.
// Rows lacking the measurement, or the conditions when X is a condition, are left out; with
// `log10X`, so are rows whose condition is not above 0, and X is log10 of the condition.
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
