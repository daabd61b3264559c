/*
 * Turns the records of an experiment into a table of measurements, picks the rows and points that
 * statistics or a plot can use, and writes tables, statistics and sweeps as CSV text. Sweeps come
 * in through ReadInto, which works on scratch copies, and BuildMeasurementTable hands the
 * millivolts to MeasureRecord and keeps a row even for a record it could not read. Selection,
 * plotting and the table's CSV then need only those rows, while FindMiniatureAmplitude reads the
 * sweeps again because rows do not hold them. Shared column lists fix the order of headings and
 * values alike.
 */
#include "core/analysis/MeasurementTable.h"

#include <charconv>
#include <cmath>

#include "core/datafile/DataFile.h"
#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// MeasurementTableCsv walks this list for the header and again for each row, so a quantity added
// or moved here shifts its heading and its values together.
constexpr MeasuredQuantity kMeasuredColumns[] = {
    MeasuredQuantity::RestingPotential,
    MeasuredQuantity::NoiseSD,
    MeasuredQuantity::Peak,
    MeasuredQuantity::PeakTime,
    MeasuredQuantity::Amplitude,
    MeasuredQuantity::HalfDecayTime,
};

// The condition columns after the stimulus column.
constexpr ConditionQuantity kConditionColumns[] = {
    ConditionQuantity::StimAmplitude, ConditionQuantity::StimDuration,
    ConditionQuantity::NaOut,         ConditionQuantity::KOut,
    ConditionQuantity::ClOut,         ConditionQuantity::CaOut,
    ConditionQuantity::MgOut,         ConditionQuantity::Tubocurarine,
    ConditionQuantity::Tetrodotoxin,  ConditionQuantity::MuConotoxin,
    ConditionQuantity::Neostigmine,   ConditionQuantity::Diaminopyridine,
    ConditionQuantity::Suxamethonium,
};

// The stimulus is a word, not a float, so it cannot go through Condition and stays out of
// kConditionColumns. Both CSV layouts write it separately under this label.
constexpr std::string_view kStimulusLabel = "Stimulus";

// A CSV cell: quoted when it holds a separator, a quote or a line end.
std::string Cell(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside a quoted cell is doubled, or a CSV reader would take it for the end of
        // the cell: a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Joins the cells exactly as given, so text that may hold a comma or quote has to pass through
// Cell first. An empty cell still gets its comma, which keeps later values under their headings.
void AppendLine(std::string& out, const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += ',';
        out += cells[i];
    }
    out += '\n';
}

// A single-precision value as the decimal a user typed for it (0.1f is written "0.1").
std::string FloatText(float value) {
    // Infinities and NaN keep this plain widening, since they skip the round trip through text.
    double widened = value;
    if (std::isfinite(value)) {
        char buffer[64];
        // Without a precision, to_chars gives the shortest text that reads back as the same float.
        // Parsing that text as a double gives the double nearest to the typed decimal, where
        // widening 0.1f directly would give 0.10000000149.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::from_chars(buffer, written.ptr, widened);
    }
    return FormatPlainReal(widened);
}

// A missing value becomes an empty cell, so it cannot be mistaken for a measured 0.
std::string OptionalText(const std::optional<double>& value) {
    return value ? FormatPlainReal(*value) : std::string();
}

// Returns a reference into `m`, so the measurement must outlive its use. HalfDecayTime leaves the
// switch for the final return, which gives each path a result without a default label; a compiler
// that warns about unhandled enumerators can then point here when one is added.
const std::optional<double>& Measured(const RecordMeasurement& m, MeasuredQuantity quantity) {
    switch (quantity) {
        case MeasuredQuantity::RestingPotential:
            return m.RestingPotential;
        case MeasuredQuantity::NoiseSD:
            return m.NoiseSD;
        case MeasuredQuantity::Peak:
            return m.Peak;
        case MeasuredQuantity::PeakTime:
            return m.PeakTime;
        case MeasuredQuantity::Amplitude:
            return m.Amplitude;
        case MeasuredQuantity::HalfDecayTime:
            break;
    }
    return m.HalfDecayTime;
}

