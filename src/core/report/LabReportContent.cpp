#include "core/report/LabReportContent.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/PlotData.h"
#include "core/app/ConditionsText.h"
#include "core/numbers/NumberFormat.h"
#include "core/print/PageLayout.h"

namespace talvane {

namespace {

// Runs of consecutive numbers: {1,2,3,8} -> {1,3}, {8,8}.
std::vector<std::pair<int, int>> Runs(const std::vector<int>& records) {
    std::vector<std::pair<int, int>> runs;
    for (int n : records) {
        if (!runs.empty() && runs.back().second + 1 == n)
            runs.back().second = n;
        else
            runs.emplace_back(n, n);
    }
    return runs;
}

std::string RunText(std::pair<int, int> run) {
    return run.first == run.second ? FormatInteger(run.first)
                                   : FormatInteger(run.first) + "-" + FormatInteger(run.second);
}

std::string RecordsLabel(const std::vector<int>& records) {
    return (records.size() == 1 ? "Record " : "Records ") + RecordRangesText(records);
}

}  // namespace

std::optional<PlotRequest> ChooseReportPlot(std::span<const MeasurementRow> rows) {
    std::optional<ConditionQuantity> varies;
    size_t most = 1;
    for (ConditionQuantity condition : PlotConditions()) {
        std::vector<float> values;
        for (const MeasurementRow& row : rows) {
            if (row.Read && row.Conditions)
                values.push_back(ConditionValue(*row.Conditions, condition));
        }
        std::erase_if(values, [](float v) { return std::isnan(v); });
        std::sort(values.begin(), values.end());
        const size_t distinct =
            static_cast<size_t>(std::unique(values.begin(), values.end()) - values.begin());
        if (distinct > most) {
            most = distinct;
            varies = condition;
        }
    }
    if (!varies)
        return std::nullopt;
    const bool nerve = std::any_of(rows.begin(), rows.end(), [](const MeasurementRow& row) {
        return row.NerveStimulated && row.EvokedAmplitude.has_value();
    });
    PlotRequest plot;
    plot.X = *varies;
    plot.LogX = PlotsOnLogScale(*varies);
    switch (varies->kind()) {
        case ConditionQuantity::Kind::KOut:
        case ConditionQuantity::Kind::ClOut:
            plot.Y = MeasuredQuantity::RestingPotential;
            break;
        case ConditionQuantity::Kind::NaOut:
            plot.Y = MeasuredQuantity::Peak;
            break;
        case ConditionQuantity::Kind::CaOut:
        case ConditionQuantity::Kind::MgOut:
        case ConditionQuantity::Kind::Drug:
            plot.Y = nerve ? MeasuredQuantity::EvokedAmplitude : MeasuredQuantity::Amplitude;
            break;
        case ConditionQuantity::Kind::StimAmplitude:
        case ConditionQuantity::Kind::StimDuration:
            plot.Y = MeasuredQuantity::Amplitude;
            break;
    }
    return plot;
}

std::string RecordRangesText(const std::vector<int>& records) {
    std::string text;
    for (const auto& run : Runs(records))
        text += (text.empty() ? "" : ", ") + RunText(run);
    return text;
}

std::vector<ConditionsLine> GroupConditions(const std::vector<int>& records,
                                            const RecordConditionsList& conditions,
                                            char separator) {
    std::vector<ConditionsLine> lines;
    std::vector<int> group;
    std::string groupText;
    auto flush = [&] {
        if (!group.empty())
            lines.push_back({RecordsLabel(group), groupText});
        group.clear();
    };
    for (int n : records) {
        std::string text = ConditionsText(conditions.Get(n), separator);
        if (group.empty() || text != groupText)
            flush();
        groupText = std::move(text);
        group.push_back(n);
    }
    flush();
    return lines;
}

const std::vector<TableColumn>& ReportTableColumns() {
    static const std::vector<TableColumn> kColumns = {
        TableColumn::Record,    TableColumn::Resting,    TableColumn::Peak,
        TableColumn::Amplitude, TableColumn::TimeToPeak, TableColumn::HalfDecay,
        TableColumn::Epp,       TableColumn::Miniatures, TableColumn::ActionPotential,
        TableColumn::Failure,
    };
    return kColumns;
}

LabReportContent DescribeLabReport(const LabReportSubject& subject,
                                   const RecordConditionsList& conditions,
                                   const MeasurementSession& session, bool withModelValues,
                                   char separator) {
    LabReportContent content;
    content.Title = PageHeadingName(subject.ExperimentName);
    content.Comment = subject.Comment;
    content.Date = subject.Date;
    content.RecordsText =
        RecordsLabel(subject.Records) +
        FormatNumbers(subject.Records.size() == 1 ? " (%d record)" : " (%d records)",
                      {static_cast<int>(subject.Records.size())}, separator);
    content.Conditions = GroupConditions(subject.Records, conditions, separator);
    for (const MeasurementRow& row : session.rows()) {
        std::vector<std::string> cells;
        for (TableColumn column : ReportTableColumns())
            cells.push_back(TableCellText(row, column, separator));
        content.Table.push_back(std::move(cells));
        content.NerveRecords = content.NerveRecords || row.NerveStimulated;
    }
    const std::vector<MeasurementRow>& rows = session.rows();
    for (size_t g = 0; g < session.groups().size(); ++g) {
        const SessionGroup& group = session.groups()[g];
        const SessionSummary& summary = group.Summary;
        const bool nerve =
            summary.Quantal.N > 0 ||
            std::any_of(group.Group.Members.begin(), group.Group.Members.end(),
                        [&rows](size_t i) { return i < rows.size() && rows[i].NerveStimulated; });
        if (!nerve)
            continue;
        QuantalGroupContent quantal;
        quantal.Group = g;
        quantal.Name = group.Name;
        quantal.Lines = {
            {"Failure threshold", FormatNumbers("%.3g mV", {summary.Threshold}, separator)}};
        for (SummaryLine& line : QuantalSummaryLines(summary, separator))
            quantal.Lines.push_back(std::move(line));
        if (withModelValues)
            quantal.Lines.push_back({"Expected m (model)", summary.ExpectedText});
        quantal.Notes = QuantalSummaryNotes(summary, separator);
        content.Quantal.push_back(std::move(quantal));
    }
    content.NerveRecords = content.NerveRecords || !content.Quantal.empty();
    return content;
}

}  // namespace talvane
