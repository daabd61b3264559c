#include "core/analysis/QuantalSummaryText.h"

#include <cmath>

#include "core/numbers/NumberFormat.h"

namespace talvane {

const std::vector<std::string>& QuantalSummaryCaptions() {
    static const std::vector<std::string> kCaptions = {
        "Records analysed (N)",
        "Left out: action potential",
        "Failures (N0)",
        "Mean EPP",
        "CV of EPP",
        "Mean miniature",
        "m by failures, ln(N/N0)",
        "m by CV",
        "m direct, mean EPP/miniature",
    };
    return kCaptions;
}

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
    std::vector<std::string> values = {integer("%d", a.N), integer("%d", s.ActionPotentials),
                                       integer("%d", a.Failures)};
    if (a.N == 0) {
        values.resize(kQuantalSummaryLines, notDefined);
    } else {
        values.push_back(number("%.3f mV", a.Mean) + " (SD " + number("%.3f", a.SD) + ")");
        values.push_back(optional(a.CV, "%.3f", notDefined));
        values.push_back(
            a.MiniatureAmplitude
                ? number("%.3f mV", *a.MiniatureAmplitude) + " (" +
                      integer(a.Miniatures == 1 ? "%d event)" : "%d events)", a.Miniatures)
                : std::string("no miniature found"));
        values.push_back(optional(a.FailuresM, "%.3g", "no failures"));
        values.push_back(optional(a.CvM, "%.3g", notDefined));
        values.push_back(optional(a.DirectM, "%.3g", "needs a miniature"));
    }
    std::vector<SummaryLine> lines;
    for (size_t i = 0; i < kQuantalSummaryLines; ++i)
        lines.push_back({QuantalSummaryCaptions()[i], values[i]});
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

std::string PlotFitText(const PlotData& data, ConditionQuantity x, char decimalSeparator) {
    const auto number = [decimalSeparator](const char* format, double value) {
        return FormatNumbers(format, {value}, decimalSeparator);
    };
    if (data.Hill) {
        const HillFit& h = *data.Hill;
        const double low = h.Ec50 * std::pow(10.0, -h.Log10Ec50SE);
        const double high = h.Ec50 * std::pow(10.0, h.Log10Ec50SE);
        return std::string(h.Hill > 0 ? "IC50 " : "EC50 ") + number("%.3g M", h.Ec50) + " (" +
               number("%.3g", low) + " to " + number("%.3g M", high) + "), Hill " +
               number("%.3g", std::fabs(h.Hill)) + " \u00B1 " + number("%.2g", h.HillSE) +
               ", top " + number("%.3g", h.Top) + " \u00B1 " + number("%.2g", h.TopSE) + "; " +
               FormatNumbers("%d points", {h.Points}, decimalSeparator);
    }
    if (x.isDrug() && !data.Points.empty())
        return "No Hill fit: it needs at least four records at three concentrations above 0.";
    return {};
}

}  // namespace talvane