float Condition(const RecordConditions& c, ConditionQuantity quantity) {
    switch (quantity) {
        case ConditionQuantity::NaOut:
            return c.NaOut;
        case ConditionQuantity::KOut:
            return c.KOut;
        case ConditionQuantity::ClOut:
            return c.ClOut;
        case ConditionQuantity::CaOut:
            return c.CaOut;
        case ConditionQuantity::MgOut:
            return c.MgOut;
        // The drug cases tie each enumerator to a fixed slot, 0 to 5, of DrugConc. Reordering that
        // array means changing these indices too, or concentrations would appear under the wrong
        // drug.
        case ConditionQuantity::Tubocurarine:
            return c.DrugConc[0];
        case ConditionQuantity::Tetrodotoxin:
            return c.DrugConc[1];
        case ConditionQuantity::MuConotoxin:
            return c.DrugConc[2];
        case ConditionQuantity::Neostigmine:
            return c.DrugConc[3];
        case ConditionQuantity::Diaminopyridine:
            return c.DrugConc[4];
        case ConditionQuantity::Suxamethonium:
            return c.DrugConc[5];
        case ConditionQuantity::StimAmplitude:
            return c.StimAmplitude;
        case ConditionQuantity::StimDuration:
            break;
    }
    return c.StimDuration;
}

// Reads one record with scratch copies of everything LoadRecord changes.
std::optional<RecordValues> ReadInto(const Experiment& experiment, int recordNum,
                                     std::vector<int16_t>& scratch) {
    // Record numbers count from 1. Testing the range first avoids copying the header and filling
    // the buffer for a record that does not exist.
    if (recordNum < 1 || recordNum > experiment.FileHeader.NumRecords)
        return std::nullopt;
    // The conversion to millivolts below uses these copies after the load, so it sees whatever
    // LoadRecord set in them rather than the experiment's own values.
    TFileHeader header = experiment.FileHeader;
    ChannelTable channels = experiment.Channel;
    TRecordHeader record;
    // Clears what an earlier record left in a reused buffer. The vector keeps its capacity, so a
    // loop that passes the same scratch does not allocate it again for each record.
    scratch.assign(kSweepBufferSize, 0);
    if (!LoadRecord(header, record, recordNum, scratch, channels))
        return std::nullopt;

    RecordValues values;
    values.RecordNum = recordNum;
    values.SampleInterval = record.SampleInterval;
    // Zero, negative, infinite and NaN intervals all fail this test and are replaced by the file's
    // interval.
    if (!(std::isfinite(values.SampleInterval) && values.SampleInterval > 0.0f)) {
        values.SampleInterval = header.SampleInterval;
    }
    values.Millivolts = ChannelValues(scratch, header.NumSamples, header.NumChannels, channels[0]);
    // No values although the header promises samples means the conversion failed. With NumSamples
    // at 0 an empty result is what is expected, and the record counts as read.
    if (values.Millivolts.empty() && header.NumSamples > 0)
        return std::nullopt;
    // One sample that is not finite rejects the whole record, so the measuring code and the CSV
    // writers receive finite millivolts only.
    for (double v : values.Millivolts) {
        if (!std::isfinite(v))
            return std::nullopt;
    }
    return values;
}

}  // namespace

// Suits a single read, as the buffer lives for this call alone. The loops in this file call
// ReadInto directly to share one buffer between records.
std::optional<RecordValues> ReadRecordValues(const Experiment& experiment, int recordNum) {
    std::vector<int16_t> scratch;
    return ReadInto(experiment, recordNum, scratch);
}

MeasurementTable BuildMeasurementTable(const Experiment& experiment, int first, int last,
                                       const MeasurementOptions& options) {
    MeasurementTable table;
    // With 20 records, a request for 0 to 99 becomes 1 to 20. A range that is empty after
    // clamping, such as 25 to 30, skips the loop and gives a table without rows.
    first = std::max(first, 1);
    last = std::min(last, experiment.FileHeader.NumRecords);
    std::vector<int16_t> scratch;
    for (int n = first; n <= last; ++n) {
        MeasurementRow row;
        row.RecordNum = n;
        // Taken before the read and independent of it, so a row whose record cannot be read still
        // shows its conditions.
        row.Conditions = experiment.Conditions.Get(n);
        if (std::optional<RecordValues> values = ReadInto(experiment, n, scratch)) {
            row.Read = true;
            row.Measurement = MeasureRecord(values->Millivolts, values->SampleInterval, options);
        }
        table.Rows.push_back(std::move(row));
    }
    return table;
}

