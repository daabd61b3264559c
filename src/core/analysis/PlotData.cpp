/*
 * Turns measurement rows, Nernst and Goldman-Hodgkin-Katz theory and fitted Hill curves into plot
 * points, and supplies the captions and axis choices that go with them. ExtractPlot takes Y from
 * MeasuredValue and X from ConditionValue for a row and drops the row when either is unusable. The
 * three line functions take their X values from LogSpaced, already as log10, and raise 10 to them
 * again before evaluating the curve, so a line overlays points extracted with log10X set.
 * Functions here keep no state between calls.
 */
#include "core/analysis/PlotData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/Drugs.h"
#include "core/model/Ions.h"

namespace talvane {

namespace {

// `points` values of log10 from `from` to `to` (both above 0), evenly spaced.
std::vector<double> LogSpaced(double from, double to, int points) {
    std::vector<double> xs;
    // The negated comparisons are also true for NaN, so a bad range gives no X values and the
    // caller's loop simply yields an empty line.
    if (!(from > 0) || !(to > 0) || !std::isfinite(from) || !std::isfinite(to))
        return xs;
    // At least two points keep the divisor points - 1 above 0.
    points = std::max(points, 2);
    const double lo = std::log10(from);
    const double hi = std::log10(to);
    // From 1 to 100 with 5 points this gives 0, 0.5, 1, 1.5 and 2. The last point takes hi itself,
    // so rounding cannot move the end of the line.
    for (int i = 0; i < points; ++i)
        xs.push_back(i == points - 1 ? hi : lo + (hi - lo) * i / (points - 1));
    return xs;
}

}  // namespace

std::vector<MeasuredQuantity> MeasuredQuantities() {
    std::vector<MeasuredQuantity> quantities;
    for (const MeasurementColumn& column : MeasurementColumns()) {
        // Columns without a plotted quantity are skipped; the rest keep the table's order.
        if (column.Plotted)
            quantities.push_back(*column.Plotted);
    }
    return quantities;
}

std::string_view QuantityLabel(MeasuredQuantity quantity) {
    return ColumnOf(quantity).Title;
}

std::string QualifiedQuantityLabel(MeasuredQuantity quantity, std::string_view qualifier) {
    const std::string_view title = QuantityLabel(quantity);
    // The last " (" starts the unit, so an earlier bracket in a title stays part of its name.
    const size_t unit = title.rfind(" (");
    // A title without a unit takes the qualifier at its end.
    if (unit == std::string_view::npos)
        return std::string(title) + std::string(qualifier);
    return std::string(title.substr(0, unit)) + std::string(qualifier) +
           std::string(title.substr(unit));
}

std::vector<ConditionQuantity> RecordConditionQuantities() {
    std::vector<ConditionQuantity> conditions = {ConditionQuantity::NaOut, ConditionQuantity::KOut,
                                                 ConditionQuantity::ClOut, ConditionQuantity::CaOut,
                                                 ConditionQuantity::MgOut};
    // The loop index is the drug's index in Drugs(), which ConditionValue later uses to read
    // DrugConc.
    for (size_t d = 0; d < kDrugCount; ++d)
        conditions.push_back(ConditionQuantity::Drug(d));
    conditions.push_back(ConditionQuantity::StimAmplitude);
    conditions.push_back(ConditionQuantity::StimDuration);
    return conditions;
}

std::vector<ConditionQuantity> PlotConditions() {
    std::vector<ConditionQuantity> conditions = RecordConditionQuantities();
    conditions.push_back(ConditionQuantity::RecordNumber);
    return conditions;
}

std::string ConditionLabel(ConditionQuantity condition) {
    using Kind = ConditionQuantity::Kind;
    // Without a default case, a compiler that checks enum switches can point out a Kind added
    // later but not handled here.
    switch (condition.kind()) {
        case Kind::NaOut:
            return "Na+ out (mM)";
        case Kind::KOut:
            return "K+ out (mM)";
        case Kind::ClOut:
            return "Cl- out (mM)";
        case Kind::CaOut:
            return "Ca2+ out (mM)";
        case Kind::MgOut:
            return "Mg2+ out (mM)";
        case Kind::Drug:
            // The " (unit)" ending has to keep this form: WithoutUnit in PlotNames.cpp looks for
            // it to make the drug's plot name.
            return std::string(Drugs()[condition.drug()].DialogLabel) + " (" +
                   std::string(kDrugUnit) + ")";
        case Kind::StimAmplitude:
            return "Stimulus amplitude (nA)";
        case Kind::StimDuration:
            return "Stimulus duration (ms)";
        case Kind::RecordNumber:
            break;
    }
    return "Record number";
}

bool PlotsOnLogScale(ConditionQuantity condition) {
    using Kind = ConditionQuantity::Kind;
    // This is only the starting choice. Ca2+ and Mg2+ start linear here, yet OffersLogScale still
    // lets the user switch them.
    switch (condition.kind()) {
        case Kind::NaOut:
        case Kind::KOut:
        case Kind::ClOut:
        case Kind::Drug:
            return true;
        case Kind::CaOut:
        case Kind::MgOut:
        case Kind::StimAmplitude:
        case Kind::StimDuration:
        case Kind::RecordNumber:
            break;
    }
    return false;
}

bool OffersLogScale(ConditionQuantity condition) {
    return !condition.isStimulus() && !condition.isRecordNumber();
}

std::optional<double> MeasuredValue(const MeasurementRow& row, MeasuredQuantity quantity) {
    // An empty result means the row lacks this measurement, and ExtractPlot then leaves the row
    // out.
    return ColumnOf(quantity).Value(row);
}

float ConditionValue(const RecordConditions& c, ConditionQuantity quantity) {
    using Kind = ConditionQuantity::Kind;
    switch (quantity.kind()) {
        case Kind::NaOut:
            return c.NaOut;
        case Kind::KOut:
            return c.KOut;
        case Kind::ClOut:
            return c.ClOut;
        case Kind::CaOut:
            return c.CaOut;
        case Kind::MgOut:
            return c.MgOut;
        case Kind::Drug:
            return c.DrugConc[quantity.drug()];
        case Kind::StimAmplitude:
            return c.StimAmplitude;
        case Kind::StimDuration:
            return c.StimDuration;
        case Kind::RecordNumber:
            break;
    }
    // NaN fails ExtractPlot's finite test, so a value from here could never become a point.
    return std::numeric_limits<float>::quiet_NaN();
}

std::vector<PlotPoint> ExtractPlot(std::span<const MeasurementRow> rows, MeasuredQuantity y,
                                   ConditionQuantity x, bool log10X) {
    std::vector<PlotPoint> points;
    for (const MeasurementRow& row : rows) {
        // A plot against the record number needs no conditions. For any other X this test must
        // come before row.Conditions is dereferenced below.
        if (!row.Read || (!row.Conditions && !x.isRecordNumber()))
            continue;
        const std::optional<double> value = MeasuredValue(row, y);
        if (!value)
            continue;
        double condition = x.isRecordNumber() ? static_cast<double>(row.RecordNum)
                                              : ConditionValue(*row.Conditions, x);
        if (!std::isfinite(condition))
            continue;
        if (log10X) {
            // A logarithm needs a value above 0, so control records at zero drug have no place on
            // a log axis: 0, 1e-6 and 1e-5 M leave two points, at -6 and -5.
            if (!(condition > 0.0))
                continue;
            condition = std::log10(condition);
        }
        // The record number travels with the point, so it can be traced back to its row.
        points.push_back({condition, *value, row.RecordNum});
    }
    return points;
}

std::vector<PlotPoint> NernstLine(double rtf, double kIn, double kOutFrom, double kOutTo,
                                  int points) {
    std::vector<PlotPoint> line;
    // Only RTF and the inside concentration are checked here; LogSpaced rejects a bad outside
    // range.
    if (!std::isfinite(rtf) || !(kIn > 0.0) || !std::isfinite(kIn))
        return line;
    for (double x : LogSpaced(kOutFrom, kOutTo, points)) {
        double volts = 0.0;
        // One failed point discards the whole line, so a partly drawn curve is never returned.
        if (!NernstPotential(rtf, std::pow(10.0, x), kIn, 1, volts) || !std::isfinite(volts))
            return {};
        // Volts become mV to match the measured potentials: RTF 0.025 V with 10 mM outside and 100
        // mM inside gives about -57.6 mV. Record number 0 stands for no record.
        line.push_back({x, 1000.0 * volts, 0});
    }
    return line;
}

std::vector<PlotPoint> GhkLine(double rtf, double kIn, double naOut, double naIn, double pNaOverPK,
                               double kOutFrom, double kOutTo, int points) {
    std::vector<PlotPoint> line;
    for (double x : LogSpaced(kOutFrom, kOutTo, points)) {
        const std::optional<double> mv =
            GhkPotential(rtf, std::pow(10.0, x), kIn, naOut, naIn, pNaOverPK);
        // As in NernstLine, a single undefined potential empties the line.
        if (!mv)
            return {};
        // The potential is already in mV here, so it is not multiplied by 1000 as in NernstLine.
        line.push_back({x, *mv, 0});
    }
    return line;
}

std::vector<PlotPoint> HillLine(const HillFit& fit, double cFrom, double cTo, int points) {
    std::vector<PlotPoint> line;
    // HillValue takes the concentration itself, not its logarithm, hence the power of 10.
    for (double x : LogSpaced(cFrom, cTo, points))
        line.push_back({x, HillValue(fit, std::pow(10.0, x)), 0});
    return line;
}

}  // namespace talvane
