/*
 * Turns measurements, statistics, plot fits and sampled records into CSV text, and measurements
 * with their summaries into one JSON document. The CSV functions gather the cells of a line in a
 * vector and AppendLine joins them, so a header and its value lines must gather the same columns
 * in the same order. Free text goes through CsvCell first, since AppendLine does not quote.
 * Numbers that may be missing travel as optionals and end as an empty cell or a JSON null.
 * Conditions that carry exercise labels switch the drug titles and keys to their exercise form.
 */
#include "core/analysis/MeasurementExport.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/analysis/QuantalSummaryText.h"
#include "core/app/ConditionsFile.h"
#include "core/app/ConditionsText.h"
#include "core/datafile/Json.h"
#include "core/model/Drugs.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// The condition columns after the stimulus column: its amplitude and duration, the ions, the
// drugs.
std::vector<ConditionQuantity> ConditionColumns() {
    // Headers and value lines both take their order from this list, so a change here moves titles
    // and values together. The stimulus quantities are put first by hand and skipped in the loop,
    // which keeps amplitude and duration from appearing twice.
    std::vector<ConditionQuantity> columns = {ConditionQuantity::StimAmplitude,
                                              ConditionQuantity::StimDuration};
    for (ConditionQuantity c : RecordConditionQuantities()) {
        if (!c.isStimulus())
            columns.push_back(c);
    }
    return columns;
}

constexpr std::string_view kStimulusLabel = "Stimulus";
constexpr std::string_view kExerciseLabel = "Exercise";

// A condition column's title; under an exercise a drug's says that it holds the student's
// own addition.
std::string ConditionTitle(ConditionQuantity condition, bool exercise) {
    return condition.isDrug() ? DrugColumnTitle(condition.drug(), exercise)
                              : ConditionLabel(condition);
}

// Labels are what mark an exercise: unknown conditions and conditions with an empty label list
// both count as taken outside one.
bool TakenInExercise(const std::optional<RecordConditions>& conditions) {
    return conditions && !conditions->Labels.empty();
}

// Joins the cells as they are, so a cell holding free text must already be quoted. Empty cells
// keep their place: "a", "" and "b" become "a,,b".
void AppendLine(std::string& out, const std::vector<std::string>& cells, char separator = ',') {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += separator;
        out += cells[i];
    }
    out += '\n';
}

// A condition's value; nothing for a bath ion a coded exercise hides (NaN).
std::string ConditionText(float value) {
    return std::isnan(value) ? std::string() : FormatPlainFloat(value, '.');
}

// The decimal sign here is a point, so the text never collides with the comma that separates
// cells.
std::string OptionalText(const std::optional<double>& value) {
    return value ? FormatPlainReal(*value) : std::string();
}

std::string Integer(int value) {
    return FormatNumbers("%d", {value}, '.');
}

// A measurement column's cell: numbers as their shortest text, flags as "yes" or "no".
std::string CsvText(const MeasurementColumn& column, const MeasurementRow& row) {
    // A missing value leaves the cell empty whatever the column's kind, so a flag that was not
    // determined differs from "no".
    const std::optional<double> value = column.Value(row);
    if (!value)
        return {};
    switch (column.Kind) {
        case ColumnKind::Number:
            return FormatPlainReal(*value);
        case ColumnKind::Count:
            return Integer(static_cast<int>(*value));
        // Flags leave the switch for the return below it. With no default case, a compiler can
        // warn when a new kind is not handled here.
        case ColumnKind::Flag:
            break;
    }
    return *value != 0 ? "yes" : "no";
}

// A number, or null where there is none (JSON has no NaN or infinity).
JsonValue JsonNumber(const std::optional<double>& value) {
    // The number is handed over as text already formatted by FormatPlainReal, so a value reads the
    // same in the JSON and in the CSV tables that use that function.
    return value && std::isfinite(*value) ? JsonValue::Number(FormatPlainReal(*value))
                                          : JsonValue();
}

