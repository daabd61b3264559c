// File > "Lab Report...".
#include <algorithm>

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>

#include "core/app/RecordList.h"
#include "core/report/LabReportContent.h"
#include "core/report/ReportPlan.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/analysis/ModelValuesAction.h"
#include "gui/analysis/PlotPanel.h"
#include "gui/app/MainWindow.h"
#include "gui/controls/FileDialogs.h"
#include "gui/report/LabReport.h"
#include "gui/report/LabReportDialog.h"

namespace talvane {

// Asks DisplayedRecords which records are on display, given the record count and RecordNum, and
// turns them into range text. mnLabReportClick puts that text in the dialog as the starting
// choice, so ParseTypedRecordRanges has to be able to read it back.
QString TForm1::LabReportRecordsShown() const {
    const TFileHeader& header = m_experiment->FileHeader;
    const std::vector<int> shown =
        m_experiment->DisplayedRecords.Shown(header.NumRecords, header.RecordNum);
    return QString::fromStdString(RecordRangesText(shown));
}

// Runs a chain of prompts: the record and author dialog, a check of the typed ranges, the file
// prompt, then WriteLabReport. Every way out calls AfterModalDialog, so a new early return needs
// that call too.
void TForm1::mnLabReportClick() {
    if (m_experiment->FileHeader.NumRecords < 1) {
        m_prompter->Warn("There are no records to report. Record some sweeps first.");
        AfterModalDialog();
        return;
    }
    LabReportDialog ask(this);
    ask.setRecords(LabReportRecordsShown());
    ask.setAuthor(m_reportAuthor);
    const bool accepted = ask.exec() == QDialog::Accepted;
    // What was typed is kept, even when the report is not written this time.
    m_reportAuthor = ask.author();
    if (!accepted) {
        AfterModalDialog();
        return;
    }
    const std::string list = ask.records().toStdString();
    // The result serves only as a check here, so that a bad range is reported before a file name
    // is asked for. WriteLabReport takes the text and parses it again.
    const RecordListResult parsed =
        ParseTypedRecordRanges(list, m_experiment->FileHeader.NumRecords);
    if (!parsed.ok()) {
        m_prompter->Warn("Records \"" + list + "\": " + parsed.Problem);
        AfterModalDialog();
        return;
    }
    const QString path = AskFilePath(this, {.ObjectName = QStringLiteral("LabReportDialog"),
                                            .Title = QStringLiteral("Lab Report"),
                                            .Filters = {QStringLiteral("PDF file (*.pdf)")},
                                            .SuggestedName = QStringLiteral("lab-report.pdf"),
                                            .Folder = FileFolder::Prints});
    // An empty path means no file was chosen. The returned bool can be dropped because
    // WriteLabReport has shown its own warning by the time it returns false.
    if (!path.isEmpty())
        WriteLabReport(path, ask.records(), m_reportAuthor);
    AfterModalDialog();
}

// Returns true once the PDF is written; each false return follows a warning. The author and the
// ranges are checked here, so callers may pass them as typed.
bool TForm1::WriteLabReport(const QString& path, const QString& records,
                            const LabReportAuthor& author) {
    if (const std::string problem = LabReportAuthorProblem(author); !problem.empty()) {
        m_prompter->Warn(problem);
        return false;
    }
    const RecordListResult parsed =
        ParseTypedRecordRanges(records.toStdString(), m_experiment->FileHeader.NumRecords);
    if (!parsed.ok()) {
        m_prompter->Warn("Records \"" + records.toStdString() + "\": " + parsed.Problem);
        return false;
    }
    LabReportSource source = LabReportSourceOf(*m_experiment, ExpandRecordRanges(parsed.Ranges));
    // Ranges that parse can still yield no records, and the report stops before the output path is
    // used.
    if (source.Records.empty()) {
        m_prompter->Warn("The records could not be read for the report.");
        return false;
    }
    const QFileInfo saved(QString::fromStdString(m_experiment->ExperimentFileName));
    source.ExperimentName = saved.fileName().toStdString();
    // No record stores when it was taken: the report says when the file was saved, or that
    // the records are not.
    if (saved.exists() && !m_experiment->FileHeader.Unsaved)
        source.Saved = QLocale().toString(saved.lastModified(), QLocale::ShortFormat).toStdString();
    source.Author = author;

    LabReportOptions options;
    options.Page = LabReportPageLayout(m_printer->pageLayout().pageSize(),
                                       m_printer->pageLayout().orientation());
    options.DecimalSeparator = m_experiment->decimalSeparator();
    options.ModelValues = ShowModelValuesSetting();
    // The Measurements window, when there is one, supplies the session options and plot request,
    // and its model values choice replaces the one from ShowModelValuesSetting. Without it,
    // Session and Plot keep their defaults.
    if (m_measurements != nullptr) {
        options.Session = m_measurements->session().options();
        options.Plot = m_measurements->plotPanel()->request();
        options.ModelValues = m_measurements->showsModelValues();
    }
    options.Now = QDateTime::currentDateTime();
    std::string problem;
    if (!WriteLabReportPdf(path.toStdString(), source, options, problem)) {
        m_prompter->Warn("The lab report could not be written: " + problem);
        return false;
    }
    return true;
}

}  // namespace talvane
