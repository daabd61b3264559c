#include "gui/app/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/app/Annotations.h"
#include "core/app/ExerciseFile.h"
#include "core/app/ExperimentFile.h"
#include "core/app/Version.h"
#include "core/app/WorkFile.h"
#include "core/app/WorkFileRecovery.h"
#include "core/controls/EntryFields.h"
#include "core/datafile/DataFile.h"
#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/model/SweepLength.h"
#include "gui/analysis/ExportRecords.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/app/ExperimentDialogs.h"
#include "gui/app/FileText.h"
#include "gui/app/HelpWindow.h"
#include "gui/app/QtPrompter.h"
#include "gui/app/TAboutDlg.h"
#include "gui/controls/FileDialogs.h"
#include "gui/controls/SweepCountEdit.h"
#include "gui/controls/TRangeEdit.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/PictureExport.h"
#include "gui/display/TZoomFrm.h"
#include "gui/display/TraceDisplay.h"
#include "gui/model/TSetDrugFrm.h"
#include "gui/model/TSetIonsFrm.h"
#include "gui/print/PrintDestination.h"
#include "gui/print/TPrintDlg.h"

// The main window's life and its commands. The controls and their layout are in
// MainWindowLayout.cpp; what the sweep state machine reads and updates in MainWindowView.cpp.

namespace talvane {

QString ProgramCaption() {
    return QStringLiteral("The Talvane V%1 (%2) : ")
        .arg(QString::fromLatin1(kVersion.data(), static_cast<qsizetype>(kVersion.size())),
             QString::fromLatin1(kReleaseDate.data(), static_cast<qsizetype>(kReleaseDate.size())));
}

TForm1::TForm1(Prompter* prompter, QWidget* parent) : QMainWindow(parent) {
    if (prompter == nullptr) {
        m_ownPrompter = std::make_unique<QtPrompter>(this);
        prompter = m_ownPrompter.get();
    }
    m_prompter = prompter;
    m_clockStart.start();
    m_measureClock = [this] { return m_clockStart.elapsed(); };
    // The help document is copied into a private folder of this run, removed at exit.
    m_helpFile = std::make_unique<HelpFileCopy>();
    m_experiment = std::make_unique<Experiment>(*m_prompter, LocaleDecimalSeparator());

    setWindowTitle(ProgramCaption());
    CreateControls();
    m_controller = std::make_unique<SweepController>(*m_experiment, *pbDisplay, *this, *this);
    pbDisplay->setController(m_controller.get());
    CreateMenus();
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrintDlg =
        new TPrintDlg(*m_experiment, pbDisplay->View().Channel, *m_printer, *m_prompter, this);
    AboutDlg = new TAboutDlg(this);
    ZoomFrm = new TZoomFrm(*m_experiment, pbDisplay->View().Channel, this);
    SetIonsFrm = new TSetIonsFrm(m_ionsEdited, m_experiment->DefaultModel, *m_prompter, this);
    SetDrugFrm = new TSetDrugFrm(this);
    statusBar()->setSizeGripEnabled(true);
    const QSize minimum = MinimumClientSize();
    centralWidget()->setMinimumSize(minimum);
    resize(std::max(628, minimum.width()), std::max(453, minimum.height()) +
                                               menuBar()->sizeHint().height() +
                                               statusBar()->sizeHint().height());
    CreateShortcuts();

    m_controller->StartUp();
    // The comment goes whole into the header block of the experiment file, or not at all.
    edIdentLine->setMaxLength(IdentLineRoom(m_experiment->FileHeader, m_experiment->Channel,
                                            m_experiment->decimalSeparator()));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTickInterval);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
}

TForm1::~TForm1() {
    if (Timer1 != nullptr)
        Timer1->stop();
}

void TForm1::Timer1Timer() {
    // While a question, a warning or a file dialog is open (a save or load half done), no sweep
    // starts, continues or is stored: it would be missing from what the command writes.
    if (QApplication::activeModalWidget() != nullptr)
        return;
    m_controller->Tick();
}

void TForm1::bRecordClick() {
    if (m_controller->progress().SeriesRunning()) {
        m_controller->StopSweeps();
        UpdateRecordButton();
        statusBar()->showMessage(QStringLiteral("Stopping after this sweep"));
        return;
    }
    m_controller->RequestSweeps(SweepCount(*edSweepCount),
                                ckFast->isChecked() ? SweepPace::Fast : SweepPace::Live);
}

void TForm1::New1Click() {
    m_controller->StopSweeps();
    if (m_experiment->ConfirmDiscardUnsaved())
        m_controller->NewExperiment();
    // The menu (and the question) closed over the display: its repaint lists the default
    // bath, as after every modal dialog.
    AfterModalDialog();
}

void TForm1::mnNewSequenceClick() {
    m_controller->StopSweeps();
    const std::optional<uint32_t> sequence = AskSequenceNumber(this);
    if (sequence && m_experiment->ConfirmDiscardUnsaved())
        m_controller->NewExperiment(*sequence);
    AfterModalDialog();
}

