/*
 * Turns the computed figures of a session into the text shown to the user: captioned summary
 * values, a paragraph of notes, warnings, the label of a Poisson prediction and the result of a
 * Hill fit. The estimates arrive already made in `SessionSummary` and `PlotData`; an absent
 * optional becomes wording or is left out. Captions and values are two separate lists joined by
 * position, so their order is a shared contract. The functions change none of their input, and the
 * caller's decimal separator is passed to the formatting of each number.
 */
#include "core/analysis/QuantalSummaryText.h"

#include <cmath>

#include "core/numbers/NumberFormat.h"

namespace talvane {

// The position of a caption decides which value it labels, so adding or moving one needs the same
// change in the order in which QuantalSummaryLines collects its values. The list is built on the
// first call and lives until the program ends, so the reference returned stays valid.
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

// Collects the values in caption order, then pairs the two lists by index. Each path must leave
// one value for each caption, even where there is nothing to report.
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
    // An estimate with its standard error: "4.2 \u00B1 0.57".
    auto estimate = [&](const std::optional<double>& value, const std::optional<double>& se,
                        const std::string& otherwise) {
        // Without a value the standard error is ignored, and the caller's wording says why the
        // estimate is absent.
        if (!value)
            return otherwise;
        return number("%.3g", *value) + (se ? " \u00B1 " + number("%.2g", *se) : std::string());
    };
    // These three counts hold even when no record is left to analyse, so they come before the test
    // of N.
    std::vector<std::string> values = {integer("%d", a.N), integer("%d", s.ActionPotentials),
                                       integer("%d", a.Failures)};
    if (a.N == 0) {
        // The resize keeps the three counts and fills the remaining places with the same text, so
        // the loop at the end finds a value for every caption.
        values.resize(kQuantalSummaryLines, notDefined);
    } else {
        values.push_back(number("%.3f mV", a.Mean) + " (SD " + number("%.3f", a.SD) + ")");
        values.push_back(optional(a.CV, "%.3f", notDefined));
        values.push_back(
            a.MiniatureAmplitude
                ? number("%.3f", *a.MiniatureAmplitude) +
                      (a.MiniatureSE ? " \u00B1 " + number("%.2g", *a.MiniatureSE) : "") + " mV (" +
                      integer(a.Miniatures == 1 ? "%d event)" : "%d events)", a.Miniatures)
                : std::string("no miniature found"));
        // With N0 = 0 the ratio N/N0 has no finite logarithm, hence a wording of its own. With N =
        // 50 and N0 = 5 the estimate would be ln 10, about 2.3.
        values.push_back(estimate(a.FailuresM, a.FailuresMSE, "no failures"));
        values.push_back(estimate(a.CvM, a.CvMSE, notDefined));
        values.push_back(estimate(a.DirectM, a.DirectMSE, "needs a miniature"));
    }
    std::vector<SummaryLine> lines;
    // Both lists are indexed without a check, so each must hold at least kQuantalSummaryLines
    // entries.
    for (size_t i = 0; i < kQuantalSummaryLines; ++i)
        lines.push_back({QuantalSummaryCaptions()[i], values[i]});
    return lines;
}

