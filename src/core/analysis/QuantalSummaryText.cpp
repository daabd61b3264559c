#include "core/analysis/QuantalSummaryText.h"

#include "core/numbers/NumberFormat.h"

namespace talvane {

std::vector<SummaryLine> QuantalSummaryLines(const SessionSummary& s, char separator) {
    const QuantalAnalysis& a = s.Quantal;
    auto number = [separator](const char* format, double value) {
        return FormatNumbers(format, {value}, separator);
    };
    auto integer = [separator](const char* format, int value) {
        return FormatNumbers(format, {value}, separator);
    };
    const std::string notDefined = "not defined";
    auto optional = [&](const std::optional<double>& value, const char* format,
                        const std::string& otherwise) {
        return value ? number(format, *value) : otherwise;
    };
    std::vector<SummaryLine> lines = {
        {"Records analysed (N)", integer("%d", a.N)},
        {"Left out: action potential", integer("%d", s.ActionPotentials)},
        {"Failures (N0)", integer("%d", a.Failures)},
    };
    if (a.N == 0) {
        for (const char* caption :
             {"Mean EPP", "CV of EPP", "Mean miniature", "m by failures, ln(N/N0)", "m by CV",
              "m direct, mean EPP/miniature"})
            lines.push_back({caption, notDefined});
        return lines;
    }
    lines.push_back({"Mean EPP", number("%.3f mV", a.Mean) + " (SD " + number("%.3f", a.SD) + ")"});
    lines.push_back({"CV of EPP", optional(a.CV, "%.3f", notDefined)});
    lines.push_back({"Mean miniature",
                     a.MiniatureAmplitude
                         ? number("%.3f mV", *a.MiniatureAmplitude) + " (" +
                               integer(a.Miniatures == 1 ? "%d event)" : "%d events)", a.Miniatures)
                         : std::string("no miniature found")});
    lines.push_back({"m by failures, ln(N/N0)", optional(a.FailuresM, "%.3g", "no failures")});
    lines.push_back({"m by CV", optional(a.CvM, "%.3g", notDefined)});
    lines.push_back(
        {"m direct, mean EPP/miniature", optional(a.DirectM, "%.3g", "needs a miniature")});
    return lines;
}

std::string QuantalSummaryNotes(const SessionSummary& s, char separator) {
    const QuantalAnalysis& a = s.Quantal;
    auto number = [separator](const char* format, double value) {
        return FormatNumbers(format, {value}, separator);
    };
    std::string notes =
        "Failures and CV assume Poisson release (few quanta of many sites); the CV method is ";
    if (a.NoiseVariance)
        notes += "corrected for baseline noise (variance " +
                 number("%.3g mV\u00B2", *a.NoiseVariance) + ")";
    else
        notes += "not corrected for noise (fewer than 5 failures)";
    if (a.QuantalCV)
        notes += " and for quantal-size CV " + number("%.2g", *a.QuantalCV);
    notes += ".";
    if (a.NonLinearCorrected)
        notes +=
            " Amplitudes corrected: v / (1 - v / E), E = " + number("%.3g mV.", s.DrivingForce);
    if (s.Unknown > 0) {
        notes += " " +
                 FormatNumbers(s.Unknown == 1 ? "%d record has" : "%d records have", {s.Unknown},
                               separator) +
                 " no recorded conditions: stimulus taken at " + number("%.3g ms", s.StimulusMs);
        notes +=
            s.UnknownTakenAsNerve
                ? FormatNumbers(s.UnknownResponses == 1 ? "; %d responds to it, so they count as "
                                                          "nerve-stimulated."
                                                        : "; %d respond to it, so they count as "
                                                          "nerve-stimulated.",
                                {s.UnknownResponses}, separator)
                : std::string("; too few respond to it to count as nerve-stimulated.");
    }
    return notes;
}

std::string PoissonPredictionLabel(const SessionSummary& summary, char separator) {
    return summary.PoissonM ? FormatNumbers("Poisson, m = %.3g", {*summary.PoissonM}, separator)
                            : std::string();
}

}  // namespace talvane