void TForm1::ZoomOut1Click() {
    m_controller->ZoomOut();
}

void TForm1::ckAutoEraseClick() {
    m_controller->AutoEraseChanged();
}

void TForm1::ZoomInOut1Click() {
    ZoomFrm->exec();
    AfterModalDialog();
}

void TForm1::pbDisplayDblClick() {
    ZoomInOut1Click();
    m_controller->DisplayDoubleClicked();
}

void TForm1::DrugClick(int drug) {
    // The dialog sees the student's part only: the concentration it stores adds to the
    // exercise's hidden one.
    Experiment& e = *m_experiment;
    TModel shown = e.Exercise.ShownModel(e.Model, e.DefaultModel);
    SetDrugFrm->setExercise(QString::fromStdString(e.Exercise.Caption()));
    if (SetDrugFrm->EditDrug(shown, Drugs()[drug]))
        e.SetStudentDrug(static_cast<size_t>(drug), shown.*(Drugs()[drug].Conc));
    AfterModalDialog();
}

void TForm1::mnWashClick() {
    m_experiment->RemoveStudentDrugs();
    pbDisplayPaint();
}

void TForm1::Ions1Click() {
    SetIonsFrm->setExercise(m_experiment->Exercise.FixedIons(),
                            QString::fromStdString(m_experiment->Exercise.Caption()));
    // The dialog edits a copy: what it leaves there (OK's concentrations, or the normal ones of
    // "Reset to Normal ", which stand even after Cancel) goes to the experiment. Cancel alone
    // leaves the copy as it was.
    m_ionsEdited = m_experiment->Model;
    SetIonsFrm->exec();
    m_experiment->SetIons(IonConcentrationsOf(m_ionsEdited));
    AfterModalDialog();
}

void TForm1::Print1Click() {
    // Printing to PDF, the dialog's Print asks for the file.
    PrintDlg->exec();
    AfterModalDialog();
}

void TForm1::PrintSetup1Click() {
    RunPrintSetup(*m_printer, this);
    AfterModalDialog();
}

void TForm1::mnLoadExperimentClick() {
    if (!m_experiment->ConfirmDiscardUnsaved())
        return;
    QString path = AskLoadExperimentPath(this);
    if (path.isEmpty())
        AfterModalDialog();
    else
        OpenExperimentFile(path);
}

void TForm1::OpenExperimentFile(const QString& path) {
    OpenExperimentPath(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString());
}

void TForm1::OpenExperimentPath(const std::string& path) {
    // The name's bytes as the system has them: a name that is not UTF-8 is still found.
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    if (LoadExperimentFile(*m_experiment, *m_controller, absolute)) {
        const QString shown = QFile::decodeName(absolute.c_str());
        setWindowTitle(ProgramCaption() + shown);
        pbDisplay->View().CursorDrag.Mode = CursorDragMode::Nothing;
        // A file opened from the file manager counts as the last one loaded.
        RememberFolderOf(FileFolder::Experiments, shown);
    }
    AfterModalDialog();
}

void TForm1::OfferRecovery() {
    for (const LeftWorkFile& left : FindLeftWorkFiles(TemporaryFolder())) {
        if (!m_prompter->Ask(RecoverQuestion(left), Prompter::Tone::Warning)) {
            RemoveLeftWorkFile(left);
            continue;
        }
        if (RecoverWorkFile(*m_experiment, *m_controller, left)) {
            setWindowTitle(ProgramCaption() + QStringLiteral("(recovered)"));
            AfterModalDialog();
            SaveExperimentWithDialog();
        }
        break;
    }
    AfterModalDialog();
}

void TForm1::mnOpenExerciseClick() {
    m_controller->StopSweeps();
    const QString path = AskOpenExercisePath(this);
    if (path.isEmpty())
        AfterModalDialog();
    else
        OpenExerciseFile(path);
}

bool TForm1::OpenExerciseFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const ExerciseReadResult read = LoadExerciseFile(absolute.toStdString());
    bool started = false;
    if (!read.Value) {
        m_prompter->Warn(read.Problem);
    } else if (m_experiment->ConfirmDiscardUnsaved()) {
        m_controller->StopSweeps();
        m_controller->StartExercise(*read.Value);
        RememberFolderOf(FileFolder::Experiments, absolute);
        started = true;
    }
    AfterModalDialog();
    return started;
}

void TForm1::OpenFileFromCommandLine(const QString& path) {
    OpenFileFromCommandLine(QFile::encodeName(path).toStdString());
}

void TForm1::OpenFileFromCommandLine(const std::string& path) {
    if (IsExerciseFile(path))
        OpenExerciseFile(QFile::decodeName(path.c_str()));
    else
        OpenExperimentPath(path);
}

void TForm1::mnSaveExperimentClick() {
    SaveExperimentWithDialog();
    AfterModalDialog();
}

bool TForm1::SaveExperimentWithDialog() {
    QString path = AskSaveExperimentPath(this);
    // The caption names the file only once it holds the experiment.
    if (path.isEmpty() || !SaveExperimentAs(*m_experiment, path.toStdString()))
        return false;
    setWindowTitle(ProgramCaption() + path);
    return true;
}