JsonValue JsonCell(const MeasurementColumn& column, const MeasurementRow& row) {
    const std::optional<double> value = column.Value(row);
    switch (column.Kind) {
        case ColumnKind::Number:
            return JsonNumber(value);
        case ColumnKind::Count:
            // Rounded to the nearest whole number, since the column delivers its count as a
            // double; a missing count becomes null.
            return value ? JsonValue::Integer(std::llround(*value)) : JsonValue();
        case ColumnKind::Flag:
            break;
    }
    // Unlike the CSV cell, a flag without a value is written as false, so the member is a boolean
    // in each record.
    return JsonValue::Boolean(value && *value != 0);
}

}  // namespace

// Quotes a cell only when it holds a separator, a quote or a line break. Both comma and semicolon
// count, because RecordsCsv may separate cells by either. Quotes inside are doubled: say "a;b"
// becomes "say ""a;b""".
std::string CsvCell(std::string_view text) {
    if (text.find_first_of(",;\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string MeasurementTableCsv(std::span<const MeasurementRow> rows) {
    std::string out;
    std::vector<std::string> cells;
    for (const MeasurementColumn& column : MeasurementColumns())
        cells.push_back(CsvCell(column.Title));
    // Under an exercise, a column of its labels, and the drugs as what the student added.
    const bool exercise = std::any_of(rows.begin(), rows.end(), [](const MeasurementRow& row) {
        return TakenInExercise(row.Conditions);
    });
    cells.push_back(CsvCell(kStimulusLabel));
    if (exercise)
        cells.push_back(CsvCell(kExerciseLabel));
    for (ConditionQuantity c : ConditionColumns())
        cells.push_back(CsvCell(ConditionTitle(c, exercise)));
    AppendLine(out, cells);

    for (const MeasurementRow& row : rows) {
        cells.clear();
        for (const MeasurementColumn& column : MeasurementColumns())
            cells.push_back(CsvText(column, row));
        if (row.Conditions) {
            cells.push_back(CsvCell(StimulusName(row.Conditions->Stimulus)));
            if (exercise)
                cells.push_back(CsvCell(ExerciseLabelsText(*row.Conditions)));
            // These cells need no quoting: ConditionText gives a number with a decimal point or
            // nothing.
            for (ConditionQuantity c : ConditionColumns())
                cells.push_back(ConditionText(ConditionValue(*row.Conditions, c)));
        } else {
            // The stimulus column says that nothing was recorded, and the resize appends empty
            // cells for the remaining condition columns. With 8 such columns and an exercise
            // column that makes 9 empty cells, which keeps the line as long as the header.
            cells.push_back(CsvCell(kConditionsNotRecorded));
            cells.resize(cells.size() + ConditionColumns().size() + (exercise ? 1 : 0));
        }
        AppendLine(out, cells);
    }
    return out;
}

std::string StatisticsCsv(const SessionSummary& s, bool withModelValues) {
    const QuantalAnalysis& a = s.Quantal;
    std::string out = "Quantity,Value\n";
    // Only the label is quoted here; a value that is free text must be passed through CsvCell by
    // the caller, as the warnings are. Labels such as "m direct, corrected for non-linear
    // summation" hold a comma and rely on this.
    auto line = [&out](std::string_view label, const std::string& value) {
        AppendLine(out, {CsvCell(label), value});
    };
    // Values that do not exist (no record analysed, no threshold or driving force found) are
    // empty cells, never 0.
    const bool any = a.N > 0;
    // Turns a plain double into an optional, so that a placeholder value in the summary is not
    // written as a measured one.
    const auto some = [](bool there, double value) {
        return there ? std::optional<double>(value) : std::nullopt;
    };
    line("Records analysed (N)", Integer(a.N));
    line("Records with an action potential left out", Integer(s.ActionPotentials));
    line("Failure threshold (mV)", OptionalText(some(s.Threshold > 0, s.Threshold)));
    line("Failures (N0)", Integer(a.Failures));
    line("Mean EPP amplitude (mV)", OptionalText(some(any, a.Mean)));
    // A spread needs at least two records: with N = 1 the mean is written and this cell stays
    // empty.
    line("SD of EPP amplitude (mV)", OptionalText(some(a.N > 1, a.SD)));
    line("CV of EPP amplitude", OptionalText(a.CV));
    line("Corrected for non-linear summation", a.NonLinearCorrected ? "yes" : "no");
    line("Driving force E (mV)", OptionalText(some(s.DrivingForce > 0, s.DrivingForce)));
    line("Miniatures found", Integer(a.Miniatures));
    line("Mean miniature amplitude (mV)", OptionalText(a.MiniatureAmplitude));
    line("SE of mean miniature amplitude (mV)", OptionalText(a.MiniatureSE));
    line("Quantal size CV", OptionalText(a.QuantalCV));
    line("Noise variance of an amplitude (mV^2)", OptionalText(a.NoiseVariance));
    line("m by failures ln(N/N0)", OptionalText(a.FailuresM));
    line("SE of m by failures", OptionalText(a.FailuresMSE));
    line("m by CV corrected", OptionalText(a.CvM));
    line("SE of m by CV", OptionalText(a.CvMSE));
    line("m by CV 1/CV^2 uncorrected", OptionalText(a.CvMUncorrected));
    line("m direct mean EPP / mean miniature", OptionalText(a.DirectM));
    line("SE of m direct", OptionalText(a.DirectMSE));
    line("m direct, corrected for non-linear summation", OptionalText(s.CorrectedDirectM));
    line("SE of m direct, corrected", OptionalText(s.CorrectedDirectMSE));
    line("Binomial release probability p", OptionalText(a.BinomialP));
    line("Binomial release sites n", OptionalText(a.BinomialN));
    // Each warning gets its own line under the same label, so a reader of the table must expect
    // "Warning" more than once, or not at all.
    for (const std::string& warning : QuantalWarnings(s, '.'))
        line("Warning", CsvCell(warning));
    // The model's values appear only when the caller asks for them and the summary holds a defined
    // expectation; otherwise the lines are left out altogether instead of being left empty.
    if (withModelValues && s.Expected && s.Expected->Defined) {
        line("Expected release probability p (model)", FormatPlainReal(s.Expected->P));
        line("Expected release sites n (model)", FormatPlainReal(s.Expected->NSites));
        line("Expected m = p x n (model)", FormatPlainReal(s.Expected->M));
        line("Nerve conduction blocked (model)", s.Expected->ConductionBlocked ? "yes" : "no");
    }
    const Histogram& h = s.AmplitudeHistogram;
    // Bin i runs from edge i to edge i + 1, so 3 counts need 4 edges. The size check keeps the
    // read of the upper edge inside the vector, and a histogram that does not match is left out.
    if (!h.Counts.empty() && h.Edges.size() == h.Counts.size() + 1) {
        out += "\nBin from (mV),Bin to (mV),Count,Poisson prediction\n";
        for (size_t i = 0; i < h.Counts.size(); ++i) {
            // The prediction may cover fewer bins than the counts; the bins beyond it get an empty
            // last cell.
            AppendLine(
                out,
                {FormatPlainReal(h.Edges[i]), FormatPlainReal(h.Edges[i + 1]), Integer(h.Counts[i]),
                 i < s.PoissonCounts.size() ? FormatPlainReal(s.PoissonCounts[i]) : ""});
        }
    }
    return out;
}

std::string PlotFitCsv(const PlotData& plot, ConditionQuantity x) {
    std::string out;
    auto line = [&out](std::string_view label, const std::string& value) {
        AppendLine(out, {CsvCell(label), value});
    };
    // Without a fit the table holds the plot's name and the reason there is none. When PlotFitText
    // gives no reason either, the result is an empty string, without even a header.
    if (!plot.Hill) {
        const std::string why = PlotFitText(plot, x, '.');
        if (!why.empty()) {
            out = "Quantity,Value\n";
            line("Plot", CsvCell(plot.YTitle + " against " + plot.XTitle));
            line("Hill fit", CsvCell(why));
        }
        return out;
    }
    const HillFit& h = *plot.Hill;
    // The top, its SE and the residuals are in the plotted measurement's unit.
    const size_t open = plot.YTitle.rfind(" (");
    // The last " (" of the title opens the unit: "Amplitude (mV)" gives " (mV)", which turns "Top"
    // into "Top (mV)". A title that does not end in ")" adds no unit.
    const std::string unit = open != std::string::npos && plot.YTitle.ends_with(')')
                                 ? plot.YTitle.substr(open)
                                 : std::string();
    // The sign of the fitted coefficient chooses the name: positive is an IC50, anything else an
    // EC50. The coefficient itself is then written without its sign, as the name already tells the
    // direction.
    const std::string ic50 = h.Hill > 0 ? "IC50" : "EC50";
    out = "Quantity,Value\n";
    line("Plot", CsvCell(plot.YTitle + " against " + plot.XTitle));
    line(ic50 + " (M)", FormatPlainReal(h.Ec50));
    // The standard error belongs to the logarithm, so the limits are found by multiplying and are
    // not symmetric. An Ec50 of 1e-6 with an error of 0.1 gives about 7.9e-7 and 1.26e-6.
    line(ic50 + " one SE below (M)", FormatPlainReal(h.Ec50 * std::pow(10.0, -h.Log10Ec50SE)));
    line(ic50 + " one SE above (M)", FormatPlainReal(h.Ec50 * std::pow(10.0, h.Log10Ec50SE)));
    line("SE of log10 " + ic50, FormatPlainReal(h.Log10Ec50SE));
    line("Hill coefficient", FormatPlainReal(std::fabs(h.Hill)));
    line("SE of Hill coefficient", FormatPlainReal(h.HillSE));
    line("Top" + unit, FormatPlainReal(h.Top));
    line("SE of top" + unit, FormatPlainReal(h.TopSE));
    line("Residual SD" + unit, FormatPlainReal(h.ResidualSD));
    line("Points", Integer(h.Points));
    return out;
}

std::string GroupStatisticsCsv(std::span<const SessionGroup> groups, bool withModelValues) {
    std::string out;
    for (size_t i = 0; i < groups.size(); ++i) {
        // The blank line stands between groups only. StatisticsCsv also puts one before its
        // histogram, so a group's start is marked by the "Condition group" line and not by the
        // blank line.
        if (i > 0)
            out += '\n';
        AppendLine(out, {"Condition group", CsvCell(groups[i].Name)});
        out += StatisticsCsv(groups[i].Summary, withModelValues);
    }
    return out;
}

std::string RecordsCsv(std::span<const RecordValues> records,
                       const RecordConditionsList& conditions, bool withConditions,
                       char decimalSeparator) {
    // A decimal comma takes the cell separator's place: the cells are then separated by ";".
    const char separator = decimalSeparator == ',' ? ';' : ',';
    // Used for both the condition values and the samples, so they share the chosen decimal sign. A
    // decimal comma needs no quoting, as the cells are then separated by semicolons.
    const auto number = [decimalSeparator](float value) {
        return FormatPlainFloat(value, decimalSeparator);
    };
    std::string out;
    std::vector<std::string> cells{"Time (ms)"};
    size_t length = 0;
    for (const RecordValues& r : records) {
        cells.push_back(FormatNumbers("Record %d (mV)", {r.RecordNum}, '.'));
        // The longest record sets the number of sample lines; shorter records get empty cells once
        // their samples run out.
        length = std::max(length, r.Millivolts.size());
    }
    AppendLine(out, cells, separator);

    if (withConditions) {
        // Assigning one cell clears the previous line and starts the next with its title, after
        // which each record adds one cell in the order of the header.
        cells.assign(1, CsvCell(kStimulusLabel));
        for (const RecordValues& r : records) {
            // Conditions are looked up by the record's number, not by its position in the span, so
            // a selection of records still finds its own.
            const std::optional<RecordConditions>& c = conditions.Get(r.RecordNum);
            cells.push_back(CsvCell(c ? StimulusName(c->Stimulus) : kConditionsNotRecorded));
        }
        AppendLine(out, cells, separator);
        // The labels of a coded exercise, when a record was taken in one.
        bool labelled = false;
        cells.assign(1, CsvCell(kExerciseLabel));
        for (const RecordValues& r : records) {
            const std::optional<RecordConditions>& c = conditions.Get(r.RecordNum);
            // The whole line is gathered before it is known whether it is needed. The condition
            // titles below also depend on this flag, so this loop has to finish before they are
            // written.
            labelled = labelled || TakenInExercise(c);
            cells.push_back(CsvCell(c ? ExerciseLabelsText(*c) : std::string()));
        }
        if (labelled)
            AppendLine(out, cells, separator);
        for (ConditionQuantity q : ConditionColumns()) {
            cells.assign(1, CsvCell(ConditionTitle(q, labelled)));
            for (const RecordValues& r : records) {
                const std::optional<RecordConditions>& c = conditions.Get(r.RecordNum);
                // Nothing for an ion a coded exercise hides.
                const float value = c ? ConditionValue(*c, q) : 0.0f;
                cells.push_back(c && !std::isnan(value) ? number(value) : std::string());
            }
            AppendLine(out, cells, separator);
        }
    }

    // An empty span has no front element, hence the test. The time column follows the first
    // record's interval, which is turned from seconds into milliseconds.
    const double dtMs = records.empty() ? 0.0 : 1000.0 * records.front().SampleInterval;
    for (size_t i = 0; i < length; ++i) {
        // Each time is computed from the sample's index instead of by adding up steps, so rounding
        // errors do not build up: at 0.01 ms per sample, sample 150 stands at 1.5 ms. The text is
        // made with a point, which is then replaced by the chosen decimal sign.
        std::string time = FormatPlainFixed(static_cast<double>(i) * dtMs, 3);
        std::replace(time.begin(), time.end(), '.', decimalSeparator);
        cells.assign(1, time);
        // The samples are single-precision values in the program: written as such.
        for (const RecordValues& r : records) {
            cells.push_back(i < r.Millivolts.size() ? number(static_cast<float>(r.Millivolts[i]))
                                                    : std::string());
        }
        AppendLine(out, cells, separator);
    }
    return out;
}

namespace {

// The record's members of the conditions file (ConditionsToJson); under an exercise each
// drug's member is named as what the student added (DrugJsonKey), the only part of the drug
// the record holds.
JsonValue JsonConditions(const std::optional<RecordConditions>& conditions) {
    if (!conditions)
        return JsonValue();
    JsonValue members = ConditionsToJson(*conditions);
    // Only an object taken in an exercise needs its keys renamed; anything else is passed on as
    // ConditionsToJson made it.
    if (!TakenInExercise(conditions) || members.kind() != JsonValue::Kind::Object)
        return members;
    // The object is rebuilt member by member, which keeps the order of the members. Keys and items
    // are parallel lists, so the same index pairs a new key with its old value; keys that belong
    // to no drug are copied unchanged.
    JsonValue named = JsonValue::Object();
    for (size_t i = 0; i < members.keys().size(); ++i) {
        std::string key = members.keys()[i];
        for (size_t drug = 0; drug < Drugs().size(); ++drug) {
            if (key == DrugJsonKey(drug, false))
                key = DrugJsonKey(drug, true);
        }
        named.set(std::move(key), members.items()[i]);
    }
    return named;
}

// A quantity that exists only when `there`.
std::optional<double> Some(bool there, double value) {
    return there ? std::optional<double>(value) : std::nullopt;
}

JsonValue JsonStrings(const std::vector<std::string>& texts) {
    JsonValue array = JsonValue::Array();
    for (const std::string& text : texts)
        array.push(JsonValue::String(text));
    return array;
}

JsonValue GroupJson(const SessionGroup& g, size_t index) {
    const SessionSummary& s = g.Summary;
    const QuantalAnalysis& q = s.Quantal;
    JsonValue group = JsonValue::Object();
    // The number is the group's position in the span given to MeasurementJson, counted from 0.
    group.set("group", JsonValue::Integer(static_cast<long long>(index)));
    group.set("name", JsonValue::String(g.Name));
    group.set("conditions", JsonConditions(g.Group.Conditions));
    const double sweepMs = SweepMilliseconds(g.Group);
    // The sweep length is written with the single-precision formatter, so it cannot go through
    // JsonNumber and needs its own test for a finite value.
    group.set("sweep_ms",
              std::isfinite(sweepMs) ? JsonValue::Number(FormatPlainSingle(sweepMs)) : JsonValue());
    group.set("records", JsonValue::Integer(static_cast<long long>(g.Group.Members.size())));
    group.set("analysed", JsonValue::Integer(q.N));
    group.set("failures", JsonValue::Integer(q.Failures));
    group.set("action_potentials", JsonValue::Integer(s.ActionPotentials));
    // A threshold of 0 stands for none found and becomes null, as its cell in StatisticsCsv
    // becomes empty; the driving force below follows the same rule.
    group.set("threshold_mV", JsonNumber(Some(s.Threshold > 0, s.Threshold)));
    group.set("mean_epp_mV", JsonNumber(Some(q.N > 0, q.Mean)));
    group.set("m_failures", JsonNumber(q.FailuresM));
    group.set("m_failures_se", JsonNumber(q.FailuresMSE));
    group.set("m_direct", JsonNumber(q.DirectM));
    group.set("m_direct_se", JsonNumber(q.DirectMSE));
    group.set("m_direct_corrected", JsonNumber(s.CorrectedDirectM));
    group.set("m_direct_corrected_se", JsonNumber(s.CorrectedDirectMSE));
    group.set("m_cv", JsonNumber(q.CvM));
    group.set("m_cv_se", JsonNumber(q.CvMSE));
    group.set("binomial_p", JsonNumber(q.BinomialP));
    group.set("binomial_n", JsonNumber(q.BinomialN));
    group.set("quantum_mV", JsonNumber(q.MiniatureAmplitude));
    group.set("quantum_se_mV", JsonNumber(q.MiniatureSE));
    group.set("quantum_cv", JsonNumber(q.QuantalCV));
    group.set("nonlinear_corrected", JsonValue::Boolean(q.NonLinearCorrected));
    group.set("driving_force_mV", JsonNumber(Some(s.DrivingForce > 0, s.DrivingForce)));
    group.set("warnings", JsonStrings(QuantalWarnings(s, '.')));
    return group;
}

}  // namespace

std::string MeasurementJson(std::span<const MeasurementRow> rows, const SessionSummary& s,
                            std::span<const SessionGroup> groups) {
    JsonValue records = JsonValue::Array();
    for (const MeasurementRow& row : rows) {
        // The reference points at the element inside the array, so the members set below land
        // there directly. It is used only until the next push.
        JsonValue& record = records.push(JsonValue::Object());
        for (const MeasurementColumn& column : MeasurementColumns())
            record.set(std::string(column.JsonKey), JsonCell(column, row));
        record.set("analysed", JsonValue::Boolean(row.Analysed));
        // A negative group number means that the record belongs to no group and is written as
        // null.
        record.set("group", row.Group >= 0 ? JsonValue::Integer(row.Group) : JsonValue());
        // The members of the conditions file; null where the conditions are unknown.
        record.set("conditions", JsonConditions(row.Conditions));
    }
    const QuantalAnalysis& a = s.Quantal;
    JsonValue summary = JsonValue::Object();
    summary.set("analysed", JsonValue::Integer(a.N));
    summary.set("failures", JsonValue::Integer(a.Failures));
    summary.set("action_potentials", JsonValue::Integer(s.ActionPotentials));
    summary.set("threshold_mV", JsonNumber(s.Threshold));
    summary.set("m_failures", JsonNumber(a.FailuresM));
    summary.set("m_cv", JsonNumber(a.CvM));
    summary.set("m_direct", JsonNumber(a.DirectM));
    // With no record analysed there is no mean, so null is written instead of the stored number.
    summary.set("mean_epp_mV", JsonNumber(Some(a.N > 0, a.Mean)));
    summary.set("mean_miniature_mV", JsonNumber(a.MiniatureAmplitude));
    summary.set("nonlinear_corrected", JsonValue::Boolean(a.NonLinearCorrected));
    summary.set("conditions_unknown", JsonValue::Integer(s.Unknown));
    summary.set("unknown_taken_as_nerve", JsonValue::Boolean(s.UnknownTakenAsNerve));

    JsonValue groupList = JsonValue::Array();
    for (size_t i = 0; i < groups.size(); ++i)
        groupList.push(GroupJson(groups[i], i));

    JsonValue object = JsonValue::Object();
    // The three parts are moved into the final object to avoid copying the whole tree, so they
    // must not be used after this point.
    object.set("records", std::move(records));
    object.set("summary", std::move(summary));
    object.set("groups", std::move(groupList));
    return WriteJson(object);
}

}  // namespace talvane
