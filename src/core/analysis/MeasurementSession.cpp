/*
 * Takes a set of electrophysiology records from raw values to a table of measurements, quantal
 * statistics per group of conditions, and plot data. Records are first grouped by conditions; then
 * three stages run in a fixed order: measuring fills the rows, event analysis overwrites part of
 * them and sets each group's events and threshold, and summarising reads both. An option change
 * restarts the chain at the earliest stage it affects. Rows and groups are shared state, tied
 * together by indices: a group lists its records, and each of those rows holds its group's index.
 * Plots are built on demand from the finished rows and summaries.
 */
#include "core/analysis/MeasurementSession.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/RobustStatistics.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// mV: the end-plate current reverses at the model's EEPC, 0 V. No end-plate potential can
// pass it, so a record that rises above it holds an action potential.
constexpr double kEndPlateReversal = 0.0;
constexpr int kLinePoints = 200;

// The range a line spans beside points at x (log10 when `log`): the points' range widened
// by half a decade on a log axis, by a tenth of it otherwise; in concentration units.
std::pair<double, double> LineRange(const std::vector<PlotPoint>& points, bool log) {
    // `points` must not be empty, because both iterators are dereferenced below.
    auto [lo, hi] =
        std::minmax_element(points.begin(), points.end(),
                            [](const PlotPoint& a, const PlotPoint& b) { return a.X < b.X; });
    // X is already log10 here, so points from 1e-6 to 1e-5 M (-6 to -5) give a range of 10^-6.5 to
    // 10^-4.5 M.
    if (log)
        return {std::pow(10.0, lo->X - 0.5), std::pow(10.0, hi->X + 0.5)};
    // A single point, or several at one X, has no spread of its own; a tenth of its value stands
    // in, so the line still has a width. One point at 10 gives a span of 1 and a range of 9.9 to
    // 10.1.
    const double span = std::max(hi->X - lo->X, std::fabs(hi->X) * 0.1);
    // The lower end is held at a thousandth of the highest X, since the lines are computed over
    // log10 and need a start above zero. Points from 0 to 10 would start at -1; they start at 0.01
    // instead.
    return {std::max(lo->X - 0.1 * span, hi->X * 1e-3), hi->X + 0.1 * span};
}

// Turns a line's X from log10 back to concentration, in place. The line functions give log10
// values, so this is applied once to each line shown on a linear axis, and not at all on a log
// axis.
void Linearise(std::vector<PlotPoint>& line) {
    for (PlotPoint& p : line)
        p.X = std::pow(10.0, p.X);
}

}  // namespace

// The model is copied, so later changes to the caller's object do not reach this session.
MeasurementSession::MeasurementSession(const TModel& model) : m_model(model) {}

void MeasurementSession::setRecords(std::vector<SessionRecord> records, ValuesReader reader) {
    // A copy of the chosen group's conditions, not its index: the groups are rebuilt below, and
    // the same conditions may then stand at another index.
    std::optional<ConditionGroup> selected;
    if (m_selected < m_groups.size())
        selected = m_groups[m_selected].Group;
    m_records = std::move(records);
    m_reader = std::move(reader);
    m_read = {};
    m_groups.clear();
    for (ConditionGroup& g : GroupByConditions(m_records)) {
        SessionGroup group;
        // The name is made before the group is moved from on the next line.
        group.Name = ConditionGroupName(g, '.');
        group.Group = std::move(g);
        m_groups.push_back(std::move(group));
    }
    // The group chosen before, when it is still there; else the last record's.
    m_selected = 0;
    bool kept = false;
    for (size_t i = 0; selected && i < m_groups.size(); ++i) {
        const ConditionGroup& g = m_groups[i].Group;
        // Conditions alone do not identify a group: record length and sample interval must match
        // too, so the same bath recorded at another interval does not keep the selection.
        if (g.NumSamples == selected->NumSamples && g.SampleInterval == selected->SampleInterval &&
            SameGroupConditions(g.Conditions, selected->Conditions)) {
            m_selected = i;
            kept = true;
        }
    }
    size_t last = 0;
    for (size_t i = 0; !kept && i < m_groups.size(); ++i) {
        // The comparison must accept equality, because `last` starts at 0 and a lone record has
        // index 0. With groups {0, 2} and {1}, the first ends at 2 and is selected.
        if (m_groups[i].Group.Members.back() >= last) {
            last = m_groups[i].Group.Members.back();
            m_selected = i;
        }
    }
    // The order matters: measuring resets the rows and numbers their groups, event analysis writes
    // into those rows, and the summaries read the result.
    measure();
    analyseEvents();
    summarise();
}

