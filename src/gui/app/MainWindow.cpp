#include "gui/app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <cmath>

#include "core/app/ExperimentFile.h"
#include "core/controls/EntryFields.h"
#include "core/datafile/DataFile.h"
#include "core/display/StatusPanel.h"
#include "core/model/Drugs.h"
#include "core/model/SweepLength.h"
#include "gui/analysis/ExportRecords.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/app/ExperimentDialogs.h"
#include "gui/app/HelpWindow.h"
#include "gui/app/QtPrompter.h"
#include "gui/app/TAboutDlg.h"
#include "gui/controls/FileDialogs.h"
#include "gui/controls/TRangeEdit.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/DisplayPicture.h"
#include "gui/display/TZoomFrm.h"
#include "gui/display/TraceDisplay.h"
#include "gui/model/TSetDrugFrm.h"
#include "gui/model/TSetIonsFrm.h"
#include "gui/print/TPrintDlg.h"

namespace talvane {

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFont BoldFont(const char* family, int points) {
    QFont font(QString::fromLatin1(family), points);
    font.setBold(true);
    return font;
}

// Record annotations and the identification line are 8-bit text in the data file.
std::string FileText(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace

TForm1::TForm1(Prompter* prompter, QWidget* parent) : QMainWindow(parent) {
    if (prompter == nullptr) {
        m_ownPrompter = std::make_unique<QtPrompter>(this);
        prompter = m_ownPrompter.get();
    }
    m_prompter = prompter;
    // The help document is copied into a private folder of this run, removed at exit.
    m_helpFile = std::make_unique<HelpFileCopy>();
    m_experiment = std::make_unique<Experiment>(*m_prompter, LocaleDecimalSeparator());
    m_controller = std::make_unique<SweepController>(*m_experiment, *this, *this);

    setWindowTitle(QString::fromLatin1(kProgramCaption));
    CreateControls();
    CreateMenus();
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrintDlg = new TPrintDlg(*m_experiment, *m_printer, *m_prompter, this);
    AboutDlg = new TAboutDlg(this);
    ZoomFrm = new TZoomFrm(*m_experiment, this);
    SetIonsFrm =
        new TSetIonsFrm(m_experiment->Model, m_experiment->DefaultModel, *m_prompter, this);
    SetDrugFrm = new TSetDrugFrm(this);
    statusBar()->setSizeGripEnabled(true);
    resize(628, 453 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    CreateShortcuts();

    // Start-up: a new experiment with the default preparation, the defaults taken as the
    // reference of normal values, full display ranges and a first redisplay.
    m_controller->NewExperiment();
    m_experiment->SnapshotDefaults();
    m_experiment->CursorDragMode = 3;
    m_experiment->MouseButtonDown = false;
    m_controller->SetRecordScroll(1, 1);
    m_experiment->SweepState = ShowRecords;
    ZoomOut1Click();
    setWindowTitle(QString::fromLatin1(kProgramCaption));
    m_controller->DoubleClickSeen = false;
    m_controller->TimerBusy = false;

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(20);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
}

TForm1::~TForm1() {
    if (Timer1 != nullptr)
        Timer1->stop();
}

void TForm1::CreateControls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    client->resize(628, 453);

    RecordGroup = Named(new QGroupBox(QStringLiteral("Record"), client), "RecordGroup");
    RecordGroup->setGeometry(8, 0, 137, 49);
    bRecord = Named(new QPushButton(QStringLiteral("Do Sweep"), RecordGroup), "bRecord");
    bRecord->setGeometry(8, 18, 81, 25);
    bRecord->setFont(BoldFont("Arial", 9));
    bRecord->setStyleSheet(QStringLiteral("color: red;"));
    bRecord->setShortcut(QKeySequence(Qt::Key_F5));
    bRecord->setToolTip(QStringLiteral("Run the sweeps (F5)"));
    connect(bRecord, &QPushButton::clicked, this, &TForm1::bRecordClick);
    edSweepCount = Named(new QSpinBox(RecordGroup), "edSweepCount");
    edSweepCount->setGeometry(92, 18, 39, 25);
    edSweepCount->setRange(1, 1000);
    edSweepCount->setValue(1);
    edSweepCount->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edSweepCount->setToolTip(QStringLiteral("Sweeps run by one click of \"Do Sweep\""));

    StimGroup = Named(new QGroupBox(QStringLiteral(" Stimulus "), client), "StimGroup");
    StimGroup->setGeometry(8, 48, 137, 145);
    rbNoStim = Named(new QRadioButton(QStringLiteral("No Stimulus"), StimGroup), "rbNoStim");
    rbNoStim->setGeometry(8, 18, 121, 17);
    rbNoStim->setChecked(true);
    rbNerveStim =
        Named(new QRadioButton(QStringLiteral("Stimulate Nerve"), StimGroup), "rbNerveStim");
    rbNerveStim->setGeometry(8, 36, 121, 17);
    rbMuscleStim =
        Named(new QRadioButton(QStringLiteral("Stimulate Muscle"), StimGroup), "rbMuscleStim");
    rbMuscleStim->setGeometry(8, 54, 121, 17);
    for (QRadioButton* button : {rbNoStim, rbNerveStim, rbMuscleStim}) {
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                StimulusChanged();
        });
    }

