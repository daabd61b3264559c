// The page's lab report: the window's report (its parts, words and numbers) as HTML that the
// browser prints.
#include <algorithm>
#include <string>
#include <vector>

#include "core/analysis/ChartSvg.h"
#include "core/analysis/MeasurementTableText.h"
#include "core/analysis/PlotNames.h"
#include "core/analysis/QuantalSummaryText.h"
#include "core/app/Annotations.h"
#include "core/app/RecordList.h"
#include "core/report/DisplayPictureSvg.h"
#include "core/report/LabReportContent.h"
#include "core/report/LabReportHtml.h"
#include "core/report/ReportPlan.h"
#include "core/report/ReportTraces.h"
#include "web/WebSession.h"

namespace talvane::web {

using emscripten::val;

// Fills a new JavaScript array in the order of AnswerBoxLabels(). labReport reads the answers back
// by index, in the order the page sends them.
val WebSession::answerBoxLabels() {
    val labels = val::array();
    for (const std::string& label : AnswerBoxLabels())
        labels.call<void>("push", label);
    return labels;
}

std::string WebSession::reportRecordsShown() const {
    const TFileHeader& header = m_experiment.FileHeader;
    return RecordRangesText(
        m_experiment.DisplayedRecords.Shown(header.NumRecords, header.RecordNum));
}

// A record that cannot be read gives an empty note instead of an error, so labReport can still add
// one note for each record and keep Notes in step with Records.
std::string WebSession::recordNote(int recordNum) const {
    const std::optional<Record> record = m_experiment.ReadRecord(recordNum);
    return record ? ShownNote(record->Header.Ident) : std::string();
}

// Picks the record that stands out in the traces: the one the window shows if it is in the list,
// otherwise the first of the list. With record 7 shown, {5, 7} gives 7 and {2, 5} gives 2. An
// empty list gives the shown record, which also keeps front() from being called on it.
int WebSession::reportCurrentRecord(const std::vector<int>& records) const {
    const int shown = m_experiment.FileHeader.RecordNum;
    if (std::find(records.begin(), records.end(), shown) != records.end() || records.empty())
        return shown;
    return records.front();
}

std::string WebSession::reportTracesLegend(const std::vector<int>& records) const {
    const int current = reportCurrentRecord(records);
    // The position in the list, not the record number, because TracedRecords deals in indexes into
    // records. For {4, 6, 9} with 6 current this is 1; for an empty list it is 0.
    const size_t at =
        static_cast<size_t>(std::find(records.begin(), records.end(), current) - records.begin());
    // The count comes from the same TracedRecords call that reportTraces loops over. Change the
    // two together, or the legend will describe another choice of traces than the picture's.
    return TracesLegendText(current, records.size(),
                            TracedRecords(records.size(), std::min(at, records.size())).size(),
                            TracedRecordStep(records.size()));
}

std::string WebSession::reportTraces(const std::vector<int>& records) const {
    // The picture's size in CSS pixels: a printed page's width at 96 per inch, a third as tall.
    constexpr int kWidth = 720, kHeight = 300;
    const int current = reportCurrentRecord(records);
    const size_t at =
        static_cast<size_t>(std::find(records.begin(), records.end(), current) - records.begin());
    PictureRecords picture;
    std::vector<Record> drawn;
    for (size_t i : TracedRecords(records.size(), std::min(at, records.size()))) {
        // A record that cannot be read is left out of both the picture's lists and the drawn
        // records, and the others are still drawn.
        std::optional<Record> record = m_experiment.ReadRecord(records[i]);
        if (!record)
            continue;
        if (records[i] == current)
            picture.Current = current;
        else
            picture.Others.push_back(records[i]);
        drawn.push_back(std::move(*record));
    }
    // With no record read there is nothing to fit the views to, so the result is an empty string.
    if (drawn.empty())
        return {};
    ChannelViews views = m_view.Channel;
    // The views are fitted to the records just read, so this has to come after the loop and before
    // the picture is drawn with them.
    FitReportViews(views, m_experiment.FileHeader, m_experiment.Channel, drawn);
    return DisplayPictureSvg(m_experiment, views, kWidth, kHeight, picture,
                             ReportPartTitle(ReportPart::Traces));
}

// Checks the request first, in the order records, author, record list; the first problem is shown
// through Warn and the result is null. Otherwise the page gets an object with the report's html
// and title.
val WebSession::labReport(val request) {
    if (m_experiment.FileHeader.NumRecords < 1) {
        Warn("There are no records to report. Record some sweeps first.");
        return val::null();
    }
    LabReportAuthor author;
    author.Student = request["student"].as<std::string>();
    author.Group = request["group"].as<std::string>();
    const val answers = request["answers"];
    for (unsigned i = 0; i < answers["length"].as<unsigned>(); ++i)
        author.Answers.push_back(answers[i].as<std::string>());
    if (const std::string problem = LabReportAuthorProblem(author); !problem.empty()) {
        Warn(problem);
        return val::null();
    }
    const std::string list = request["records"].as<std::string>();
    // The typed list is checked against the number of records, which is at least 1 by now.
    const RecordListResult parsed =
        ParseTypedRecordRanges(list, m_experiment.FileHeader.NumRecords);
    if (!parsed.ok()) {
        Warn("Records \"" + list + "\": " + parsed.Problem);
        return val::null();
    }
    // This one expanded list feeds the measurements, the notes, the legend and the traces, so they
    // cover the same records in the same order.
    const std::vector<int> records = ExpandRecordRanges(parsed.Ranges);
    const MeasurementSession session = measured(records);

    LabReportSubject subject;
    subject.ExperimentName = m_experiment.ExperimentFileName;
    subject.Comment = m_experiment.FileHeader.IdentLine;
    // An experiment with unsaved changes keeps Saved empty, whatever text the page sent.
    if (!m_experiment.FileHeader.Unsaved)
        subject.Saved = request["saved"].as<std::string>();
    subject.Records = records;
    for (int n : records)
        subject.Notes.push_back(recordNote(n));
    subject.Author = author;
    const LabReportContent content =
        DescribeLabReport(subject, m_experiment.Conditions, session, false, '.');

    LabReportFigures figures;
    figures.TracesLegend = reportTracesLegend(records);
    figures.Traces = reportTraces(records);
    for (const QuantalGroupContent& group : content.Quantal) {
        // group.Group is an index into session.groups(). The histograms are pushed in the order of
        // content.Quantal, one for each entry.
        const SessionSummary& summary = session.groups()[group.Group].Summary;
        figures.Histograms.push_back(HistogramSvg(ReportPartTitle(ReportPart::Histogram),
                                                  ColumnOf(MeasuredQuantity::EvokedAmplitude).Title,
                                                  summary.AmplitudeHistogram, summary.PoissonCounts,
                                                  PoissonPredictionLabel(summary, '.')));
    }
    // The plot's three fields stay empty when no plot is chosen or when the chosen one has no
    // points.
    if (const std::optional<PlotRequest> plot =
            chosenPlot(session, request["plot"].as<std::string>())) {
        const PlotData data = session.plot(*plot);
        if (!data.Points.empty()) {
            figures.PlotTitle = data.YTitle + " against " + data.XTitle;
            figures.Plot = PlotSvg(data);
            figures.PlotFit = PlotFitText(data, plot->X, '.');
        }
    }
    val result = val::object();
    result.set("html", LabReportHtml(content, figures, request["printed"].as<std::string>()));
    result.set("title", "Lab report: " + content.Title);
    return result;
}

}  // namespace talvane::web
