#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/app/Experiment.h"
#include "core/app/Prompter.h"
#include "core/app/SweepController.h"
#include "core/app/SweepControls.h"
#include "core/model/Drugs.h"
#include "core/model/SweepInputs.h"
#include "core/report/LabReportContent.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;
class QPrinter;

namespace talvane {

class TValidatedEdit;
class TRangeEdit;
class TraceDisplay;
class TPrintDlg;
class TZoomFrm;
class TSetIonsFrm;
class TSetDrugFrm;
class TAboutDlg;
class HelpFileCopy;
class MeasurementWindow;

// The base of the main window's caption, "The Talvane V2.1.9 (8/10/14) : " from the project's
// version; file names are appended to it.
QString ProgramCaption();
// Asked whenever the window is closed; with unsaved records, followed by kUnsavedOnEndText
// and the choice Save, Discard or Cancel.
inline constexpr const char* kEndExperimentQuestion = "End the Experiment! Are you sure?";
inline constexpr const char* kUnsavedOnEndText =
    "Records of this experiment are not saved: save them before it ends?";

// The main window: the controls, the menus, the 20 ms timer and the experiment they work on.
// It holds the controls the sweep state machine updates and reads its inputs from; the trace
// display `pbDisplay` is what the machine draws on.
class TForm1 : public QMainWindow, public SweepControls, public SweepInputs {
    Q_OBJECT