    MuscleStimGrp =
        Named(new QGroupBox(QStringLiteral(" Muscle Stimulus "), StimGroup), "MuscleStimGrp");
    MuscleStimGrp->setGeometry(6, 74, 125, 65);
    auto* amplitudeLabel = new QLabel(QStringLiteral("Amplitude"), MuscleStimGrp);
    amplitudeLabel->setGeometry(6, 18, 52, 20);
    edAmplitude = Named(new TValidatedEdit(MuscleStimGrp), "edAmplitude");
    edAmplitude->setGeometry(60, 18, 59, 20);
    SetUpStimulusField(edAmplitude->model(), "nA");
    edAmplitude->UpdateText();
    auto* durationLabel = new QLabel(QStringLiteral("Duration"), MuscleStimGrp);
    durationLabel->setGeometry(6, 40, 52, 20);
    edDuration = Named(new TValidatedEdit(MuscleStimGrp), "edDuration");
    edDuration->setGeometry(60, 40, 59, 20);
    SetUpStimulusField(edDuration->model(), "ms");
    edDuration->UpdateText();

    GroupBox2 = Named(new QGroupBox(QStringLiteral(" Cursor "), client), "GroupBox2");
    GroupBox2->setGeometry(8, 192, 137, 65);
    CursorMemo = Named(new QPlainTextEdit(GroupBox2), "CursorMemo");
    CursorMemo->setGeometry(6, 18, 125, 41);
    CursorMemo->setReadOnly(true);
    CursorMemo->setFont(BoldFont("Courier New", 9));
    CursorMemo->setStyleSheet(QStringLiteral("color: blue;"));
    CursorMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CursorMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CursorMemo->setFocusPolicy(Qt::NoFocus);

    DrugsGrp = Named(new QGroupBox(QStringLiteral(" Drugs / Ions "), client), "DrugsGrp");
    DrugsGrp->setGeometry(8, 264, 137, 137);
    meStatus = Named(new QPlainTextEdit(DrugsGrp), "meStatus");
    meStatus->setGeometry(6, 18, 125, 113);
    meStatus->setReadOnly(true);
    meStatus->setPlainText(QStringLiteral("meStatus"));
    meStatus->setFocusPolicy(Qt::NoFocus);

    Label1 = Named(new QLabel(QStringLiteral("Comments"), client), "Label1");
    Label1->setGeometry(152, 10, 66, 20);
    edIdentLine = Named(new QLineEdit(client), "edIdentLine");
    edIdentLine->setGeometry(224, 8, 249, 24);
    EdRecord = Named(new QLineEdit(QStringLiteral(" "), client), "EdRecord");
    EdRecord->setGeometry(480, 8, 97, 24);
    connect(edIdentLine, &QLineEdit::textChanged, this, &TForm1::edIdentLineChange);
    connect(EdRecord, &QLineEdit::textChanged, this, &TForm1::edIdentLineChange);
    EdRecord->installEventFilter(this);