// Fills three parallel vectors: index i means the same record in each. MeasurementTableCsv relies
// on this order to match a record with its entry in IsFailure, so a row must be added to all three
// or to none.
QuantalRows SelectQuantalRows(const MeasurementTable& table, bool nerveOnly) {
    QuantalRows rows;
    for (const MeasurementRow& row : table.Rows) {
        if (!row.Read || !row.Measurement.Amplitude || !row.Measurement.NoiseSD)
            continue;
        // A row without conditions is dropped here as well, because its stimulus is unknown and
        // cannot be assumed to be nerve.
        if (nerveOnly && !(row.Conditions && row.Conditions->Stimulus == StimulusMode::Nerve)) {
            continue;
        }
        rows.RecordNums.push_back(row.RecordNum);
        rows.Amplitudes.push_back(*row.Measurement.Amplitude);
        rows.NoiseSDs.push_back(*row.Measurement.NoiseSD);
    }
    return rows;
}

MiniatureEstimate FindMiniatureAmplitude(const Experiment& experiment,
                                         const MeasurementTable& table, double threshold) {
    std::vector<std::vector<double>> records;
    std::vector<int16_t> scratch;
    for (const MeasurementRow& row : table.Rows) {
        // Unknown conditions do not count as unstimulated: an evoked response in such a record
        // could be taken for a miniature.
        if (!row.Conditions || row.Conditions->Stimulus != StimulusMode::None)
            continue;
        // The read decides again whether the record is usable, so Row.Read is not consulted. A
        // record that fails is passed over, and the sweeps kept are all held in memory until the
        // search ends.
        if (std::optional<RecordValues> values = ReadInto(experiment, row.RecordNum, scratch)) {
            records.push_back(std::move(values->Millivolts));
        }
    }
    // Two arguments select the overload that works on plain sweeps, so this is not a recursive
    // call.
    return FindMiniatureAmplitude(records, threshold);
}

// The views point to string literals and stay valid for the whole run. TableCellText uses the same
// words.
std::string_view StimulusName(StimulusMode mode) {
    switch (mode) {
        case StimulusMode::Nerve:
            return "nerve";
        case StimulusMode::Muscle:
            return "muscle";
        case StimulusMode::None:
            break;
    }
    return "none";
}

// The unit is only part of the text and nothing here converts, so each label has to agree with the
// unit in which the measurement is stored.
std::string_view QuantityLabel(MeasuredQuantity quantity) {
    switch (quantity) {
        case MeasuredQuantity::RestingPotential:
            return "Resting potential (mV)";
        case MeasuredQuantity::NoiseSD:
            return "Noise SD (mV)";
        case MeasuredQuantity::Peak:
            return "Peak (mV)";
        case MeasuredQuantity::PeakTime:
            return "Peak time (ms)";
        case MeasuredQuantity::Amplitude:
            return "Amplitude (mV)";
        case MeasuredQuantity::HalfDecayTime:
            break;
    }
    return "Half decay time (ms)";
}

std::string_view ConditionLabel(ConditionQuantity condition) {
    switch (condition) {
        case ConditionQuantity::NaOut:
            return "Na+ out (mM)";
        case ConditionQuantity::KOut:
            return "K+ out (mM)";
        case ConditionQuantity::ClOut:
            return "Cl- out (mM)";
        case ConditionQuantity::CaOut:
            return "Ca2+ out (mM)";
        case ConditionQuantity::MgOut:
            return "Mg2+ out (mM)";
        case ConditionQuantity::Tubocurarine:
            return "Tubocurarine (M)";
        case ConditionQuantity::Tetrodotoxin:
            return "Tetrodotoxin (M)";
        case ConditionQuantity::MuConotoxin:
            return "Mu-Conotoxin (M)";
        case ConditionQuantity::Neostigmine:
            return "Neostigmine (M)";
        // This label holds a comma, so Cell puts it in quotes; otherwise the header would have one
        // column more than the rows.
        case ConditionQuantity::Diaminopyridine:
            return "3,4-diaminopyridine (M)";
        case ConditionQuantity::Suxamethonium:
            return "Suxamethonium (M)";
        case ConditionQuantity::StimAmplitude:
            return "Stimulus amplitude (nA)";
        case ConditionQuantity::StimDuration:
            break;
    }
    return "Stimulus duration (ms)";
}

