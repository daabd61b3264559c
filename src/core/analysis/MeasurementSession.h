#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/analysis/ConditionGroups.h"
#include "core/analysis/MeasurementRows.h"
#include "core/analysis/PlotData.h"
#include "core/analysis/QuantalAnalysis.h"
#include "core/analysis/QuantalEvents.h"
#include "core/analysis/RecordValues.h"
#include "core/model/Model.h"

namespace talvane {

// What the user chose.
struct SessionOptions {
    bool NerveOnly = true;            // analyse only records with a nerve stimulus
    std::optional<double> Threshold;  // mV; empty: automatic (QuantalEvents)
    double ResponseWindowMs = 2.0;    // peak looked for this long after the stimulus; 0: to the end
    bool NonLinearCorrection = false;    // of the amplitudes of the direct and CV methods
    std::optional<double> DrivingForce;  // mV; empty: ReversalPotential minus resting potential
    double ReversalPotential = 0.0;      // mV, of the end-plate current
    int Bins = 10;                       // of the amplitude histogram
};

// What the analysis of one group of records (records of the same conditions) says.
struct SessionSummary {
    QuantalAnalysis Quantal;
    // The direct method with the amplitudes corrected for non-linear summation at
    // DrivingForce, whether or not the user asked for the correction; empty where it does
    // not apply.
    std::optional<double> CorrectedDirectM;
    std::optional<double> CorrectedDirectMSE;
    double Threshold = 0;      // mV, applied
    double DrivingForce = 0;   // mV, applied (or offered) for the non-linear correction
    int ActionPotentials = 0;  // nerve-stimulated records with an action potential, left out
    // Records without recorded conditions: the stimulus is taken at the model's stimulus delay,
    // and they count as nerve-stimulated when at least kUnknownResponses of them respond to it
    // (an EPP at or above the automatic threshold, whatever threshold the user set).
    int Unknown = 0;
    int UnknownResponses = 0;
    bool UnknownTakenAsNerve = false;
    double StimulusMs = 0;  // ms into the record where the stimulus acts (of the first record)
    EventAnalysis Events;   // the time course, evoked onset and threshold
    Histogram AmplitudeHistogram;             // of the analysed evoked amplitudes
    std::vector<double> PoissonCounts;        // predicted per bin; empty without an estimate of m
    std::optional<double> PoissonM;           // m the prediction uses (by failures, else direct)
    bool PoissonByFailures = false;           // PoissonM is m by failures
    std::optional<ExpectedRelease> Expected;  // the model's m, when all share one bath
    std::string ExpectedText;                 // why there is none, or its figures
};

// A group of records of the same conditions, analysed on its own.
struct SessionGroup {
    ConditionGroup Group;
    std::string Name;  // ConditionGroupName, "." as the decimal point
    SessionSummary Summary;
};

// Records of unknown conditions respond at the stimulus in at least this many records before
// the analysis takes them as nerve-stimulated.
inline constexpr int kUnknownResponses = 3;

// A plot the user asked for, and what it shows.
struct PlotRequest {
    MeasuredQuantity Y = MeasuredQuantity::RestingPotential;
    ConditionQuantity X = ConditionQuantity::KOut;
    bool LogX = true;
    double PNaOverPK = 0.01;  // of the Goldman-Hodgkin-Katz line
};
struct PlotData {
    std::vector<PlotPoint> Points;
    std::vector<PlotLine> Lines;
    std::optional<HillFit> Hill;  // fitted to every point, controls (0 M) included
    std::string XTitle, YTitle;
    bool LogX = false;
    bool WholeX = false;  // X takes whole values only (record numbers): ticks fall on them
    bool XMolar = false;  // X is a drug's concentration in M (log10 of it with LogX)
};

// How a plot's X axis is labelled when it spans `lo` to `hi` (in the plot's X values: log10 of
// the condition with LogX): its title, and the factor that turns a condition's value into the
// number its tick shows. A drug's concentration is read in the SI-prefixed unit that suits the
// axis's largest magnitude (ConcentrationUnitOf): "Tubocurarine (µM)" and 1e6; anything else
// in its own unit, with 1.
struct PlotXAxis {
    std::string Title;
    double Scale = 1;
};
PlotXAxis XAxisOf(const PlotData& data, double lo, double hi);

// The measurement window's decisions, without a window: the records, how they are measured
// and analysed, the table, the summary of each group of records taken under the same
// conditions (each group's events, threshold and quantal statistics are its own), and what
// each plot shows. The window and the command line both use it.
class MeasurementSession {
  public:
    // `model` supplies the half-effect constants and the internal ion concentrations of the
    // preparation (the experiment's model, or the defaults).
    explicit MeasurementSession(const TModel& model);

    // Reads the values (absolute mV) of record i of those given to setRecords into `values`,
    // for a record whose values are not held; false when it cannot.
    using ValuesReader = std::function<bool(size_t i, std::vector<double>& values)>;

    // Replaces the records (for rows that could not be read: Values.Millivolts empty, Samples
    // 0 and RecordNum set) and analyses them. With `reader`, a record whose Millivolts are left
    // empty (and Samples set) is read through it whenever its values are needed, one record at
    // a time: the session then holds what it found in each record, never all their values.
    void setRecords(std::vector<SessionRecord> records, ValuesReader reader = {});
    void setOptions(const SessionOptions& options);
    const SessionOptions& options() const { return m_options; }

    const std::vector<MeasurementRow>& rows() const { return m_rows; }
    const std::vector<SessionGroup>& groups() const { return m_groups; }
    // The summary of the selected group (empty without records).
    const SessionSummary& summary() const;
    // The group summary() shows: after setRecords, the group of the last record read, or the
    // group selected before when the same conditions are still there.
    size_t selectedGroup() const { return m_selected; }
    void selectGroup(size_t group);
    PlotData plot(const PlotRequest& request) const;

  private:
    void measure();
    void analyseEvents();
    void analyseEvents(SessionGroup& group);
    void summarise();
    void summarise(SessionGroup& group);
    void expectRelease(SessionGroup& group);
    // Record i's values: those held, or those the reader gives (valid until the next call);
    // empty when it cannot be read.
    std::span<const double> values(size_t i);

    TModel m_model;
    SessionOptions m_options;
    std::vector<SessionRecord> m_records;
    ValuesReader m_reader;
    std::vector<double> m_read;  // the values last read through m_reader
    std::vector<MeasurementRow> m_rows;
    std::vector<SessionGroup> m_groups;
    size_t m_selected = 0;
};

}  // namespace talvane