    pbDisplay = new TraceDisplay(*m_experiment, client);
    pbDisplay->setGeometry(152, 40, 473, 305);
    lbTMin = Named(new QLabel(client), "lbTMin");
    lbTMax = Named(new QLabel(client), "lbTMax");
    lbZeroCursor = Named(new QLabel(QStringLiteral("t0"), client), "lbZeroCursor");
    for (QLabel* label : {lbTMin, lbTMax, lbZeroCursor})
        label->setFont(BoldFont("Arial", 8));
    lbTMin->setText(QStringLiteral("    0 ms"));
    lbTMax->setText(QStringLiteral("    0 ms"));
    for (QLabel* label : {lbTMin, lbTMax, lbZeroCursor})
        label->adjustSize();
    lbZeroCursor->hide();  // shown under its cursor line by the first redraw
    pbDisplay->setLabels(lbTMin, lbTMax, lbZeroCursor);
    connect(pbDisplay, &TraceDisplay::doubleClicked, this, &TForm1::pbDisplayDblClick);

    PlaybackGroup = Named(new QGroupBox(QStringLiteral(" Playback "), client), "PlaybackGroup");
    PlaybackGroup->setGeometry(152, 368, 465, 65);
    ScrollRecord = Named(new QScrollBar(Qt::Horizontal, PlaybackGroup), "ScrollRecord");
    ScrollRecord->setGeometry(8, 18, 113, 17);
    ScrollRecord->setRange(1, 1);
    ScrollRecord->setValue(1);
    connect(ScrollRecord, &QScrollBar::valueChanged, this, &TForm1::ScrollRecordChange);
    edRecordNum = Named(new TRangeEdit(PlaybackGroup), "edRecordNum");
    edRecordNum->setGeometry(128, 16, 67, 21);
    edRecordNum->SetNumberFormat(QStringLiteral("%.0f /%.0f"));
    edRecordNum->SetScale(1);
    edRecordNum->SetLoLimit(0);
    edRecordNum->SetHiLimit(1e30f);
    edRecordNum->SetLoValue(0);
    // Until the first record exists the field reads " 0 /0 " (not the upper limit, whose 18
    // digits could not be read in the field).
    edRecordNum->SetHiValue(0);
    edRecordNum->OnKeyPress = [this](int& key) { edRecordNumKeyPress(key); };
    ckAutoErase =
        Named(new QCheckBox(QStringLiteral("Display Auto Erase"), PlaybackGroup), "ckAutoErase");
    ckAutoErase->setGeometry(8, 40, 140, 19);
    ckAutoErase->setChecked(true);
    connect(ckAutoErase, &QCheckBox::clicked, this, &TForm1::ckAutoEraseClick);
    lbDisplayDuration =
        Named(new QLabel(QStringLiteral("Simulation Time"), PlaybackGroup), "lbDisplayDuration");
    lbDisplayDuration->adjustSize();
    edDisplayDuration = Named(new TValidatedEdit(PlaybackGroup), "edDisplayDuration");
    edDisplayDuration->resize(73, 21);
    SetUpDisplayDuration(edDisplayDuration->model());
    edDisplayDuration->UpdateText();
    edDisplayDuration->OnKeyPress = [this](int& key) { edDisplayDurationKeyPress(key); };

    setTabOrder(bRecord, edSweepCount);
    setTabOrder(edSweepCount, rbNoStim);
    setTabOrder(rbNoStim, edAmplitude);
    setTabOrder(edAmplitude, edDuration);
    setTabOrder(edDuration, edIdentLine);
    setTabOrder(edIdentLine, EdRecord);
    setTabOrder(EdRecord, ScrollRecord);
    setTabOrder(ScrollRecord, edRecordNum);
    setTabOrder(edRecordNum, ckAutoErase);
    setTabOrder(ckAutoErase, edDisplayDuration);
}

