#include "core/analysis/MeasurementExport.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/analysis/QuantalSummaryText.h"
#include "core/app/ConditionsText.h"
#include "core/datafile/Json.h"
#include "core/model/Drugs.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// The condition columns after the stimulus column: its amplitude and duration, the ions, the
// drugs.
std::vector<ConditionQuantity> ConditionColumns() {
    std::vector<ConditionQuantity> columns = {ConditionQuantity::StimAmplitude,
                                              ConditionQuantity::StimDuration};
    for (ConditionQuantity c : PlotConditions()) {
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

bool TakenInExercise(const std::optional<RecordConditions>& conditions) {
    return conditions && !conditions->Labels.empty();
}

// A CSV cell: quoted when it holds a separator ("," or ";"), a quote or a line end.
std::string Cell(std::string_view text) {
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

std::string OptionalText(const std::optional<double>& value) {
    return value ? FormatPlainReal(*value) : std::string();
}

std::string Integer(int value) {
    return FormatNumbers("%d", {value}, '.');
}

std::string JsonNumber(const std::optional<double>& value) {
    return value && std::isfinite(*value) ? FormatPlainReal(*value) : "null";
}

// A JSON string, escaped by the project's JSON writer.
std::string JsonString(std::string_view text) {
    std::string out = WriteJson(JsonValue::String(std::string(text)));
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string JsonBool(bool value) {
    return value ? "true" : "false";
}

std::string JsonConditions(const std::optional<RecordConditions>& c) {
    if (!c)
        return "null";
    std::string out = "{";
    const std::pair<const char*, float> ions[] = {{"Na_mM", c->NaOut},
                                                  {"K_mM", c->KOut},
                                                  {"Cl_mM", c->ClOut},
                                                  {"Ca_mM", c->CaOut},
                                                  {"Mg_mM", c->MgOut}};
    for (const auto& [key, value] : ions)
        out += "\"" + std::string(key) +
               "\":" + (std::isnan(value) ? std::string("null") : FormatPlainFloat(value, '.')) +
               ",";
    if (!c->Labels.empty()) {
        out += "\"exercise\":[";
        for (size_t i = 0; i < c->Labels.size(); ++i)
            out += (i > 0 ? "," : "") + JsonString(c->Labels[i]);
        out += "],";
    }
    for (size_t i = 0; i < Drugs().size(); ++i)
        out += "\"" + DrugJsonKey(i, !c->Labels.empty()) +
               "\":" + FormatPlainFloat(c->DrugConc[i], '.') + ",";
    out += "\"stimulus\":\"" + std::string(StimulusName(c->Stimulus)) + "\",";
    out += "\"stimulus_amplitude_nA\":" + FormatPlainFloat(c->StimAmplitude, '.') + ",";
    out += "\"stimulus_duration_ms\":" + FormatPlainFloat(c->StimDuration, '.') + "}";
    return out;
}

}  // namespace

std::string MeasurementTableCsv(std::span<const MeasurementRow> rows) {
    std::string out;
    std::vector<std::string> cells{"Record"};
    for (MeasuredQuantity q : kMeasuredQuantities)
        cells.push_back(Cell(QuantityLabel(q)));
    for (const char* title : {"Miniatures", "Action potential", "Failure"})
        cells.push_back(title);
    // Under an exercise, a column of its labels, and the drugs as what the student added.
    const bool exercise = std::any_of(rows.begin(), rows.end(), [](const MeasurementRow& row) {
        return TakenInExercise(row.Conditions);
    });
    cells.push_back(Cell(kStimulusLabel));
    if (exercise)
        cells.push_back(Cell(kExerciseLabel));
    for (ConditionQuantity c : ConditionColumns())
        cells.push_back(Cell(ConditionTitle(c, exercise)));
    AppendLine(out, cells);

    for (const MeasurementRow& row : rows) {
        cells.assign(1, Integer(row.RecordNum));
        for (MeasuredQuantity q : kMeasuredQuantities)
            cells.push_back(row.Read ? OptionalText(MeasuredValue(row, q)) : "");
        cells.push_back(row.Read ? Integer(row.Miniatures) : "");
        cells.push_back(row.ActionPotential ? "yes" : "");
        cells.push_back(row.Analysed ? (row.Failure ? "yes" : "no") : "");
        if (row.Conditions) {
            cells.push_back(Cell(StimulusName(row.Conditions->Stimulus)));
            if (exercise)
                cells.push_back(Cell(ExerciseLabelsText(*row.Conditions)));
            for (ConditionQuantity c : ConditionColumns())
                cells.push_back(ConditionText(ConditionValue(*row.Conditions, c)));
        } else {
            cells.push_back(Cell(kConditionsNotRecorded));
            cells.resize(cells.size() + ConditionColumns().size() + (exercise ? 1 : 0));
        }
        AppendLine(out, cells);
    }
    return out;
}

std::string StatisticsCsv(const SessionSummary& s, bool withModelValues) {
    const QuantalAnalysis& a = s.Quantal;
    std::string out = "Quantity,Value\n";
    auto line = [&out](std::string_view label, const std::string& value) {
        AppendLine(out, {Cell(label), value});
    };
    // Values that do not exist (no record analysed, no threshold or driving force found) are
    // empty cells, never 0.
    const bool any = a.N > 0;
    const auto some = [](bool there, double value) {
        return there ? std::optional<double>(value) : std::nullopt;
    };
    line("Records analysed (N)", Integer(a.N));
    line("Records with an action potential left out", Integer(s.ActionPotentials));
    line("Failure threshold (mV)", OptionalText(some(s.Threshold > 0, s.Threshold)));
    line("Failures (N0)", Integer(a.Failures));
    line("Mean EPP amplitude (mV)", OptionalText(some(any, a.Mean)));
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
    for (const std::string& warning : QuantalWarnings(s, '.'))
        line("Warning", Cell(warning));
    if (withModelValues && s.Expected && s.Expected->Defined) {
        line("Expected release probability p (model)", FormatPlainReal(s.Expected->P));
        line("Expected release sites n (model)", FormatPlainReal(s.Expected->NSites));
        line("Expected m = p x n (model)", FormatPlainReal(s.Expected->M));
        line("Nerve conduction blocked (model)", s.Expected->ConductionBlocked ? "yes" : "no");
    }
    const Histogram& h = s.AmplitudeHistogram;
    if (!h.Counts.empty() && h.Edges.size() == h.Counts.size() + 1) {
        out += "\nBin from (mV),Bin to (mV),Count,Poisson prediction\n";
        for (size_t i = 0; i < h.Counts.size(); ++i) {
            AppendLine(
                out,
                {FormatPlainReal(h.Edges[i]), FormatPlainReal(h.Edges[i + 1]), Integer(h.Counts[i]),
                 i < s.PoissonCounts.size() ? FormatPlainReal(s.PoissonCounts[i]) : ""});
        }
    }
    return out;
}

std::string GroupStatisticsCsv(std::span<const SessionGroup> groups, bool withModelValues) {
    std::string out;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0)
            out += '\n';
        AppendLine(out, {"Condition group", Cell(groups[i].Name)});
        out += StatisticsCsv(groups[i].Summary, withModelValues);
    }
    return out;
}

std::string RecordsCsv(std::span<const RecordValues> records,
                       const RecordConditionsList& conditions, bool withConditions,
                       char decimalSeparator) {
    // A decimal comma takes the cell separator's place: the cells are then separated by ";".
    const char separator = decimalSeparator == ',' ? ';' : ',';
    const auto number = [decimalSeparator](float value) {
        return FormatPlainFloat(value, decimalSeparator);
    };
    std::string out;
    std::vector<std::string> cells{"Time (ms)"};
    size_t length = 0;
    for (const RecordValues& r : records) {
        cells.push_back(FormatNumbers("Record %d (mV)", {r.RecordNum}, '.'));
        length = std::max(length, r.Millivolts.size());
    }
    AppendLine(out, cells, separator);

    if (withConditions) {
        cells.assign(1, Cell(kStimulusLabel));
        for (const RecordValues& r : records) {
            const std::optional<RecordConditions>& c = conditions.Get(r.RecordNum);
            cells.push_back(Cell(c ? StimulusName(c->Stimulus) : kConditionsNotRecorded));
        }
        AppendLine(out, cells, separator);
        // The labels of a coded exercise, when a record was taken in one.
        bool labelled = false;
        cells.assign(1, Cell(kExerciseLabel));
        for (const RecordValues& r : records) {
            const std::optional<RecordConditions>& c = conditions.Get(r.RecordNum);
            labelled = labelled || TakenInExercise(c);
            cells.push_back(Cell(c ? ExerciseLabelsText(*c) : std::string()));
        }
        if (labelled)
            AppendLine(out, cells, separator);
        for (ConditionQuantity q : ConditionColumns()) {
            cells.assign(1, Cell(ConditionTitle(q, labelled)));
            for (const RecordValues& r : records) {
                const std::optional<RecordConditions>& c = conditions.Get(r.RecordNum);
                // Nothing for an ion a coded exercise hides.
                const float value = c ? ConditionValue(*c, q) : 0.0f;
                cells.push_back(c && !std::isnan(value) ? number(value) : std::string());
            }
            AppendLine(out, cells, separator);
        }
    }

    const double dtMs = records.empty() ? 0.0 : 1000.0 * records.front().SampleInterval;
    for (size_t i = 0; i < length; ++i) {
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

std::string MeasurementJson(std::span<const MeasurementRow> rows, const SessionSummary& s,
                            std::span<const SessionGroup> groups) {
    std::string out = "{\"records\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        const MeasurementRow& row = rows[i];
        const RecordMeasurement& m = row.Measurement;
        if (i > 0)
            out += ",";
        out += "{\"record\":" + Integer(row.RecordNum);
        out += ",\"analysed\":" + JsonBool(row.Analysed);
        out += ",\"failure\":" + JsonBool(row.Analysed && row.Failure);
        out += ",\"action_potential\":" + JsonBool(row.ActionPotential);
        out += ",\"resting_potential_mV\":" + JsonNumber(m.RestingPotential);
        out += ",\"noise_sd_mV\":" + JsonNumber(m.NoiseSD);
        out += ",\"peak_mV\":" + JsonNumber(m.Peak);
        out += ",\"amplitude_mV\":" + JsonNumber(m.Amplitude);
        out += ",\"time_to_peak_ms\":" + JsonNumber(m.PeakTime);
        out += ",\"half_decay_ms\":" + JsonNumber(m.HalfDecayTime);
        out += ",\"epp_mV\":" + JsonNumber(row.EvokedAmplitude);
        out += ",\"miniatures\":" + Integer(row.Miniatures);
        out += ",\"group\":" + (row.Group >= 0 ? Integer(row.Group) : std::string("null"));
        out += ",\"conditions\":" + JsonConditions(row.Conditions) + "}";
    }
    const QuantalAnalysis& a = s.Quantal;
    out += "],\"summary\":{";
    out += "\"analysed\":" + Integer(a.N);
    out += ",\"failures\":" + Integer(a.Failures);
    out += ",\"action_potentials\":" + Integer(s.ActionPotentials);
    out += ",\"threshold_mV\":" + JsonNumber(s.Threshold);
    out += ",\"m_failures\":" + JsonNumber(a.FailuresM);
    out += ",\"m_cv\":" + JsonNumber(a.CvM);
    out += ",\"m_direct\":" + JsonNumber(a.DirectM);
    out += ",\"mean_epp_mV\":" + JsonNumber(a.N > 0 ? std::optional<double>(a.Mean) : std::nullopt);
    out += ",\"mean_miniature_mV\":" + JsonNumber(a.MiniatureAmplitude);
    out += ",\"nonlinear_corrected\":" + JsonBool(a.NonLinearCorrected);
    out += ",\"conditions_unknown\":" + Integer(s.Unknown);
    out += ",\"unknown_taken_as_nerve\":" + JsonBool(s.UnknownTakenAsNerve);
    out += "},\"groups\":[";
    for (size_t i = 0; i < groups.size(); ++i) {
        const SessionGroup& g = groups[i];
        const SessionSummary& gs = g.Summary;
        const QuantalAnalysis& q = gs.Quantal;
        if (i > 0)
            out += ",";
        out += "{\"group\":" + Integer(static_cast<int>(i));
        out += ",\"name\":" + JsonString(g.Name);
        out += ",\"conditions\":" + JsonConditions(g.Group.Conditions);
        out += ",\"sweep_ms\":" +
               JsonNumber(g.Group.NumSamples * static_cast<double>(g.Group.SampleInterval) * 1e3);
        out += ",\"records\":" + Integer(static_cast<int>(g.Group.Members.size()));
        out += ",\"analysed\":" + Integer(q.N);
        out += ",\"failures\":" + Integer(q.Failures);
        out += ",\"action_potentials\":" + Integer(gs.ActionPotentials);
        out += ",\"threshold_mV\":" +
               JsonNumber(gs.Threshold > 0 ? std::optional<double>(gs.Threshold) : std::nullopt);
        out += ",\"mean_epp_mV\":" +
               JsonNumber(q.N > 0 ? std::optional<double>(q.Mean) : std::nullopt);
        out += ",\"m_failures\":" + JsonNumber(q.FailuresM);
        out += ",\"m_failures_se\":" + JsonNumber(q.FailuresMSE);
        out += ",\"m_direct\":" + JsonNumber(q.DirectM);
        out += ",\"m_direct_se\":" + JsonNumber(q.DirectMSE);
        out += ",\"m_direct_corrected\":" + JsonNumber(gs.CorrectedDirectM);
        out += ",\"m_direct_corrected_se\":" + JsonNumber(gs.CorrectedDirectMSE);
        out += ",\"m_cv\":" + JsonNumber(q.CvM);
        out += ",\"m_cv_se\":" + JsonNumber(q.CvMSE);
        out += ",\"binomial_p\":" + JsonNumber(q.BinomialP);
        out += ",\"binomial_n\":" + JsonNumber(q.BinomialN);
        out += ",\"quantum_mV\":" + JsonNumber(q.MiniatureAmplitude);
        out += ",\"quantum_se_mV\":" + JsonNumber(q.MiniatureSE);
        out += ",\"quantum_cv\":" + JsonNumber(q.QuantalCV);
        out += ",\"nonlinear_corrected\":" + JsonBool(q.NonLinearCorrected);
        out +=
            ",\"driving_force_mV\":" +
            JsonNumber(gs.DrivingForce > 0 ? std::optional<double>(gs.DrivingForce) : std::nullopt);
        out += ",\"warnings\":[";
        const std::vector<std::string> warnings = QuantalWarnings(gs, '.');
        for (size_t w = 0; w < warnings.size(); ++w)
            out += (w > 0 ? "," : "") + JsonString(warnings[w]);
        out += "]}";
    }
    out += "]}\n";
    return out;
}

}  // namespace talvane
