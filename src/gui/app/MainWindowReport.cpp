// File > "Lab Report...".
#include <algorithm>

#include <QDateTime>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QPrinter>

#include "core/app/RecordList.h"
#include "core/report/LabReportContent.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/analysis/ModelValuesAction.h"
#include "gui/analysis/PlotPanel.h"
#include "gui/app/MainWindow.h"
#include "gui/controls/FileDialogs.h"
#include "gui/report/LabReport.h"

namespace talvane {

QString TForm1::LabReportRecordsShown() const {
    const TFileHeader& header = m_experiment->FileHeader;
    if (header.NumRecords < 1)
        return {};
    std::vector<int> shown;
    for (int32_t n : m_experiment->DisplayedRecords.Records) {
        if (n >= 1 && n <= header.NumRecords)
            shown.push_back(n);
    }
    if (shown.empty() && header.RecordNum >= 1 && header.RecordNum <= header.NumRecords)
        shown.push_back(header.RecordNum);
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    return QString::fromStdString(RecordRangesText(shown));
}

void TForm1::mnLabReportClick() {
    if (m_experiment->FileHeader.NumRecords < 1) {
        m_prompter->Warn("There are no records to report. Record some sweeps first.");
        AfterModalDialog();
        return;
    }
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("LabReportRecordsDialog"));
    ask.setWindowTitle(QStringLiteral("Lab Report"));
    ask.setLabelText(QStringLiteral("Records to report (for example 1-5,8):"));
    ask.setTextValue(LabReportRecordsShown());
    if (ask.exec() != QDialog::Accepted) {
        AfterModalDialog();
        return;
    }
    const std::string list = ask.textValue().toStdString();
    const RecordListResult parsed =
        ParseRecordRanges(ask.textValue().remove(QLatin1Char(' ')).toStdString(),
                          m_experiment->FileHeader.NumRecords);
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
    if (!path.isEmpty())
        WriteLabReport(path, ask.textValue());
    AfterModalDialog();
}

bool TForm1::WriteLabReport(const QString& path, const QString& records) {
    const RecordListResult parsed =
        ParseRecordRanges(QString(records).remove(QLatin1Char(' ')).toStdString(),
                          m_experiment->FileHeader.NumRecords);
    if (!parsed.ok()) {
        m_prompter->Warn("Records \"" + records.toStdString() + "\": " + parsed.Problem);
        return false;
    }
    LabReportSource source = LabReportSourceOf(*m_experiment, ExpandRecordRanges(parsed.Ranges));
    if (source.Records.empty()) {
        m_prompter->Warn("The records could not be read for the report.");
        return false;
    }
    const QFileInfo saved(QString::fromStdString(m_experiment->ExperimentFileName));
    source.ExperimentName = saved.fileName().toStdString();
    const QDateTime recorded = saved.exists() && !m_experiment->FileHeader.Unsaved
                                   ? saved.lastModified()
                                   : QDateTime::currentDateTime();
    source.Date = QLocale().toString(recorded, QLocale::ShortFormat).toStdString();

    LabReportOptions options;
    options.Page = LabReportPageLayout(m_printer->pageLayout().pageSize(),
                                       m_printer->pageLayout().orientation());
    options.DecimalSeparator = m_experiment->decimalSeparator();
    options.ModelValues = ShowModelValuesSetting();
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