void TForm1::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    New1 = file->addAction(QStringLiteral("&New Experiment"), this, &TForm1::New1Click);
    mnLoadExperiment = file->addAction(QStringLiteral("&Load Experiment..."), this,
                                       &TForm1::mnLoadExperimentClick);
    mnSaveExperiment =
        file->addAction(QStringLiteral("&Save Experiment.."), this, &TForm1::mnSaveExperimentClick);
    file->addSeparator();
    mnExportRecords = file->addAction(QStringLiteral("Export Records as CSV..."), this,
                                      &TForm1::mnExportRecordsClick);
    mnExportPicture =
        file->addAction(QStringLiteral("Export Picture..."), this, &TForm1::mnExportPictureClick);
    file->addSeparator();
    Print1 = file->addAction(QStringLiteral("&Print..."), this, &TForm1::Print1Click);
    PrintSetup1 =
        file->addAction(QStringLiteral("P&rint Setup..."), this, &TForm1::PrintSetup1Click);
    file->addSeparator();
    Exit1 = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    ZoomInOut1 = view->addAction(QStringLiteral("&Zoom In"), this, &TForm1::ZoomInOut1Click);
    ZoomOut1 = view->addAction(QStringLiteral("Zoom Out"), this, &TForm1::ZoomOut1Click);

    QMenu* drugs = menuBar()->addMenu(QStringLiteral("Drugs"));
    QAction** drugActions[] = {&mnTub, &mnTTX, &mnCTX, &mnNEO, &mnDAP, &mnSUX};
    for (int i = 0; i < static_cast<int>(Drugs().size()); ++i) {
        const std::string_view caption = Drugs()[i].MenuCaption;
        *drugActions[i] = drugs->addAction(
            QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())), this,
            [this, i] { DrugClick(i); });
    }
    drugs->addSeparator();
    mnWash = drugs->addAction(QStringLiteral("Remove All Drugs"), this, &TForm1::mnWashClick);

    Ions1 = menuBar()->addAction(QStringLiteral("Ions"), this, &TForm1::Ions1Click);

    QMenu* analysis = menuBar()->addMenu(QStringLiteral("&Analysis"));
    mnMeasurements =
        analysis->addAction(QStringLiteral("&Measurements..."), this, &TForm1::mnMeasurementsClick);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    Contents1 = help->addAction(QStringLiteral("&Contents"), this, &TForm1::Contents1Click);
    About1 = help->addAction(QStringLiteral("&About..."), this, &TForm1::About1Click);

    const std::pair<QAction*, const char*> names[] = {{New1, "New1"},
                                                      {mnLoadExperiment, "mnLoadExperiment"},
                                                      {mnSaveExperiment, "mnSaveExperiment"},
                                                      {Print1, "Print1"},
                                                      {PrintSetup1, "PrintSetup1"},
                                                      {Exit1, "Exit1"},
                                                      {ZoomInOut1, "ZoomInOut1"},
                                                      {ZoomOut1, "ZoomOut1"},
                                                      {mnTub, "mnTub"},
                                                      {mnTTX, "mnTTX"},
                                                      {mnCTX, "mnCTX"},
                                                      {mnNEO, "mnNEO"},
                                                      {mnDAP, "mnDAP"},
                                                      {mnSUX, "mnSUX"},
                                                      {mnWash, "mnWash"},
                                                      {Ions1, "Ions1"},
                                                      {Contents1, "Contents1"},
                                                      {About1, "About1"},
                                                      {mnExportRecords, "mnExportRecords"},
                                                      {mnExportPicture, "mnExportPicture"},
                                                      {mnMeasurements, "mnMeasurements"}};
    for (const auto& [action, name] : names)
        action->setObjectName(QString::fromLatin1(name));
}

void TForm1::CreateShortcuts() {
    New1->setShortcut(QKeySequence::New);
    mnLoadExperiment->setShortcut(QKeySequence::Open);
    mnSaveExperiment->setShortcut(QKeySequence::Save);
    Print1->setShortcut(QKeySequence::Print);
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Contents1->setShortcut(QKeySequence::HelpContents);
    mnMeasurements->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Page Up and Page Down step through the records.
    auto* previous = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(previous, &QShortcut::activated, this,
            [this] { m_controller->SelectRecord(m_controller->recordScroll().Position - 1); });
    auto* next = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this,
            [this] { m_controller->SelectRecord(m_controller->recordScroll().Position + 1); });

    const std::pair<QWidget*, const char*> names[] = {
        {bRecord, "Do Sweep"},
        {edSweepCount, "Sweeps per click"},
        {rbNoStim, "No Stimulus"},
        {rbNerveStim, "Stimulate Nerve"},
        {rbMuscleStim, "Stimulate Muscle"},
        {edAmplitude, "Muscle stimulus amplitude, nA"},
        {edDuration, "Muscle stimulus duration, ms"},
        {CursorMemo, "Cursor readout"},
        {meStatus, "Drugs and ions applied"},
        {edIdentLine, "Comments on the experiment"},
        {EdRecord, "Note on this record"},
        {pbDisplay, "Membrane potential display"},
        {ScrollRecord, "Record shown"},
        {edRecordNum, "Record number"},
        {ckAutoErase, "Display Auto Erase"},
        {edDisplayDuration, "Simulation Time, ms"}};
    for (const auto& [widget, name] : names)
        widget->setAccessibleName(QString::fromLatin1(name));
}