// Builds one running paragraph. The pieces carry their own leading spaces and punctuation, so
// their order matters.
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
    // With E = 50 mV, for example, an amplitude of 10 mV becomes 10 / (1 - 0.2) = 12.5 mV.
    if (a.NonLinearCorrected)
        notes +=
            " Amplitudes corrected: v / (1 - v / E), E = " + number("%.3g mV.", s.DrivingForce);
    if (s.Unknown > 0) {
        // This sentence is left open after the stimulus time; both branches below begin with a
        // semicolon and close it.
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

// Fewer miniatures than this give only a rough quantum.
constexpr int kFewMiniatures = 5;

// Gives the warnings in a fixed order, each an independent sentence; an empty list means that no
// condition was met.
std::vector<std::string> QuantalWarnings(const SessionSummary& s, char separator) {
    const QuantalAnalysis& a = s.Quantal;
    auto text = [separator](const char* format, std::initializer_list<FormatArg> args) {
        return FormatNumbers(format, args, separator);
    };
    std::vector<std::string> warnings;
    if (a.N == 0) {
        if (s.ActionPotentials > 0) {
            warnings.push_back(
                "No record left: every nerve-stimulated record fired an action potential. Block "
                "the muscle's action potential (mu-conotoxin), or lower the release (more Mg2+ "
                "or less Ca2+), to measure the end-plate potential.");
        } else {
            warnings.push_back("No record left to analyse: none was taken with a nerve stimulus.");
        }
        // Leaving here matters: with N = 0 and no failures, the test below for every record being
        // a failure would hold as well.
        return warnings;
    }
    if (s.ActionPotentials > 0) {
        warnings.push_back(text(s.ActionPotentials == 1
                                    ? "%d record with an action potential left out: it held one "
                                      "of the largest EPPs, so the mean EPP and every m are too "
                                      "low."
                                    : "%d records with an action potential left out: they held "
                                      "the largest EPPs, so the mean EPP and every m are too low.",
                                {s.ActionPotentials}));
    }
    // The order of this chain matters. Two records that both failed get this message, not the one
    // about few failures.
    if (a.Failures == a.N) {
        warnings.push_back(
            "Every record is a failure: there is no EPP to measure, and m is too "
            "small for these records to tell.");
    } else if (a.Failures == 0) {
        // A single failure among N records would give m = ln(N/1), so none at all puts m above
        // about ln N: for N = 20, about 3.
        warnings.push_back(
            text("No failures: the method of failures does not apply (m is above "
                 "about ln %d = %.2g).",
                 {a.N, std::log(static_cast<double>(a.N))}));
    } else if (a.Failures < kMinNoiseFailures) {
        warnings.push_back(text(a.Failures == 1
                                    ? "Only %d failure: m by failures is rough (\u00B1 %.2g)."
                                    : "Only %d failures: m by failures is rough (\u00B1 %.2g).",
                                {a.Failures, a.FailuresMSE.value_or(0.0)}));
    }
    if (a.BinomialP && a.BinomialN) {
        warnings.push_back(
            text("Release far from Poisson: m by CV exceeds the direct m, as "
                 "binomial release with p = %.2g of n = %.3g sites gives. The CV "
                 "method (and the method of failures) overestimate m.",
                 {*a.BinomialP, *a.BinomialN}));
    }
    // The limit is a tenth of the driving force: at 80 mV, a mean above 8 mV warns. Amplitudes
    // already corrected are exempt, and a driving force of 0 or less gives no limit to compare
    // with.
    if (a.N > 0 && !a.NonLinearCorrected && s.DrivingForce > 0 && a.Mean > 0.1 * s.DrivingForce) {
        warnings.push_back(
            text("EPPs of %.3g mV against a driving force of %.3g mV sum "
                 "non-linearly: correct them, or m comes out too low.",
                 {a.Mean, s.DrivingForce}));
    }
    // Tested before the small count, so that a missing quantum is not reported as "Only 0
    // miniatures".
    if (a.N > 0 && !a.MiniatureAmplitude) {
        warnings.push_back(
            "No miniature measured: the direct method needs the quantum. "
            "Miniatures riding on an EPP are left out: record longer sweeps, or "
            "sweeps without a stimulus in the same bath.");
    } else if (a.N > 0 && a.Miniatures < kFewMiniatures) {
        warnings.push_back(text(a.Miniatures == 1
                                    ? "Only %d miniature measures the quantum: the direct m is "
                                      "rough."
                                    : "Only %d miniatures measure the quantum: the direct m is "
                                      "rough.",
                                {a.Miniatures}));
    }
    return warnings;
}

// The flag chooses only the wording; the number is `PoissonM` either way. Without it the label is
// empty.
std::string PoissonPredictionLabel(const SessionSummary& summary, char separator) {
    if (!summary.PoissonM)
        return {};
    return FormatNumbers(
        summary.PoissonByFailures ? "Poisson, m = %.3g by failures" : "Poisson, m = %.3g direct",
        {*summary.PoissonM}, separator);
}

// Describes the Hill fit if there is one, explains its absence for a drug axis that has points,
// and is otherwise empty.
std::string PlotFitText(const PlotData& data, ConditionQuantity x, char decimalSeparator) {
    const auto number = [decimalSeparator](const char* format, double value) {
        return FormatNumbers(format, {value}, decimalSeparator);
    };
    if (data.Hill) {
        const HillFit& h = *data.Hill;
        // The standard error is in log10 units, so the limits are the constant divided and
        // multiplied by the same factor, and lie unevenly about it. For 0.5 and an error of 0.05
        // the factor is 1.12, which gives 0.45 and 0.56.
        const double low = h.Ec50 * std::pow(10.0, -h.Log10Ec50SE);
        const double high = h.Ec50 * std::pow(10.0, h.Log10Ec50SE);
        // The range in the unit of the constant: "IC50 0.5 µM (0.45 to 0.56 µM)".
        const ConcentrationUnit unit = ConcentrationUnitOf(h.Ec50);
        const std::string symbol = " " + std::string(unit.Symbol);
        // The sign of the Hill coefficient is told by the label, IC50 for a positive one and EC50
        // otherwise, so the number itself is shown without it.
        return std::string(h.Hill > 0 ? "IC50 " : "EC50 ") +
               ConcentrationNumber(h.Ec50, unit, decimalSeparator) + symbol + " (" +
               ConcentrationNumber(low, unit, decimalSeparator) + " to " +
               ConcentrationNumber(high, unit, decimalSeparator) + symbol + "), Hill " +
               number("%.3g", std::fabs(h.Hill)) + " \u00B1 " + number("%.2g", h.HillSE) +
               ", top " + number("%.3g", h.Top) + " \u00B1 " + number("%.2g", h.TopSE) + "; " +
               FormatNumbers("%d points", {h.Points}, decimalSeparator);
    }
    if (x.isDrug() && !data.Points.empty())
        return "No Hill fit: it needs at least four records at three concentrations above 0.";
    return {};
}

}  // namespace talvane
