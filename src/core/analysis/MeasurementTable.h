#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/QuantalAnalysis.h"
#include "core/analysis/RecordMeasurement.h"
#include "core/app/Experiment.h"
#include "core/app/RecordConditions.h"

namespace talvane {

// Channel 0 of one record of the work file, in mV.
struct RecordValues {
    int RecordNum = 0;
    float SampleInterval = 0;  // s
    std::vector<double> Millivolts;
};

// Reads record `recordNum` into scratch copies: the experiment's FileHeader, RecordHeader,
// Channel table and SweepBuffer are left as they were. Empty when the record cannot be read
// (outside 1..NumRecords, or the file is short) or its values are not finite numbers. The
// interval is the record's own, or the file's when the record holds none.
std::optional<RecordValues> ReadRecordValues(const Experiment& experiment, int recordNum);

// One record's line of the measurement table.
struct MeasurementRow {
    int RecordNum = 0;
    bool Read = false;  // false: the record could not be read and nothing was measured
    RecordMeasurement Measurement;
    std::optional<RecordConditions> Conditions;  // empty: "conditions not recorded"
};

struct MeasurementTable {
    std::vector<MeasurementRow> Rows;  // one per record of the range, in order
};

// Measures records first..last (clamped to 1..NumRecords) of the experiment, with each
// record's conditions from experiment.Conditions. The experiment is not changed.
MeasurementTable BuildMeasurementTable(const Experiment& experiment, int first, int last,
                                       const MeasurementOptions& options = {});

// The amplitudes and noise SDs of the rows that can enter a quantal analysis: read, with an
// amplitude and a noise SD, and (when `nerveOnly`) recorded with a nerve stimulus.
struct QuantalRows {
    std::vector<int> RecordNums;
    std::vector<double> Amplitudes;  // mV
    std::vector<double> NoiseSDs;    // mV
};
QuantalRows SelectQuantalRows(const MeasurementTable& table, bool nerveOnly);

// The mean miniature amplitude (FindMiniatureAmplitude) of the table's records taken
// without a stimulus, each read again from the work file.
MiniatureEstimate FindMiniatureAmplitude(const Experiment& experiment,
                                         const MeasurementTable& table, double threshold);

// The text written where a record's conditions are unknown.
inline constexpr std::string_view kConditionsNotRecorded = "conditions not recorded";

// "none", "nerve" or "muscle".
std::string_view StimulusName(StimulusMode mode);

// CSV texts ("," separated, "." as the decimal point, lines ended by "\n", texts with a
// comma or quote quoted). Empty cells stand for values that are not there.
//
// The measurement table: a header line, then one line per row: the record number, the six
// measurements, then the conditions (stimulus, its amplitude and duration, the five ions,
// the six drugs); a record read without conditions has kConditionsNotRecorded in the
// stimulus column and the other condition cells empty. Given the rows of a quantal analysis
// and its result, a last column "Failure" holds "yes" or "no" for the analysed records and
// is empty for the others.
std::string MeasurementTableCsv(const MeasurementTable& table,
                                const QuantalRows* analysedRows = nullptr,
                                const QuantalAnalysis* analysis = nullptr);

// The statistics block: "Quantity,Value" lines for the quantal analysis, the expected
// release when given, and then the amplitude histogram ("Bin from (mV),Bin to (mV),Count")
// after an empty line when it has bins.
std::string StatisticsCsv(const QuantalAnalysis& analysis,
                          const std::optional<ExpectedRelease>& expected,
                          const Histogram& histogram);

// The records as columns: a header line "Time (ms),Record 1,Record 3,..." then, when
// `withConditions`, one labelled line per condition ("Stimulus", "Stimulus amplitude (nA)",
// ..., "Na+ out (mM)", ..., "Tubocurarine (M)", ...) with each record's value
// (kConditionsNotRecorded in the Stimulus line where unknown), then one line per sample:
// the time in ms from the start of the record (3 decimals) and each record's value in mV.
// Records of unequal length leave the cells past their end empty; the times are those of
// the first record's interval.
std::string RecordsCsv(std::span<const RecordValues> records,
                       const RecordConditionsList& conditions, bool withConditions);

// Values for plots: one measured quantity against one condition.
enum class MeasuredQuantity { RestingPotential, NoiseSD, Peak, PeakTime, Amplitude, HalfDecayTime };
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

// Column captions as written in the CSV header: "Resting potential (mV)", "K+ out (mM)", ...
std::string_view QuantityLabel(MeasuredQuantity quantity);
std::string_view ConditionLabel(ConditionQuantity condition);

struct PlotPoint {
    double X = 0;
    double Y = 0;
    int RecordNum = 0;
};

// Rows lacking the measurement or the conditions are left out; with `log10X`, so are rows
// whose condition is not above 0, and X is log10 of the condition.
std::vector<PlotPoint> ExtractPlot(const MeasurementTable& table, MeasuredQuantity y,
                                   ConditionQuantity x, bool log10X);

// The K+ Nernst line for the plot of resting potential (mV) against log10 external K+ (mM):
// `points` points (at least 2) from kOutFrom to kOutTo mM, evenly spaced in log10,
// Y = 1000 x RTF x ln(Ko / Ki). Empty when a concentration is not above 0 or RTF not finite.
std::vector<PlotPoint> NernstLine(double rtf, double kIn, double kOutFrom, double kOutTo,
                                  int points);

}  // namespace talvane