void MeasurementSession::setOptions(const SessionOptions& options) {
    const bool remeasure = options.ResponseWindowMs != m_options.ResponseWindowMs;
    // Measuring again clears every row, including what the event analysis wrote there, so a new
    // response window forces the event analysis to be repeated as well.
    const bool refit = remeasure || options.NerveOnly != m_options.NerveOnly ||
                       options.Threshold != m_options.Threshold;
    m_options = options;
    m_options.Bins = std::clamp(m_options.Bins, 1, 100);
    if (remeasure)
        measure();
    if (refit)
        analyseEvents();
    // The summaries are redone on each call, since options such as the bins, the driving force and
    // the correction act only at this stage and need no record to be read again.
    summarise();
}

const SessionSummary& MeasurementSession::summary() const {
    // Shared by all sessions and built once, so that a reference can be returned even when there
    // is no group to refer to.
    static const SessionSummary kNone = [] {
        SessionSummary none;
        none.ExpectedText = "no records analysed";
        return none;
    }();
    return m_selected < m_groups.size() ? m_groups[m_selected].Summary : kNone;
}

void MeasurementSession::selectGroup(size_t group) {
    // An index past the end is ignored and the earlier selection stays.
    if (group < m_groups.size())
        m_selected = group;
}

std::span<const double> MeasurementSession::values(size_t i) {
    const SessionRecord& record = m_records[i];
    if (!record.Values.Millivolts.empty())
        return record.Values.Millivolts;
    // A reading counts only when it delivers exactly the number of samples the record declares; a
    // failed or short one gives an empty span. The buffer is reused, so a span from an earlier
    // read must not be used after this call.
    if (record.Samples <= 0 || !m_reader || !m_reader(i, m_read) ||
        m_read.size() != record.SampleCount()) {
        return {};
    }
    return m_read;
}

void MeasurementSession::measure() {
    m_rows.assign(m_records.size(), MeasurementRow());
    MeasurementOptions window;
    // A window that is zero, negative or not finite is not passed on; MeasurementOptions then
    // keeps its own default.
    if (m_options.ResponseWindowMs > 0 && std::isfinite(m_options.ResponseWindowMs))
        window.ResponseWindowMs = m_options.ResponseWindowMs;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const SessionRecord& record = m_records[i];
        MeasurementRow& row = m_rows[i];
        row.RecordNum = record.Values.RecordNum;
        row.Conditions = record.Conditions;
        row.Read = record.SampleCount() > 0;
        if (row.Read)
            row.Measurement = MeasureRecord(values(i), record.Values.SampleInterval, window);
    }
    // The assignment above has set every row's group back to -1, so the indices are written again
    // after each measurement.
    for (size_t g = 0; g < m_groups.size(); ++g) {
        for (size_t i : m_groups[g].Group.Members)
            m_rows[i].Group = static_cast<int>(g);
    }
}

void MeasurementSession::analyseEvents() {
    for (SessionGroup& group : m_groups)
        analyseEvents(group);
}