void TForm1::Timer1Timer() {
    m_controller->Tick();
}

void TForm1::bRecordClick() {
    if (m_seriesRunning) {
        m_controller->StopSweeps();
        bRecord->setEnabled(false);
        statusBar()->showMessage(QStringLiteral("Stopping after this sweep"));
        return;
    }
    int count = edSweepCount->value();
    if (count > 1) {
        m_controller->RequestSweeps(count);
    } else {
        m_controller->RequestSweep();
    }
}

void TForm1::New1Click() {
    m_controller->StopSweeps();
    if (m_experiment->FileHeader.Unsaved &&
        !m_prompter->Ask("Un-saved records will be lost! Proceed?", Prompter::Tone::Warning)) {
        return;
    }
    m_controller->NewExperiment();
    m_experiment->SweepState = ShowRecords;
}

void TForm1::ZoomOut1Click() {
    m_experiment->ZoomOut();
    m_experiment->CursorDragMode = 3;
}

void TForm1::ckAutoEraseClick() {
    m_experiment->DisplayedRecords.NewDisplay = true;
}

void TForm1::ZoomInOut1Click() {
    ZoomFrm->exec();
    AfterModalDialog();
}

void TForm1::pbDisplayDblClick() {
    ZoomInOut1Click();
    m_controller->DoubleClickSeen = true;
}

void TForm1::DrugClick(int drug) {
    SetDrugFrm->EditDrug(m_experiment->Model, Drugs()[drug]);
    AfterModalDialog();
}

void TForm1::mnWashClick() {
    RemoveAllDrugs(m_experiment->Model);
    pbDisplayPaint();
}

void TForm1::Ions1Click() {
    SetIonsFrm->exec();
    AfterModalDialog();
}

void TForm1::Print1Click() {
    // Without a printer the page goes to a PDF file that the user names.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && m_printer->outputFileName().isEmpty()) {
        const QString path = AskFilePath(this, {.ObjectName = QStringLiteral("PrintPdfDialog"),
                                                .Title = QStringLiteral("Print to PDF"),
                                                .Filters = {QStringLiteral("PDF (*.pdf)")},
                                                .ExtensionRequired = true,
                                                .SuggestedName = QStringLiteral("talvane.pdf"),
                                                .Folder = FileFolder::Prints});
        if (path.isEmpty())
            return;
        m_printer->setOutputFileName(path);
        PrintDlg->exec();
        m_printer->setOutputFileName(QString());
    } else {
        PrintDlg->exec();
    }
    AfterModalDialog();
}

void TForm1::PrintSetup1Click() {
    QPrintDialog dialog(m_printer.get(), this);
    dialog.exec();
    AfterModalDialog();
}

void TForm1::mnLoadExperimentClick() {
    if (m_experiment->FileHeader.Unsaved &&
        !m_prompter->Ask("Un-saved records will be lost! Proceed?", Prompter::Tone::Warning)) {
        return;
    }
    QString path = AskLoadExperimentPath(this);
    if (!path.isEmpty() &&
        LoadExperimentFile(*m_experiment, *m_controller, *this, path.toStdString())) {
        setWindowTitle(QString::fromLatin1(kProgramCaption) + path);
        m_experiment->CursorDragMode = 3;
    }
    AfterModalDialog();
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
    m_measuredRecords = m_experiment->FileHeader.NumRecords;
    m_measurements->refresh();
}

void TForm1::mnExportRecordsClick() {
    ExportRecordsCsv(this, *m_experiment, *m_prompter);
    AfterModalDialog();
}

void TForm1::mnExportPictureClick() {
    ExportPicture(this, *m_experiment, *m_prompter, pbDisplay->size());
    AfterModalDialog();
}

void TForm1::Contents1Click() {
    ShowHelp(this, m_helpFile->path());
}

void TForm1::About1Click() {
    AboutDlg->exec();
    AfterModalDialog();
}