std::string MeasurementTableCsv(const MeasurementTable& table, const QuantalRows* analysedRows,
                                const QuantalAnalysis* analysis) {
    // The Failure column needs both the analysed rows and their result. Giving only one of them
    // leaves the column out of header and rows alike.
    const bool withFailures = analysedRows != nullptr && analysis != nullptr;
    std::string out;
    std::vector<std::string> cells{"Record"};
    for (MeasuredQuantity q : kMeasuredColumns)
        cells.push_back(Cell(QuantityLabel(q)));
    cells.push_back(Cell(kStimulusLabel));
    for (ConditionQuantity c : kConditionColumns)
        cells.push_back(Cell(ConditionLabel(c)));
    if (withFailures)
        cells.push_back("Failure");
    AppendLine(out, cells);

    for (const MeasurementRow& row : table.Rows) {
        // Assigning one cell drops those of the previous row, so each line starts afresh in the
        // same vector.
        cells.assign(1, FormatNumbers("%d", {row.RecordNum}, '.'));
        for (MeasuredQuantity q : kMeasuredColumns) {
            // A record that could not be read still gets its six cells, all empty, to keep the
            // conditions under their headings.
            cells.push_back(row.Read ? OptionalText(Measured(row.Measurement, q)) : "");
        }
        if (row.Conditions) {
            cells.push_back(Cell(StimulusName(row.Conditions->Stimulus)));
            for (ConditionQuantity c : kConditionColumns) {
                cells.push_back(FloatText(Condition(*row.Conditions, c)));
            }
        } else {
            cells.push_back(Cell(kConditionsNotRecorded));
            // Adds one empty cell for each condition column. Every line thus has 1 + 6 + 1 + 13 =
            // 21 cells, or 22 with Failure.
            cells.resize(cells.size() + std::size(kConditionColumns));
        }
        if (withFailures) {
            std::string failure;
            // Finds the row by record number, then uses its position in the analysis. With
            // RecordNums {2, 5, 7}, record 5 takes IsFailure[1], while record 3 is not found and
            // its cell stays empty. The bounds test leaves the cell empty too when IsFailure is
            // shorter.
            for (size_t i = 0; i < analysedRows->RecordNums.size(); ++i) {
                if (analysedRows->RecordNums[i] == row.RecordNum &&
                    i < analysis->IsFailure.size()) {
                    failure = analysis->IsFailure[i] ? "yes" : "no";
                    break;
                }
            }
            cells.push_back(failure);
        }
        AppendLine(out, cells);
    }
    return out;
}

std::string StatisticsCsv(const QuantalAnalysis& analysis,
                          const std::optional<ExpectedRelease>& expected,
                          const Histogram& histogram) {
    std::string out = "Quantity,Value\n";
    // Only the label is quoted where needed; the value is written as it comes, so it must not
    // contain a comma.
    auto line = [&out](std::string_view label, const std::string& value) {
        AppendLine(out, {Cell(label), value});
    };
    line("Records (N)", FormatNumbers("%d", {analysis.N}, '.'));
    line("Failure threshold (mV)", FormatPlainReal(analysis.Threshold));
    line("Failures (N0)", FormatNumbers("%d", {analysis.Failures}, '.'));
    line("Mean amplitude (mV) with failures as 0", FormatPlainReal(analysis.Mean));
    line("SD of amplitude (mV)", FormatPlainReal(analysis.SD));
    // A statistic that could not be computed keeps its line with an empty value, so the labels and
    // their order do not depend on the data.
    line("CV of amplitude", OptionalText(analysis.CV));
    line("m by failures ln(N/N0)", OptionalText(analysis.FailuresM));
    line("m by CV 1/CV^2 over all records", OptionalText(analysis.CvM));
    line("Miniature amplitude (mV)", OptionalText(analysis.MiniatureAmplitude));
    line("m direct mean EPP / mean MEPP", OptionalText(analysis.DirectM));
    if (expected) {
        line("Expected release probability p", FormatPlainReal(expected->P));
        line("Expected release sites n", FormatPlainReal(expected->NSites));
        line("Expected m = p x n", FormatPlainReal(expected->M));
        line("Nerve conduction blocked", expected->ConductionBlocked ? "yes" : "no");
    }
    // N bins need N + 1 edges, as bin i runs from Edges[i] to Edges[i + 1]: 3 counts go with 4
    // edges. Any other ratio would read past the edges or mislabel bins, so the block is then left
    // out.
    if (!histogram.Counts.empty() && histogram.Edges.size() == histogram.Counts.size() + 1) {
        out += "\nBin from (mV),Bin to (mV),Count\n";
        for (size_t i = 0; i < histogram.Counts.size(); ++i) {
            AppendLine(
                out, {FormatPlainReal(histogram.Edges[i]), FormatPlainReal(histogram.Edges[i + 1]),
                      FormatNumbers("%d", {histogram.Counts[i]}, '.')});
        }
    }
    return out;
}