void MeasurementSession::analyseEvents(SessionGroup& group) {
    SessionSummary& s = group.Summary;
    // Starts from an empty summary, which also discards the quantal results; summarise() has to
    // follow before the summary is complete.
    s = SessionSummary();
    const ConditionGroup& g = group.Group;
    const float interval = g.SampleInterval;
    // The interval is in seconds, hence the factor of 1000: sample 50 at 0.0001 s lies at 5 ms.
    s.StimulusMs = StimulusSampleIndex(g.NumSamples, interval) * interval * 1000.0;

    // Which records are looked at for an evoked response: nerve-stimulated ones (all, when
    // the user analyses every record); those of unknown conditions at first too.
    auto stimulated = [&](bool unknownAsNerve) {
        // Without recorded conditions the answer depends on the caller's assumption, unless the
        // user analyses every record, in which case it is yes either way.
        if (!g.Conditions)
            return unknownAsNerve || !m_options.NerveOnly;
        return !m_options.NerveOnly || g.Conditions->Stimulus == StimulusMode::Nerve;
    };
    // A muscle stimulus's response is not an end-plate potential.
    const bool muscle = g.Conditions && g.Conditions->Stimulus == StimulusMode::Muscle;
    std::vector<size_t> used;
    if (!(muscle && m_options.NerveOnly))
        used = g.Members;
    auto run = [&](bool unknownAsNerve) {
        // Each record is read when the analysis needs it.
        const auto read = [&](size_t k) {
            EventRecordInput input;
            input.Millivolts = values(used[k]);
            input.StimulusIndex =
                StimulusSampleIndex(static_cast<int>(m_records[used[k]].SampleCount()), interval);
            input.Stimulated = stimulated(unknownAsNerve);
            return input;
        };
        EventAnalysisOptions options;
        options.Threshold = m_options.Threshold;
        options.ActionPotentialLevel = kEndPlateReversal;
        return AnalyseEvents(used.size(), read, interval, options);
    };

    // The first pass treats records of unknown conditions as nerve-stimulated, to see how many
    // respond. For known conditions the argument has no effect and this pass is final.
    s.Events = run(true);
    if (!g.Conditions) {
        s.Unknown = static_cast<int>(used.size());
        for (const RecordEvents& e : s.Events.Records) {
            // A response by the records' own measure, whatever threshold the user set.
            if (e.EvokedAmplitude && *e.EvokedAmplitude >= s.Events.AutomaticThreshold)
                ++s.UnknownResponses;
        }
    }
    s.UnknownTakenAsNerve = s.Unknown > 0 && s.UnknownResponses >= kUnknownResponses;
    // Too few responses: the events are analysed again with these records as unstimulated. With
    // two responses out of ten this second pass runs; with three the first result stands. When
    // every record is analysed, a second pass would have the same input, so it is left out. The
    // response count stays that of the first pass.
    if (s.Unknown > 0 && !s.UnknownTakenAsNerve && m_options.NerveOnly)
        s.Events = run(false);

    const bool looked = stimulated(s.UnknownTakenAsNerve);
    for (size_t k = 0; k < used.size(); ++k) {
        MeasurementRow& row = m_rows[used[k]];
        // Event records follow the order of `used`, not of the session, so k indexes one and
        // used[k] the other.
        const RecordEvents& e = s.Events.Records[k];
        row.NerveStimulated =
            g.Conditions ? g.Conditions->Stimulus == StimulusMode::Nerve : s.UnknownTakenAsNerve;
        row.ActionPotential = e.ActionPotential;
        row.Miniatures = static_cast<int>(e.Miniatures.size());
        row.EvokedAmplitude = e.EvokedAmplitude;
        if (e.Fitted) {
            row.Measurement.RestingPotential = e.RestingPotential;
            row.Measurement.NoiseSD = e.NoiseSD;
        }
        if (looked && e.ActionPotential)
            ++s.ActionPotentials;
        // An analysed row is guaranteed to have an evoked amplitude; summarise() relies on this
        // when it dereferences the value without a check.
        row.Analysed = looked && e.Fitted && e.EvokedAmplitude.has_value();
        row.Failure = row.Analysed && !e.Released;
    }
    s.Threshold = s.Events.Threshold;
}

void MeasurementSession::summarise() {
    for (SessionGroup& group : m_groups)
        summarise(group);
}