void TForm1::mnSaveExperimentClick() {
    QString path = AskSaveExperimentPath(this);
    if (!path.isEmpty()) {
        setWindowTitle(QString::fromLatin1(kProgramCaption) + path);
        SaveExperimentAs(*m_experiment, path.toStdString());
    }
    AfterModalDialog();
}

void TForm1::pbDisplayPaint() {
    m_experiment->SweepState = ShowRecords;
    m_experiment->DisplayedRecords.NewDisplay = true;
    m_experiment->CursorDragMode = 3;
    m_experiment->MouseButtonDown = false;
    UpdateStatusPanel();
}

void TForm1::AfterModalDialog() {
    pbDisplayPaint();
}

void TForm1::UpdateStatusPanel() {
    QStringList lines;
    for (const std::string& line : StatusPanelLines(m_experiment->Model, m_experiment->DefaultModel,
                                                    m_experiment->decimalSeparator())) {
        lines << QString::fromStdString(line);
    }
    meStatus->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm1::edIdentLineChange() {
    m_experiment->FileHeader.IdentLine = FileText(edIdentLine->text());
    m_experiment->FileHeader.HeaderChanged = true;
}

void TForm1::EdRecordKeyPress(int key) {
    if (key != 13)
        return;
    TFileHeader& header = m_experiment->FileHeader;
    m_experiment->RecordHeader.Ident = FileText(EdRecord->text().left(16));
    if (!SaveRecordHeader(header, m_experiment->RecordHeader, header.RecordNum)) {
        m_prompter->Warn(header.FileName + " Write - Failed ");
    }
}

void TForm1::edRecordNumKeyPress(int& key) {
    if (key != 13)
        return;
    double position = std::nearbyint(static_cast<double>(edRecordNum->LoValue()));
    m_controller->SelectRecord(TruncToInt(position));
}

void TForm1::edDisplayDurationKeyPress(int& key) {
    if (key != 13)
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
    if (!m_prompter->Ask("End the Experiment! Are you sure?", Prompter::Tone::Confirmation)) {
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

void TForm1::FormResize() {
    QWidget* client = centralWidget();
    if (client == nullptr || pbDisplay == nullptr)
        return;
    const int width = client->width();
    const int height = client->height();
    const int left = RecordGroup->x() + RecordGroup->width() + 10;
    const int top = edIdentLine->y() + edIdentLine->height() + 10;
    const int displayWidth = std::max(width - left - 20, 20);
    PlaybackGroup->setGeometry(left, height - PlaybackGroup->height() - 20, displayWidth,
                               PlaybackGroup->height());
    const int displayHeight = std::max(PlaybackGroup->y() - top - lbTMax->height() - 5, 20);
    pbDisplay->setGeometry(left, top, displayWidth, displayHeight);
    edDisplayDuration->move(PlaybackGroup->contentsRect().width() - edDisplayDuration->width() - 5,
                            16);
    lbDisplayDuration->move(edDisplayDuration->x() - lbDisplayDuration->width() - 2, 19);
    EdRecord->move(displayWidth + left - EdRecord->width(), EdRecord->y());
    edIdentLine->resize(std::max(EdRecord->x() - edIdentLine->x() - 5, 20), edIdentLine->height());
    m_experiment->DisplayedRecords.NewDisplay = true;
    m_experiment->SweepState = ShowRecords;
}

// SweepView: drawing goes to the trace display.
void TForm1::InitDisplay() {
    pbDisplay->InitDisplay();
}
void TForm1::EraseDisplay() {
    pbDisplay->EraseDisplay();
}
void TForm1::DrawLiveTrace(int channel, std::span<const PixelPoint> points) {
    pbDisplay->DrawLiveTrace(channel, points);
}
void TForm1::PlotRecord() {
    pbDisplay->PlotRecord();
}
void TForm1::DrawChannelNames() {
    pbDisplay->DrawChannelNames();
}
void TForm1::DrawBaseline() {
    pbDisplay->DrawBaseline();
}
void TForm1::DrawZeroLevelLine(int channel, int level) {
    pbDisplay->DrawZeroLevelLine(channel, level);
}
void TForm1::DrawCursorLines() {
    pbDisplay->DrawCursorLines();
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
        bRecord->setEnabled(m_experiment->SweepState == Idle ||
                            m_experiment->SweepState > StoreSweep);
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
