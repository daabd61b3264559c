#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>

#include "core/app/Annotations.h"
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
    // An open exercise shows its labels, then what the student set on top of it.
    for (const std::string& line : m_experiment->Exercise.StatusLines(
             m_experiment->Model, m_experiment->DefaultModel, m_experiment->decimalSeparator())) {
        lines << QString::fromStdString(line);
    }
    meStatus->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm1::SetRecordButtonEnabled(bool enabled) {
    m_recordButtonEnabled = enabled;
    UpdateRecordButton();
}

void TForm1::UpdateRecordButton() {
    const bool series = m_controller != nullptr && m_controller->progress().SeriesRunning();
    const bool enabled = series ? !m_controller->stopping() : m_recordButtonEnabled;
    bRecord->setText(series ? QStringLiteral("Stop") : QStringLiteral("Do Sweep"));
    // The window's focus widget, whether or not the window is active.
    if (!enabled && focusWidget() == bRecord) {
        // Disabling the focused button would move the focus on to the sweep count and
        // select its text.
        centralWidget()->setFocus(Qt::OtherFocusReason);
        m_recordFocusParked = true;
    }
    bRecord->setEnabled(enabled);
    if (enabled && m_recordFocusParked) {
        m_recordFocusParked = false;
        if (focusWidget() == centralWidget())
            bRecord->setFocus(Qt::OtherFocusReason);
    }
}

void TForm1::ShowSweepProgress(const SweepProgress& progress) {
    // Fast sweeps take their ticks as soon as the window has handled its events; the pace
    // returns before a message about a failed sweep is shown.
    const int interval = m_controller->unpaced() ? 0 : kTickInterval;
    if (Timer1 != nullptr && Timer1->interval() != interval)
        Timer1->setInterval(interval);
    UpdateRecordButton();
    // A series ended: the Measurements window catches up with every record.
    if (!m_controller->inSeries())
        RefreshMeasurements();
    const std::string text = SweepStatusText(progress, m_experiment->decimalSeparator());
    if (text.empty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(QString::fromStdString(text));
}

void TForm1::ShowRecordScroll(const RecordScroll& scroll) {
    QSignalBlocker block(ScrollRecord);
    ScrollRecord->setRange(scroll.Min, scroll.Max);
    ScrollRecord->setValue(scroll.Position);
    ScrollRecord->setEnabled(scroll.Enabled);
}

void TForm1::ShowNoRecordNumber() {
    edRecordNum->SetLoLimit(0);
    edRecordNum->SetHiLimit(1e30f);
    edRecordNum->SetLoValue(0);
    // Not the upper limit, whose 18 digits could not be read in the field.
    edRecordNum->SetHiValue(0);
}

void TForm1::ShowRecordNumber(int recordNum, int numRecords) {
    RefreshMeasurements();
    if (numRecords <= 0) {
        ShowNoRecordNumber();
        return;
    }
    edRecordNum->SetLoLimit(1);
    edRecordNum->SetHiLimit(static_cast<float>(numRecords));
    edRecordNum->SetHiValue(static_cast<float>(numRecords));
    edRecordNum->SetLoValue(static_cast<float>(recordNum));
    edRecordNum->SetHiValue(static_cast<float>(numRecords));
}

std::string TForm1::RecordAnnotation() {
    return FileText(EdRecord->text());
}

void TForm1::SetRecordAnnotation(const std::string& note) {
    EdRecord->setText(QString::fromLatin1(note.data(), static_cast<qsizetype>(note.size())));
}

void TForm1::ShowIdentLine(const std::string& text) {
    const QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const QString before = edIdentLine->text();
    if (shown == before)
        return;
    {
        // The file header holds the text already.
        QSignalBlocker block(edIdentLine);
        edIdentLine->setText(shown);
    }
    // A comment the student wrote is not replaced unseen.
    if (SaysSomething(FileText(before))) {
        statusBar()->showMessage(
            QStringLiteral("Comments replaced by the experiment's own; they were: \"%1\"")
                .arg(before));
    }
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
    setWindowTitle(ProgramCaption());
    CursorMemo->setPlainText(QStringLiteral("\n"));
    // The panel shows the normal bath the new experiment's sweeps use (once on the screen;
    // its first showing builds it).
    if (isVisible())
        UpdateStatusPanel();
    // No cursor line is on the empty display until the next records are drawn.
    lbZeroCursor->hide();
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