  public:
    // Messages and questions go to `prompter` when given (tests), else to message boxes.
    explicit TForm1(Prompter* prompter = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // The timer's tick; the timer calls it every 20 ms, tests call it directly.
    void Timer1Timer();

    // What times the Measurements window's catching up during a series: a monotonic clock in
    // ms, the time since the window was made unless a test gives one it moves itself.
    using MeasureClock = std::function<qint64()>;
    void SetMeasureClock(MeasureClock clock);

    Experiment& experiment() { return *m_experiment; }
    SweepController& controller() { return *m_controller; }
    QTimer* timer() const { return Timer1; }

    // Handlers, named after their control and event.
    void bRecordClick();
    void New1Click();
    // "New Experiment with Sequence Number...": asks for the number, then (once unsaved
    // records may be lost) a new experiment whose random events follow that sequence.
    void mnNewSequenceClick();
    void ZoomOut1Click();
    void ckAutoEraseClick();
    void ZoomInOut1Click();
    void pbDisplayDblClick();
    void mnWashClick();
    void Ions1Click();
    void Print1Click();
    void PrintSetup1Click();
    void mnLoadExperimentClick();
    // "Open Exercise...": asks for an exercise file, then OpenExerciseFile.
    void mnOpenExerciseClick();
    // Opens a coded exercise: a file that cannot be read as one is reported and changes
    // nothing; otherwise, once unsaved records may be lost ("Un-saved records will be lost!
    // Proceed?" as New Experiment asks), a new experiment starts with the exercise applied.
    // True when it started.
    bool OpenExerciseFile(const QString& path);
    // A file named on the command line: an exercise (by its extension or its first line) or
    // an experiment.
    void OpenFileFromCommandLine(const QString& path);
    // The same for a name given as the bytes the system has for it (a command line's).
    void OpenFileFromCommandLine(const std::string& path);
    void mnSaveExperimentClick();
    // The save dialog, then the save; true when the experiment was saved.
    bool SaveExperimentWithDialog();
    // Load Experiment of a file named outside the window (the command line, a file manager):
    // as if it had been chosen in the Load dialog, relative names taken from the working folder.
    void OpenExperimentFile(const QString& path);
    void OpenExperimentPath(const std::string& path);
    // At start-up: offers back the records of a work file whose program did not end
    // normally (the newest first; one is recovered at a time), then the save dialog for them.
    // Those the user declines are deleted.
    void OfferRecovery();
    void Contents1Click();
    void mnMeasurementsClick();
    void mnExportRecordsClick();
    void mnExportPictureClick();
    void About1Click();
    // File > "Lab Report...": asks which records (the records on display to start with), the
    // student's name and group and the answers (kept for the next report while the program
    // runs), and for the PDF file, then writes the report.
    void mnLabReportClick();
    // Writes the lab report of `records` (ParseRecordRanges text) by `author` to the PDF file
    // `path` on the paper of the printer set-up, with the Measurements window's choices when
    // it is open. False, after the user has been told why, when the list or a typed text is bad
    // or the file could not be written.
    bool WriteLabReport(const QString& path, const QString& records,
                        const LabReportAuthor& author = {});
    // The records the report starts with: those on display ("1-3, 7"), or "" without records.
    QString LabReportRecordsShown() const;
    // The drug dialog for one drug of the Drugs menu (index in menu order).
    void DrugClick(int drug);
    // The display's repaint: a full redraw at the next tick and a new status panel.
    void pbDisplayPaint();

    // SweepControls
    void SetRecordButtonEnabled(bool enabled) override;
    void ShowRecordScroll(const RecordScroll& scroll) override;
    void ShowRecordNumber(int recordNum, int numRecords) override;
    std::string RecordAnnotation() override;
    void SetRecordAnnotation(const std::string& note) override;
    void ShowIdentLine(const std::string& text) override;
    bool AutoErase() override;
    void ShowReadout(const std::string& timeLine, const std::string& valueLine) override;
    void ShowSweepProgress(const SweepProgress& progress) override;
    void ExperimentReset(bool workFileCreated) override;

    // SweepInputs
    StimulusMode stimulusMode() const override;
    float displayDuration() override;
    void setDisplayDuration(float seconds) override;
    float stimulusAmplitude() override;
    float stimulusDuration() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // MainWindowLayout.cpp
    void CreateControls();
    void CreateMenus();
    void CreateShortcuts();
    // The smallest client area that shows every control without overlap, and the left column
    // (the status panel's ten lines included) in full.
    QSize MinimumClientSize() const;
    void FormResize();
    void UpdateStatusPanel();
    void edIdentLineChange();
    void EdRecordKeyPress(int key);
    void edRecordNumKeyPress(int& key);
    void edDisplayDurationKeyPress(int& key);
    void ScrollRecordChange(int position);
    void StimulusChanged();
    // "Do Sweep", or "Stop" while a series runs. A button being disabled while it has the
    // keyboard focus hands the focus to the window and takes it back when enabled again, so
    // that the focus never jumps into another control.
    void UpdateRecordButton();
    // The record field before any record: " 0 /0 ".
    void ShowNoRecordNumber();
    // Work that follows every modal dialog over the window, as a repaint would.
    void AfterModalDialog();

    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter* m_prompter;
    std::unique_ptr<Experiment> m_experiment;
    std::unique_ptr<SweepController> m_controller;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<HelpFileCopy> m_helpFile;
    bool m_recordButtonEnabled = true;  // as the sweep state machine last set it
    bool m_recordFocusParked = false;   // the button's focus is held by the window meanwhile
    MeasurementWindow* m_measurements = nullptr;
    LabReportAuthor m_reportAuthor;  // as last typed in the Lab Report dialog
    TModel m_ionsEdited;             // the Ions dialog's copy of the model, while it is open
    // Brings the measurement window up to date when it is open and the records changed.
    void RefreshMeasurements();
    int m_measuredRecords = -1;
    // When the Measurements window last caught up (ms on m_measureClock), and how long to
    // wait until it next may during a series (ms).
    static constexpr qint64 kMeasureIntervalMs = 300;
    QElapsedTimer m_clockStart;
    MeasureClock m_measureClock;
    std::optional<qint64> m_measuredAt;
    qint64 m_measureInterval = kMeasureIntervalMs;
    bool m_shownOnce = false;

  public:
    // The modal dialogs, created once and reused.
    TPrintDlg* PrintDlg = nullptr;
    TZoomFrm* ZoomFrm = nullptr;
    TSetIonsFrm* SetIonsFrm = nullptr;
    TSetDrugFrm* SetDrugFrm = nullptr;
    TAboutDlg* AboutDlg = nullptr;

  public:
    // Controls, by their names; parents own them.
    QGroupBox* RecordGroup = nullptr;
    QPushButton* bRecord = nullptr;
    TValidatedEdit* edSweepCount = nullptr;  // sweeps per click of "Do Sweep"
    QCheckBox* ckFast = nullptr;             // sweeps without the live pace
    QGroupBox* StimGroup = nullptr;
    QRadioButton* rbNoStim = nullptr;
    QRadioButton* rbNerveStim = nullptr;
    QRadioButton* rbMuscleStim = nullptr;
    QGroupBox* MuscleStimGrp = nullptr;
    TValidatedEdit* edAmplitude = nullptr;
    TValidatedEdit* edDuration = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPlainTextEdit* CursorMemo = nullptr;
    QGroupBox* DrugsGrp = nullptr;
    QPlainTextEdit* meStatus = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edIdentLine = nullptr;
    QLineEdit* EdRecord = nullptr;
    TraceDisplay* pbDisplay = nullptr;
    QLabel* lbTMin = nullptr;
    QLabel* lbTMax = nullptr;
    QLabel* lbZeroCursor = nullptr;
    QGroupBox* PlaybackGroup = nullptr;
    QScrollBar* ScrollRecord = nullptr;
    TRangeEdit* edRecordNum = nullptr;
    QCheckBox* ckAutoErase = nullptr;
    QLabel* lbDisplayDuration = nullptr;
    TValidatedEdit* edDisplayDuration = nullptr;
    QTimer* Timer1 = nullptr;

    // Menu items.
    QAction* New1 = nullptr;
    QAction* mnLoadExperiment = nullptr;
    QAction* mnSaveExperiment = nullptr;
    QAction* Print1 = nullptr;
    QAction* PrintSetup1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* mnOpenExercise = nullptr;
    QAction* ZoomInOut1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* mnTub = nullptr;
    QAction* mnTTX = nullptr;
    QAction* mnCTX = nullptr;
    QAction* mnNEO = nullptr;
    QAction* mnDAP = nullptr;
    QAction* mnSUX = nullptr;
    PerDrug<QAction*> mnDrugs{};  // the Drugs menu's items, in the order of Drugs()
    QAction* mnWash = nullptr;
    QAction* Ions1 = nullptr;
    QAction* mnExportRecords = nullptr;
    QAction* mnExportPicture = nullptr;
    QAction* mnMeasurements = nullptr;
    QAction* Contents1 = nullptr;
    QAction* About1 = nullptr;
    QAction* mnLabReport = nullptr;
    QAction* mnNewSequence = nullptr;
};

}  // namespace talvane