void MeasurementSession::summarise(SessionGroup& group) {
    SessionSummary& s = group.Summary;
    QuantalInput input;
    std::vector<double> resting;
    for (size_t i : group.Group.Members) {
        const MeasurementRow& row = m_rows[i];
        if (!row.Analysed)
            continue;
        // Amplitudes and release flags are parallel lists, so both are filled in the same pass for
        // the same row.
        input.Amplitudes.push_back(*row.EvokedAmplitude);
        input.Released.push_back(!row.Failure);
        if (row.Measurement.RestingPotential)
            resting.push_back(*row.Measurement.RestingPotential);
    }
    // Miniatures are pooled from all records the event analysis covered, including those that did
    // not enter the evoked statistics, but only the clean ones count.
    for (const RecordEvents& e : s.Events.Records) {
        for (const FittedEvent& mini : e.Miniatures) {
            if (mini.Clean)
                input.Miniatures.push_back(mini.Amplitude);
        }
    }
    // A value set by the user wins. Otherwise a median resting potential of -80 mV with reversal
    // at 0 mV gives 80 mV; with no resting potential known it is 0.
    s.DrivingForce = m_options.DrivingForce.value_or(
        resting.empty() ? 0.0 : m_options.ReversalPotential - Median(resting));
    QuantalOptions options;
    options.NonLinearCorrection = true;
    options.DrivingForce = s.DrivingForce;
    // The corrected analysis is run whatever the user chose, so that its direct m can be offered
    // beside the uncorrected one.
    const QuantalAnalysis corrected = AnalyseQuantalContent(input, options);
    if (corrected.NonLinearCorrected) {
        s.CorrectedDirectM = corrected.DirectM;
        s.CorrectedDirectMSE = corrected.DirectMSE;
    }
    // The histogram and its prediction show the amplitudes as measured.
    const QuantalAnalysis raw = AnalyseQuantalContent(input);
    s.Quantal = m_options.NonLinearCorrection ? corrected : raw;
    s.AmplitudeHistogram = AmplitudeHistogram(input.Amplitudes, m_options.Bins);
    // The failures estimate is preferred and the direct one is the fallback; both come from the
    // uncorrected analysis, to match the histogram.
    s.PoissonM = raw.FailuresM ? raw.FailuresM : raw.DirectM;
    s.PoissonByFailures = raw.FailuresM.has_value();
    // This stage can run again without the event analysis, on a summary that still holds the last
    // prediction, so the old counts are dropped first.
    s.PoissonCounts.clear();
    if (s.PoissonM && raw.MiniatureAmplitude) {
        const double noiseVariance = raw.NoiseVariance.value_or(0.0);
        const double miniSD = raw.MiniatureSD.value_or(0.0);
        // The spread of the miniatures includes recording noise, so the noise variance is
        // subtracted to leave that of the quantum, and noise is passed separately. A miniature SD
        // of 0.5 mV with a noise variance of 0.09 gives 0.4 and 0.3 mV. The difference is held at
        // zero when noise exceeds the spread.
        s.PoissonCounts = PoissonPrediction(
            s.AmplitudeHistogram, raw.N, *s.PoissonM, *raw.MiniatureAmplitude,
            std::sqrt(std::max(0.0, miniSD * miniSD - noiseVariance)), std::sqrt(noiseVariance));
    }
    expectRelease(group);
}

void MeasurementSession::expectRelease(SessionGroup& group) {
    SessionSummary& s = group.Summary;
    s.Expected.reset();
    const std::optional<RecordConditions>& c = group.Group.Conditions;
    // The order of these tests decides which reason is shown. Labels are tested before anything is
    // computed, so a coded exercise does not give away its expected release.
    if (s.Quantal.N == 0) {
        s.ExpectedText = "no records analysed";
    } else if (!c) {
        s.ExpectedText = std::string(kConditionsNotRecorded);
    } else if (!c->Labels.empty()) {
        s.ExpectedText = "hidden by the exercise";
    } else if (c->Stimulus != StimulusMode::Nerve) {
        s.ExpectedText = "no nerve stimulus";
    } else {
        s.Expected = ExpectedQuantalContent(*c, m_model);
        // Here the expectation is present but may be undefined, so having a value is not enough:
        // its Defined flag must be checked before the figures are used.
        if (!s.Expected->Defined) {
            s.ExpectedText = "not defined for these conditions";
        } else if (s.Expected->ConductionBlocked) {
            s.ExpectedText = "0 (nerve conduction blocked)";
        } else {
            s.ExpectedText = FormatNumbers("%.3g (p = %.3g, n = %.3g)",
                                           {s.Expected->M, s.Expected->P, s.Expected->NSites}, '.');
        }
    }
}

