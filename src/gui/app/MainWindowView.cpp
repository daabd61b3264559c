#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>

#include "core/display/StatusPanel.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/app/FileText.h"
#include "gui/app/MainWindow.h"
#include "gui/controls/TRangeEdit.h"
#include "gui/controls/TValidatedEdit.h"

// What the sweep state machine updates and reads of the main window's controls, and the
// status panel.

namespace talvane {

void TForm1::UpdateStatusPanel() {
    QStringList lines;
    for (const std::string& line : StatusPanelLines(m_experiment->Model, m_experiment->DefaultModel,
                                                    m_experiment->decimalSeparator())) {
        lines << QString::fromStdString(line);
    }
    meStatus->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm1::SetRecordButtonEnabled(bool enabled) {
    // While a series runs the button is "Stop" and stays usable.
    bRecord->setEnabled(enabled || (m_seriesRunning && m_controller->sweepsLeft() > 0));
}

void TForm1::ShowSweepSeries(int k, int n) {
    m_seriesRunning = n > 0;
    if (m_seriesRunning) {
        bRecord->setText(QStringLiteral("Stop"));
        bRecord->setEnabled(true);
        statusBar()->showMessage(QStringLiteral("Sweep %1 of %2").arg(k).arg(n));
    } else {
        bRecord->setText(QStringLiteral("Do Sweep"));
        bRecord->setEnabled(!m_controller->sweeping());
        statusBar()->clearMessage();
    }
}

void TForm1::ShowRecordScroll(const RecordScroll& scroll) {
    QSignalBlocker block(ScrollRecord);
    ScrollRecord->setRange(scroll.Min, scroll.Max);
    ScrollRecord->setValue(scroll.Position);
    ScrollRecord->setEnabled(scroll.Enabled);
}

void TForm1::ShowRecordNumber(int recordNum, int numRecords) {
    RefreshMeasurements();
    edRecordNum->SetLoLimit(1);
    edRecordNum->SetHiLimit(static_cast<float>(numRecords));
    edRecordNum->SetHiValue(static_cast<float>(numRecords));
    edRecordNum->SetLoValue(static_cast<float>(recordNum));
    edRecordNum->SetHiValue(static_cast<float>(numRecords));
}

std::string TForm1::RecordAnnotation() {
    return FileText(EdRecord->text());
}

void TForm1::SetRecordAnnotation(const std::string& ident) {
    EdRecord->setText(QString::fromLatin1(ident.data(), static_cast<qsizetype>(ident.size())));
}

bool TForm1::AutoErase() {
    return ckAutoErase->isChecked();
}

void TForm1::ShowReadout(const std::string& timeLine, const std::string& valueLine) {
    CursorMemo->setPlainText(QString::fromStdString(timeLine) + QLatin1Char('\n') +
                             QString::fromStdString(valueLine));
}

void TForm1::ExperimentReset(bool workFileCreated) {
    m_measuredRecords = -1;
    RefreshMeasurements();
    setWindowTitle(QString::fromLatin1(kProgramCaption));
    CursorMemo->setPlainText(QStringLiteral("\n"));
    if (!workFileCreated)
        QTimer::singleShot(0, this, &QWidget::close);
}

// SweepInputs: the controls as the sweep computation reads them.

StimulusMode TForm1::stimulusMode() const {
    if (rbNerveStim->isChecked())
        return StimulusMode::Nerve;
    if (rbMuscleStim->isChecked())
        return StimulusMode::Muscle;
    return StimulusMode::None;
}

float TForm1::displayDuration() {
    return edDisplayDuration->Value();
}

void TForm1::setDisplayDuration(float seconds) {
    edDisplayDuration->SetValue(seconds);
}

float TForm1::stimulusAmplitude() {
    return edAmplitude->Value();
}

float TForm1::stimulusDuration() {
    return edDuration->Value();
}

}  // namespace talvane