// Records are columns here, so each line walks `records` in the same order and adds exactly one
// cell per record, even an empty one.
std::string RecordsCsv(std::span<const RecordValues> records,
                       const RecordConditionsList& conditions, bool withConditions) {
    std::string out;
    std::vector<std::string> cells{"Time (ms)"};
    size_t length = 0;
    for (const RecordValues& r : records) {
        cells.push_back(FormatNumbers("Record %d", {r.RecordNum}, '.'));
        // The longest record sets the number of lines. With 1000 and 800 samples there are 1000,
        // and the last 200 leave the second record's cell empty.
        length = std::max(length, r.Millivolts.size());
    }
    AppendLine(out, cells);

    if (withConditions) {
        cells.assign(1, Cell(kStimulusLabel));
        for (const RecordValues& r : records) {
            // Looked up by record number, not by position: for records 1 and 3, the second column
            // takes the conditions of record 3.
            const std::optional<RecordConditions>& c = conditions.Get(r.RecordNum);
            cells.push_back(Cell(c ? StimulusName(c->Stimulus) : kConditionsNotRecorded));
        }
        AppendLine(out, cells);
        for (ConditionQuantity q : kConditionColumns) {
            cells.assign(1, Cell(ConditionLabel(q)));
            for (const RecordValues& r : records) {
                const std::optional<RecordConditions>& c = conditions.Get(r.RecordNum);
                cells.push_back(c ? FloatText(Condition(*c, q)) : std::string());
            }
            AppendLine(out, cells);
        }
    }

    // The interval is in seconds and the column in milliseconds, so 0.00005 s gives steps of 0.05
    // ms. The test for an empty span is needed because front() has no element to return then.
    const double dtMs = records.empty() ? 0.0 : 1000.0 * records.front().SampleInterval;
    for (size_t i = 0; i < length; ++i) {
        // Each time is computed from the sample index rather than by adding up steps, so rounding
        // errors do not grow along the record.
        cells.assign(1, FormatPlainFixed(static_cast<double>(i) * dtMs, 3));
        for (const RecordValues& r : records) {
            cells.push_back(i < r.Millivolts.size() ? FormatPlainReal(r.Millivolts[i])
                                                    : std::string());
        }
        AppendLine(out, cells);
    }
    return out;
}

std::vector<PlotPoint> ExtractPlot(const MeasurementTable& table, MeasuredQuantity y,
                                   ConditionQuantity x, bool log10X) {
    std::vector<PlotPoint> points;
    for (const MeasurementRow& row : table.Rows) {
        if (!row.Read || !row.Conditions)
            continue;
        const std::optional<double>& value = Measured(row.Measurement, y);
        if (!value)
            continue;
        double condition = Condition(*row.Conditions, x);
        if (!std::isfinite(condition))
            continue;
        // A bath without the drug has concentration 0, which has no logarithm, so such rows appear
        // only on a linear axis. An external K+ of 10 mM is plotted at 1.
        if (log10X) {
            if (!(condition > 0.0))
                continue;
            condition = std::log10(condition);
        }
        // The point carries its record number so that it can be traced back to its row.
        points.push_back({condition, *value, row.RecordNum});
    }
    return points;
}

std::vector<PlotPoint> NernstLine(double rtf, double kIn, double kOutFrom, double kOutTo,
                                  int points) {
    std::vector<PlotPoint> line;
    // The negated comparisons also reject NaN. The two ends may come in either order; from high to
    // low simply gives points with falling X.
    if (!std::isfinite(rtf) || !(kOutFrom > 0.0) || !(kOutTo > 0.0) || !(kIn > 0.0) ||
        !std::isfinite(kOutFrom) || !std::isfinite(kOutTo) || !std::isfinite(kIn)) {
        return line;
    }
    // Two is also the smallest number that keeps the divisor points - 1 below from being 0.
    points = std::max(points, 2);
    const double from = std::log10(kOutFrom);
    const double to = std::log10(kOutTo);
    for (int i = 0; i < points; ++i) {
        // From 1 to 100 mM with 3 points, X is 0, 1 and 2, which stands for 1, 10 and 100 mM. The
        // last point takes `to` itself, so rounding cannot move the end of the line.
        const double x = i == points - 1 ? to : from + (to - from) * i / (points - 1);
        double volts = 0.0;
        // One point that fails discards the whole line, so the caller gets a complete line or
        // none.
        if (!NernstPotential(rtf, std::pow(10.0, x), kIn, 1, volts) || !std::isfinite(volts)) {
            return {};
        }
        // Volts become millivolts to match the resting potentials: with RTF 0.025, 10 mM outside
        // and 100 mM inside give about -57.6. Record number 0 marks a point that belongs to no
        // record, as real ones start at 1.
        line.push_back({x, 1000.0 * volts, 0});
    }
    return line;
}

}  // namespace talvane