PlotData MeasurementSession::plot(const PlotRequest& request) const {
    PlotData plot;
    const bool log = request.LogX && OffersLogScale(request.X);
    plot.LogX = log;
    plot.WholeX = request.X.isRecordNumber();
    plot.XMolar = request.X.isDrug();
    plot.XTitle = ConditionLabel(request.X);
    plot.YTitle = QuantityLabel(request.Y);
    const bool corrected =
        request.Y == MeasuredQuantity::EvokedAmplitude && m_options.NonLinearCorrection;
    // Works on a copy, because the correction below replaces amplitudes and the table must keep
    // them as measured.
    std::vector<MeasurementRow> rows = m_rows;
    if (corrected) {
        plot.YTitle = QualifiedQuantityLabel(request.Y, ", corrected for non-linear summation");
        for (MeasurementRow& row : rows) {
            // Each record by the driving force of its group.
            if (row.EvokedAmplitude && row.Group >= 0) {
                row.EvokedAmplitude = NonLinearCorrected(*row.EvokedAmplitude,
                                                         m_groups[row.Group].Summary.DrivingForce);
            }
        }
    }
    plot.Points = ExtractPlot(rows, request.Y, request.X, log);
    if (plot.Points.empty())
        return plot;

    if (request.Y == MeasuredQuantity::RestingPotential && request.X == ConditionQuantity::KOut) {
        const auto [from, to] = LineRange(plot.Points, log);
        // Na+ of the plotted records when they share it, else the preparation's.
        double naOut = m_model.NaOut;
        std::optional<float> shared;
        bool same = true;
        for (const MeasurementRow& row : m_rows) {
            if (!row.Conditions)
                continue;
            // Once two values differ, `same` stays false: 145, 72 and 72 mM counts as not shared,
            // although the last two agree.
            if (shared && *shared != row.Conditions->NaOut)
                same = false;
            shared = row.Conditions->NaOut;
        }
        if (shared && same)
            naOut = *shared;
        PlotLine nernst{"K+ equilibrium potential (Nernst)",
                        NernstLine(m_model.RTF, m_model.KIn, from, to, kLinePoints)};
        PlotLine ghk{FormatNumbers("Goldman-Hodgkin-Katz, PNa/PK = %.3g", {request.PNaOverPK}, '.'),
                     GhkLine(m_model.RTF, m_model.KIn, naOut, m_model.NaIn, request.PNaOverPK, from,
                             to, kLinePoints)};
        for (PlotLine* line : {&nernst, &ghk}) {
            if (line->Points.empty())
                continue;
            if (!log)
                Linearise(line->Points);
            plot.Lines.push_back(std::move(*line));
        }
    }

    if (request.X.isDrug()) {
        // Every record with the measurement enters the fit, controls at 0 M included.
        std::vector<DosePoint> doses;
        // Extracted again without the log scale, because a control at 0 M has no logarithm and
        // would be missing from the fit.
        for (const PlotPoint& p : ExtractPlot(rows, request.Y, request.X, false))
            doses.push_back({p.X, p.Y});
        plot.Hill = FitHill(doses);
        if (plot.Hill) {
            // The curve's range comes from the positive doses alone, in log10, whichever axis is
            // shown; with controls only, the fit is kept but no line is drawn.
            std::vector<PlotPoint> positive;
            for (const PlotPoint& p : ExtractPlot(rows, request.Y, request.X, true))
                positive.push_back(p);
            if (!positive.empty()) {
                const auto [from, to] = LineRange(positive, true);
                PlotLine hill{"Hill fit: IC50 " + MolarConcentrationText(plot.Hill->Ec50, '.') +
                                  FormatNumbers(", n = %.2g", {std::fabs(plot.Hill->Hill)}, '.'),
                              HillLine(*plot.Hill, from, to, kLinePoints)};
                if (!log)
                    Linearise(hill.Points);
                plot.Lines.push_back(std::move(hill));
            }
        }
    }
    return plot;
}

PlotXAxis XAxisOf(const PlotData& data, double lo, double hi) {
    PlotXAxis axis{data.XTitle, 1.0};
    if (!data.XMolar)
        return axis;
    // `lo` and `hi` may come in either order. On a log axis from -7 to -5 the largest value is
    // 1e-5 M, and that value picks the unit for the whole axis.
    const double largest =
        data.LogX ? std::pow(10.0, std::max(lo, hi)) : std::max(std::fabs(lo), std::fabs(hi));
    const ConcentrationUnit unit = ConcentrationUnitOf(largest);
    axis.Scale = unit.PerMolar;
    // Only a bracket that closes the title is replaced, and the search runs from the end, so an
    // earlier bracket in the name survives: "Tubocurarine (M)" is cut to "Tubocurarine" before the
    // new unit is added.
    const size_t open = axis.Title.rfind(" (");
    if (open != std::string::npos && axis.Title.ends_with(')'))
        axis.Title.resize(open);
    axis.Title += " (" + std::string(unit.Symbol) + ")";
    return axis;
}

}  // namespace talvane
