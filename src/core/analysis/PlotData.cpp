#include "core/analysis/PlotData.h"

#include <algorithm>
#include <cmath>

#include "core/model/Ions.h"

namespace talvane {

namespace {

// `points` values of log10 from `from` to `to` (both above 0), evenly spaced.
std::vector<double> LogSpaced(double from, double to, int points) {
    std::vector<double> xs;
    if (!(from > 0) || !(to > 0) || !std::isfinite(from) || !std::isfinite(to))
        return xs;
    points = std::max(points, 2);
    const double lo = std::log10(from);
    const double hi = std::log10(to);
    for (int i = 0; i < points; ++i)
        xs.push_back(i == points - 1 ? hi : lo + (hi - lo) * i / (points - 1));
    return xs;
}

}  // namespace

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
            return "Half decay time (ms)";
        case MeasuredQuantity::EvokedAmplitude:
            break;
    }
    return "EPP amplitude (mV)";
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

bool IsDrug(ConditionQuantity condition) {
    return condition >= ConditionQuantity::Tubocurarine &&
           condition <= ConditionQuantity::Suxamethonium;
}

std::optional<double> MeasuredValue(const MeasurementRow& row, MeasuredQuantity quantity) {
    const RecordMeasurement& m = row.Measurement;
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
            return m.HalfDecayTime;
        case MeasuredQuantity::EvokedAmplitude:
            break;
    }
    return row.EvokedAmplitude;
}

float ConditionValue(const RecordConditions& c, ConditionQuantity quantity) {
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

std::vector<PlotPoint> ExtractPlot(std::span<const MeasurementRow> rows, MeasuredQuantity y,
                                   ConditionQuantity x, bool log10X) {
    std::vector<PlotPoint> points;
    for (const MeasurementRow& row : rows) {
        if (!row.Read || !row.Conditions)
            continue;
        const std::optional<double> value = MeasuredValue(row, y);
        if (!value)
            continue;
        double condition = ConditionValue(*row.Conditions, x);
        if (!std::isfinite(condition))
            continue;
        if (log10X) {
            if (!(condition > 0.0))
                continue;
            condition = std::log10(condition);
        }
        points.push_back({condition, *value, row.RecordNum});
    }
    return points;
}

std::vector<PlotPoint> NernstLine(double rtf, double kIn, double kOutFrom, double kOutTo,
                                  int points) {
    std::vector<PlotPoint> line;
    if (!std::isfinite(rtf) || !(kIn > 0.0) || !std::isfinite(kIn))
        return line;
    for (double x : LogSpaced(kOutFrom, kOutTo, points)) {
        double volts = 0.0;
        if (!NernstPotential(rtf, std::pow(10.0, x), kIn, 1, volts) || !std::isfinite(volts))
            return {};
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
        if (!mv)
            return {};
        line.push_back({x, *mv, 0});
    }
    return line;
}

std::vector<PlotPoint> HillLine(const HillFit& fit, double cFrom, double cTo, int points) {
    std::vector<PlotPoint> line;
    for (double x : LogSpaced(cFrom, cTo, points))
        line.push_back({x, HillValue(fit, std::pow(10.0, x)), 0});
    return line;
}

}  // namespace talvane