void TForm1::mnMeasurementsClick() {
    if (m_measurements == nullptr)
        m_measurements = new MeasurementWindow(*m_experiment, this);
    m_measuredRecords = -1;
    m_measurements->show();
    RefreshMeasurements();
    m_measurements->raise();
    m_measurements->activateWindow();
}

void TForm1::RefreshMeasurements() {
    if (m_measurements == nullptr || !m_measurements->isVisible())
        return;
    if (m_measuredRecords == m_experiment->FileHeader.NumRecords)
        return;
    // During a series the window, which analyses every record of its range again, catches up
    // at most a few times a second, and never takes more than a quarter of the time; the end
    // of the series brings it up to date (ShowSweepProgress).
    const qint64 now = m_measureClock();
    if (m_controller->inSeries() && m_measuredAt && now - *m_measuredAt < m_measureInterval)
        return;
    m_measuredRecords = m_experiment->FileHeader.NumRecords;
    m_measurements->refresh();
    const qint64 after = m_measureClock();
    m_measureInterval = std::max<qint64>(kMeasureIntervalMs, 3 * (after - now));
    m_measuredAt = after;
}

void TForm1::SetMeasureClock(MeasureClock clock) {
    m_measureClock = std::move(clock);
    m_measuredAt.reset();
}

void TForm1::mnExportRecordsClick() {
    ExportRecordsCsv(this, *m_experiment, *m_prompter);
    AfterModalDialog();
}

void TForm1::mnExportPictureClick() {
    ExportPicture(this, *m_experiment, pbDisplay->View().Channel, *m_prompter, pbDisplay->size());
    AfterModalDialog();
}

void TForm1::Contents1Click() {
    ShowHelp(this, m_helpFile->path());
}

void TForm1::About1Click() {
    AboutDlg->exec();
    AfterModalDialog();
}

void TForm1::pbDisplayPaint() {
    m_controller->RequestFullRedraw();
    UpdateStatusPanel();
}

void TForm1::AfterModalDialog() {
    pbDisplayPaint();
}

void TForm1::edIdentLineChange() {
    m_experiment->SetIdentLine(FileText(edIdentLine->text()));
    // The box holds no more than the file's header has room for; typing or pasting more cuts it.
    if (edIdentLine->text().size() >= edIdentLine->maxLength()) {
        statusBar()->showMessage(
            QStringLiteral("Comments: the file holds at most %1 characters; the rest is cut")
                .arg(edIdentLine->maxLength()));
    }
}

void TForm1::EdRecordKeyPress(int key) {
    if (key == kEnterKey)
        m_experiment->SaveRecordAnnotation(StoredNote(FileText(EdRecord->text())));
}

void TForm1::edRecordNumKeyPress(int& key) {
    if (key != kEnterKey)
        return;
    // Text without a digit names no record (the range's reading would give record 1): the
    // record shown stays, and the student is told.
    const QString typed = edRecordNum->text();
    if (std::none_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); })) {
        key = 0;
        const int records = m_experiment->FileHeader.NumRecords;
        ShowRecordNumber(records > 0 ? ScrollRecord->value() : 0, records);
        statusBar()->showMessage(QStringLiteral("Record: no record number was typed"));
        return;
    }
    double position = std::nearbyint(static_cast<double>(edRecordNum->LoValue()));
    m_controller->SelectRecord(TruncToInt(position));
}

void TForm1::edDisplayDurationKeyPress(int& key) {
    if (key != kEnterKey)
        return;
    float dt = m_experiment->Model.dt;
    int samples = QuantiseSweepLength(edDisplayDuration->Value(), dt);
    edDisplayDuration->SetValue(static_cast<float>(samples * static_cast<double>(dt)));
}

void TForm1::ScrollRecordChange(int position) {
    m_controller->SelectRecord(position);
}

void TForm1::StimulusChanged() {
    MuscleStimGrp->setVisible(rbMuscleStim->isChecked());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EdRecord && event->type() == QEvent::KeyPress) {
        EdRecordKeyPress(EntryKeyCode(static_cast<QKeyEvent*>(event)));
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool end = false;
    if (m_experiment->FileHeader.Unsaved) {
        // Records would be lost: the question says so and offers to save them first.
        switch (m_prompter->AskSaveFirst(std::string(kEndExperimentQuestion) + "\n\n" +
                                         kUnsavedOnEndText)) {
            case Prompter::SaveChoice::Save:
                end = SaveExperimentWithDialog();
                break;
            case Prompter::SaveChoice::Discard:
                end = true;
                break;
            case Prompter::SaveChoice::Cancel:
                break;
        }
    } else {
        end = m_prompter->Ask(kEndExperimentQuestion, Prompter::Tone::Confirmation);
    }
    if (!end) {
        event->ignore();
        return;
    }
    Timer1->stop();
    m_experiment->EndExperiment();
    event->accept();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        MuscleStimGrp->hide();
        if (QScreen* screen = this->screen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
        pbDisplayPaint();
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

}  // namespace talvane
