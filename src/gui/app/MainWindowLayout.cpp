/*
 * Builds the main window's widgets, menus and shortcuts, and fits them to the window's size. The
 * constructor runs CreateControls while m_experiment exists but m_controller does not yet, then
 * CreateMenus, takes the minimum size from MinimumClientSize, and calls CreateShortcuts, which
 * needs the buttons and menu items made before. Controls first get fixed pixel places; resizeEvent
 * then calls FormResize, which places those right of the left column. MinimumClientSize and
 * FormResize work from the same widget geometry and repeat the same gaps, so a changed gap has to
 * be changed in both.
 */
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

#include "core/app/Annotations.h"
#include "core/controls/EntryFields.h"
#include "core/model/Drugs.h"
#include "gui/analysis/ModelValuesAction.h"
#include "gui/app/MainWindow.h"
#include "gui/controls/SweepCountEdit.h"
#include "gui/controls/TRangeEdit.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/TraceDisplay.h"

// The main window's controls and menus: their creation at their designed places, and their
// layout when the window is resized.

namespace talvane {

namespace {

// Pixels the Record group's second row adds; the groups below move down by as much.
constexpr int kRowBelow = 22;
// The status panel's lines: six drugs and four bath ions.
constexpr int kStatusPanelLines = 10;
// A line edit's text margin on either side, pixels, inside its frame.
constexpr int kLineEditMargin = 2;
// The least room for the comment line and for the traces, pixels.
constexpr int kMinCommentWidth = 100;
constexpr int kMinDisplayHeight = 120;

// The height, pixels, of `lines` one-line paragraphs as `box` lays them out.
int LinesHeight(QPlainTextEdit& box, int lines) {
    // Overwrites the text of `box`, so the caller has to set the real text afterwards. Measuring
    // real paragraphs takes in the box's own font and line spacing.
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("X");
    // Newlines go between the entries only: ten lines give nine newlines and so ten blocks, with
    // no empty block at the end to be counted.
    box.setPlainText(text.join(QLatin1Char('\n')));
    QTextDocument* document = box.document();
    qreal height = 0;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
        height += document->documentLayout()->blockBoundingRect(block).height();
    // Rounded up, since a fraction of a pixel cut off here would leave the last line short of
    // room.
    return static_cast<int>(std::ceil(height));
}

// Hands back the pointer with its own type, so a widget can be made, named and stored in its
// member in one expression.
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

}  // namespace

// Needs m_experiment, which the display is built on, and runs before m_controller is made.
// Handlers that use the controller must therefore not fire in here: initial values are set before
// the signals are connected. Child coordinates are relative to the parent, a group box or
// `client`.
void TForm1::CreateControls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    // The designed size, for which the fixed coordinates below are meant. The constructor sizes
    // the window itself later.
    client->resize(628, 453);

    // The Record group has a second row under "Do Sweep" for the sweeps per click and the
    // "Fast" choice; the groups under it keep their designed sizes, kRowBelow lower.
    RecordGroup = Named(new QGroupBox(QStringLiteral("Record"), client), "RecordGroup");
    RecordGroup->setGeometry(8, 0, 137, 49 + kRowBelow);
    bRecord = Named(new QPushButton(QStringLiteral("Do Sweep"), RecordGroup), "bRecord");
    bRecord->setGeometry(8, 18, 121, 25);
    bRecord->setFont(BoldFont("Arial", 9));
    // Red while it can be pressed; the style's grey when disabled.
    QPalette red = bRecord->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        red.setColor(group, QPalette::ButtonText, Qt::red);
    bRecord->setPalette(red);
    bRecord->setToolTip(QStringLiteral("Run the sweeps (F5)"));
    connect(bRecord, &QPushButton::clicked, this, &TForm1::bRecordClick);
    edSweepCount = Named(new TValidatedEdit(RecordGroup), "edSweepCount");
    // Has to come before the width is worked out, because the copy of the model taken below is
    // what formats the widest count.
    SetUpSweepCountEdit(*edSweepCount);
    // Room for the largest count, " 1000 ", besides the frame and the text margins.
    ValidatedValue widest = edSweepCount->model();
    // `widest` is a copy, so the box keeps its own count while the largest one is formatted for
    // measuring.
    widest.SetValue(kMaxSweepsPerClick);
    // Frame and margin count twice, for the left and right sides, and 2 pixels are spare: with a
    // frame of 1 pixel the box is 2 * (1 + 2) + 2 = 8 pixels wider than the text.
    const int countWidth =
        edSweepCount->fontMetrics().horizontalAdvance(QString::fromStdString(widest.UpdateText())) +
        2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + kLineEditMargin) + 2;
    edSweepCount->setGeometry(8, 46, countWidth, 21);
    ckFast = Named(new QCheckBox(QStringLiteral("Fast"), RecordGroup), "ckFast");
    // Sized to its caption first, as the move below works back from the width and height.
    ckFast->adjustSize();
    // Set from the right, so a wider caption grows to the left, towards the count box: 50 pixels
    // wide, it starts at 80 and ends at 129, about where the button above ends. Vertically it is
    // centred on the 21 pixel count box; a height of 17 puts it at 46 + 2 = 48.
    ckFast->move(129 - ckFast->width() + 1, 46 + (21 - ckFast->height()) / 2);
    ckFast->setToolTip(
        QStringLiteral("Compute the sweeps without the live pace; each is drawn when stored"));

    StimGroup = Named(new QGroupBox(QStringLiteral(" Stimulus "), client), "StimGroup");
    // With kRowBelow at 22 this group starts at 70 and the Cursor group at 214, 145 pixels tall
    // and 65 pixels tall. The Drugs / Ions group follows at 286. A change of one height means
    // moving the groups under it.
    StimGroup->setGeometry(8, 48 + kRowBelow, 137, 145);
    rbNoStim = Named(new QRadioButton(QStringLiteral("No Stimulus"), StimGroup), "rbNoStim");
    rbNoStim->setGeometry(8, 18, 121, 17);
    // Checked before the toggled signals are connected: StimulusChanged uses MuscleStimGrp, which
    // is still null at this point.
    rbNoStim->setChecked(true);
    rbNerveStim =
        Named(new QRadioButton(QStringLiteral("Stimulate Nerve"), StimGroup), "rbNerveStim");
    rbNerveStim->setGeometry(8, 36, 121, 17);
    rbMuscleStim =
        Named(new QRadioButton(QStringLiteral("Stimulate Muscle"), StimGroup), "rbMuscleStim");
    rbMuscleStim->setGeometry(8, 54, 121, 17);
    for (QRadioButton* button : {rbNoStim, rbNerveStim, rbMuscleStim}) {
        // Changing the choice toggles two buttons, the old one off and the new one on. Acting on
        // the one switched on runs StimulusChanged once per change.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                StimulusChanged();
        });
    }

    MuscleStimGrp =
        Named(new QGroupBox(QStringLiteral(" Muscle Stimulus "), StimGroup), "MuscleStimGrp");
    // Placed inside the Stimulus group, so its coordinates count from that group's corner. The
    // first showEvent hides it, and StimulusChanged shows it while "Stimulate Muscle" is chosen.
    MuscleStimGrp->setGeometry(6, 74, 125, 65);
    auto* amplitudeLabel = new QLabel(QStringLiteral("Amplitude"), MuscleStimGrp);
    amplitudeLabel->setGeometry(6, 18, 52, 20);
    edAmplitude = Named(new TValidatedEdit(MuscleStimGrp), "edAmplitude");
    edAmplitude->setGeometry(60, 18, 59, 20);
    // The set-up works on the edit's model, so UpdateText comes after it to bring the box into
    // line with that model.
    SetUpStimulusAmplitude(edAmplitude->model());
    edAmplitude->UpdateText();
    auto* durationLabel = new QLabel(QStringLiteral("Duration"), MuscleStimGrp);
    durationLabel->setGeometry(6, 40, 52, 20);
    edDuration = Named(new TValidatedEdit(MuscleStimGrp), "edDuration");
    edDuration->setGeometry(60, 40, 59, 20);
    SetUpStimulusPulse(edDuration->model());
    edDuration->UpdateText();

    GroupBox2 = Named(new QGroupBox(QStringLiteral(" Cursor "), client), "GroupBox2");
    GroupBox2->setGeometry(8, 192 + kRowBelow, 137, 65);
    CursorMemo = Named(new QPlainTextEdit(GroupBox2), "CursorMemo");
    CursorMemo->setGeometry(6, 18, 125, 41);
    CursorMemo->setReadOnly(true);
    CursorMemo->setFont(BoldFont("Courier New", 9));
    CursorMemo->setStyleSheet(QStringLiteral("color: blue;"));
    // Without scroll bars the whole 125 by 41 pixels are left for the readout's text. With NoFocus
    // neither Tab nor a click moves the keyboard focus into it.
    CursorMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CursorMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CursorMemo->setFocusPolicy(Qt::NoFocus);

    // The status panel shows all of its lines, one per drug and per changed ion, unscrolled:
    // the box scrolls once the lines and the document's margins reach its last pixel.
    meStatus = Named(new QPlainTextEdit(), "meStatus");
    // Measured while the box has no parent yet, because the group's height below depends on it.
    // Margins and frame count at top and bottom. If ten lines took 150 pixels, with a margin of 4
    // and a frame of 1, this would be 150 + 8 + 2 + 2 = 162.
    const int statusHeight = LinesHeight(*meStatus, kStatusPanelLines) +
                             2 * static_cast<int>(meStatus->document()->documentMargin()) +
                             2 * meStatus->frameWidth() + 2;
    DrugsGrp = Named(new QGroupBox(QStringLiteral(" Drugs / Ions "), client), "DrugsGrp");
    // 18 pixels above the box for the group's title and 6 below it, but no less than the designed
    // 137: a box of 162 gives a group of 186.
    DrugsGrp->setGeometry(8, 264 + kRowBelow, 137, std::max(137, 18 + statusHeight + 6));
    // From here the group owns the box and deletes it along with itself.
    meStatus->setParent(DrugsGrp);
    // 24 is the 18 above and 6 below, so a group of 186 gives the box back its measured 162.
    meStatus->setGeometry(6, 18, 125, DrugsGrp->height() - 24);
    meStatus->setReadOnly(true);
    // Replaces the lines of X left from measuring; UpdateStatusPanel supplies the real contents
    // later.
    meStatus->setPlainText(QStringLiteral("meStatus"));
    meStatus->setFocusPolicy(Qt::NoFocus);

    Label1 = Named(new QLabel(QStringLiteral("Comments"), client), "Label1");
    Label1->setGeometry(152, 10, 66, 20);
    edIdentLine = Named(new QLineEdit(client), "edIdentLine");
    // The lower edge of this box, 8 + 24, plus a gap of 10 is where FormResize starts the display.
    // Its width is recomputed there as well.
    edIdentLine->setGeometry(224, 8, 249, 24);
    edIdentLine->setPlaceholderText(
        QString::fromLatin1(kCommentsHint.data(), static_cast<qsizetype>(kCommentsHint.size())));
    EdRecord = Named(new QLineEdit(QStringLiteral(" "), client), "EdRecord");
    EdRecord->setGeometry(480, 8, 97, 24);
    EdRecord->setMaxLength(kRecordNoteLength);
    // The box's two uses, where the student types.
    EdRecord->setToolTip(
        QStringLiteral("Note for the next sweeps: type it, then Do Sweep.\n"
                       "Enter also relabels the record on the display."));
    connect(edIdentLine, &QLineEdit::textChanged, this, &TForm1::edIdentLineChange);
    connect(EdRecord, &QLineEdit::textChanged, this, &TForm1::edIdentLineChange);
    // Key presses in the note go through TForm1::eventFilter, which lets EdRecordKeyPress act on
    // Enter and then passes the event on, so typing works as usual.
    EdRecord->installEventFilter(this);

    // Takes the experiment now and the controller later: the controller is itself built on this
    // display, and the constructor joins them with setController.
    pbDisplay = new TraceDisplay(*m_experiment, client);
    pbDisplay->setGeometry(152, 40, 473, 305);
    lbTMin = Named(new QLabel(client), "lbTMin");
    lbTMax = Named(new QLabel(client), "lbTMax");
    lbZeroCursor = Named(new QLabel(QStringLiteral("t0"), client), "lbZeroCursor");
    for (QLabel* label : {lbTMin, lbTMax, lbZeroCursor})
        label->setFont(BoldFont("Arial", 8));
    lbTMin->setText(QStringLiteral("    0 ms"));
    lbTMax->setText(QStringLiteral("    0 ms"));
    // After text and font are set, as both decide the size. The height of lbTMax matters beyond
    // the label: FormResize and MinimumClientSize keep a strip of that height under the display.
    for (QLabel* label : {lbTMin, lbTMax, lbZeroCursor})
        label->adjustSize();
    lbZeroCursor->hide();  // shown under its cursor line by the first redraw
    pbDisplay->setLabels(lbTMin, lbTMax, lbZeroCursor);
    connect(pbDisplay, &TraceDisplay::doubleClicked, this, &TForm1::pbDisplayDblClick);

    PlaybackGroup = Named(new QGroupBox(QStringLiteral(" Playback "), client), "PlaybackGroup");
    PlaybackGroup->setGeometry(152, 368, 465, 65);
    ScrollRecord = Named(new QScrollBar(Qt::Horizontal, PlaybackGroup), "ScrollRecord");
    ScrollRecord->setGeometry(8, 18, 113, 17);
    // Range and value are set before the connection below. The scroll bar's default value of 0 is
    // moved to 1 here, and that change would otherwise reach ScrollRecordChange while m_controller
    // is still null.
    ScrollRecord->setRange(1, 1);
    ScrollRecord->setValue(1);
    connect(ScrollRecord, &QScrollBar::valueChanged, this, &TForm1::ScrollRecordChange);
    edRecordNum = Named(new TRangeEdit(PlaybackGroup), "edRecordNum");
    edRecordNum->setGeometry(128, 16, 67, 21);
    // Two whole numbers, the record and the number of records: 3 and 12 are formatted as "3 /12".
    // Set before ShowNoRecordNumber puts the first pair into the field.
    edRecordNum->SetNumberFormat(QStringLiteral("%.0f /%.0f"));
    edRecordNum->SetScale(1);
    ShowNoRecordNumber();
    // The key is passed by reference so that the handler can change it: edRecordNumKeyPress sets
    // it to 0 when Enter is pressed on text without a digit.
    edRecordNum->OnKeyPress = [this](int& key) { edRecordNumKeyPress(key); };
    ckAutoErase =
        Named(new QCheckBox(QStringLiteral("Display Auto Erase"), PlaybackGroup), "ckAutoErase");
    ckAutoErase->setGeometry(8, 40, 140, 19);
    ckAutoErase->setChecked(true);
    // `clicked` comes from a click and, unlike `toggled`, not from setChecked, so setting the box
    // in code does not call the controller.
    connect(ckAutoErase, &QCheckBox::clicked, this, &TForm1::ckAutoEraseClick);
    lbDisplayDuration =
        Named(new QLabel(QStringLiteral("Simulation Time"), PlaybackGroup), "lbDisplayDuration");
    // Only sized here, like the field after it; FormResize places the pair at the right end of the
    // group.
    lbDisplayDuration->adjustSize();
    edDisplayDuration = Named(new TValidatedEdit(PlaybackGroup), "edDisplayDuration");
    edDisplayDuration->resize(73, 21);
    SetUpDisplayDuration(edDisplayDuration->model());
    edDisplayDuration->UpdateText();
    // On Enter the handler replaces the typed time by a whole number of the model's time steps.
    edDisplayDuration->OnKeyPress = [this](int& key) { edDisplayDurationKeyPress(key); };

    // The pairs form a chain and their order counts, since a call places its second widget
    // directly after its first. To insert a control, split the link at that place into two calls.
    setTabOrder(bRecord, edSweepCount);
    setTabOrder(edSweepCount, ckFast);
    setTabOrder(ckFast, rbNoStim);
    setTabOrder(rbNoStim, edAmplitude);
    setTabOrder(edAmplitude, edDuration);
    setTabOrder(edDuration, edIdentLine);
    setTabOrder(edIdentLine, EdRecord);
    setTabOrder(EdRecord, ScrollRecord);
    setTabOrder(ScrollRecord, edRecordNum);
    setTabOrder(edRecordNum, ckAutoErase);
    setTabOrder(ckAutoErase, edDisplayDuration);
}

// Must run before CreateShortcuts, which sets keys on the items made here. The menus own their
// actions; the members are plain pointers to them.
void TForm1::CreateMenus() {
    // The designed items, with the newer ones beside the items they go with; Exit comes last,
    // and every item has its own access key.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    New1 = file->addAction(QStringLiteral("&New Experiment"), this, &TForm1::New1Click);
    mnNewSequence = file->addAction(QStringLiteral("New Experiment with Se&quence Number..."), this,
                                    &TForm1::mnNewSequenceClick);
    mnOpenExercise =
        file->addAction(QStringLiteral("&Open Exercise..."), this, &TForm1::mnOpenExerciseClick);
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
    mnLabReport =
        file->addAction(QStringLiteral("La&b Report..."), this, &TForm1::mnLabReportClick);
    Print1 = file->addAction(QStringLiteral("&Print..."), this, &TForm1::Print1Click);
    PrintSetup1 =
        file->addAction(QStringLiteral("P&rint Setup..."), this, &TForm1::PrintSetup1Click);
    file->addSeparator();
    // Goes through QWidget::close, so closeEvent asks its questions just as it does for the
    // window's close button.
    Exit1 = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    ZoomInOut1 = view->addAction(QStringLiteral("&Zoom In"), this, &TForm1::ZoomInOut1Click);
    ZoomOut1 = view->addAction(QStringLiteral("Zoom Out"), this, &TForm1::ZoomOut1Click);
    AddShowModelValuesItem(view);

    QMenu* drugs = menuBar()->addMenu(QStringLiteral("Drugs"));
    // The position in Drugs() ties the parts together: it picks the caption and name, the slot in
    // mnDrugs and the argument of DrugClick. It is captured by value, so each item keeps its own
    // number after the loop has moved on.
    for (int i = 0; i < static_cast<int>(kDrugCount); ++i) {
        const DrugInfo& drug = Drugs()[i];
        QAction* item =
            drugs->addAction(QString::fromLatin1(drug.MenuCaption.data(),
                                                 static_cast<qsizetype>(drug.MenuCaption.size())),
                             this, [this, i] { DrugClick(i); });
        // Needed before the lookup below, which finds the six items by object name with findChild;
        // a name that matches no item would leave its member null.
        item->setObjectName(QString::fromLatin1(drug.MenuItemName.data(),
                                                static_cast<qsizetype>(drug.MenuItemName.size())));
        mnDrugs[static_cast<size_t>(i)] = item;
    }
    // The designed names of the six items the program first had.
    for (const auto& [member, name] :
         {std::pair{&mnTub, "mnTub"}, std::pair{&mnTTX, "mnTTX"}, std::pair{&mnCTX, "mnCTX"},
          std::pair{&mnNEO, "mnNEO"}, std::pair{&mnDAP, "mnDAP"}, std::pair{&mnSUX, "mnSUX"}})
        *member = drugs->findChild<QAction*>(QString::fromLatin1(name));
    drugs->addSeparator();
    mnWash = drugs->addAction(QStringLiteral("Remove All Drugs"), this, &TForm1::mnWashClick);

    // An action directly on the menu bar, without a menu under it, so one click opens the dialog.
    Ions1 = menuBar()->addAction(QStringLiteral("Ions"), this, &TForm1::Ions1Click);

    QMenu* analysis = menuBar()->addMenu(QStringLiteral("&Analysis"));
    mnMeasurements =
        analysis->addAction(QStringLiteral("&Measurements..."), this, &TForm1::mnMeasurementsClick);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    Contents1 = help->addAction(QStringLiteral("&Contents"), this, &TForm1::Contents1Click);
    About1 = help->addAction(QStringLiteral("&About..."), this, &TForm1::About1Click);

    // The table copies the pointers, so it has to stand after the last item is made. The drug
    // items are missing from it because the loop above has named them.
    const std::pair<QAction*, const char*> names[] = {{New1, "New1"},
                                                      {mnLoadExperiment, "mnLoadExperiment"},
                                                      {mnSaveExperiment, "mnSaveExperiment"},
                                                      {Print1, "Print1"},
                                                      {PrintSetup1, "PrintSetup1"},
                                                      {Exit1, "Exit1"},
                                                      {ZoomInOut1, "ZoomInOut1"},
                                                      {ZoomOut1, "ZoomOut1"},
                                                      {mnWash, "mnWash"},
                                                      {Ions1, "Ions1"},
                                                      {Contents1, "Contents1"},
                                                      {About1, "About1"},
                                                      {mnExportRecords, "mnExportRecords"},
                                                      {mnExportPicture, "mnExportPicture"},
                                                      {mnMeasurements, "mnMeasurements"},
                                                      {mnOpenExercise, "mnOpenExercise"},
                                                      {mnLabReport, "mnLabReport"},
                                                      {mnNewSequence, "mnNewSequence"}};
    for (const auto& [action, name] : names)
        action->setObjectName(QString::fromLatin1(name));
}

void TForm1::CreateShortcuts() {
    // The standard keys are looked up by Qt for the platform it runs on, so the actual key
    // combination can differ between systems.
    New1->setShortcut(QKeySequence::New);
    mnLoadExperiment->setShortcut(QKeySequence::Open);
    mnSaveExperiment->setShortcut(QKeySequence::Save);
    Print1->setShortcut(QKeySequence::Print);
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Contents1->setShortcut(QKeySequence::HelpContents);
    mnMeasurements->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // F5 is "Do Sweep" (or "Stop" during a series) whatever the button's text.
    auto* doSweep = new QShortcut(QKeySequence(Qt::Key_F5), this);
    doSweep->setObjectName(QStringLiteral("DoSweepShortcut"));
    // Pressing the button in code emits its clicked signal, so the key takes the same path as the
    // mouse: bRecordClick stops a running series or else requests sweeps. While the button is
    // disabled the key does nothing.
    connect(doSweep, &QShortcut::activated, this, [this] {
        if (bRecord->isEnabled())
            bRecord->click();
    });
    // Page Up and Page Down step through the records.
    auto* previous = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    // Steps from the controller's own position, not from the scroll bar's. No limit is applied
    // here: at position 1 this asks for record 0, and what then happens is up to SelectRecord.
    connect(previous, &QShortcut::activated, this,
            [this] { m_controller->SelectRecord(m_controller->recordScroll().Position - 1); });
    auto* next = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this,
            [this] { m_controller->SelectRecord(m_controller->recordScroll().Position + 1); });

    // For screen readers. No label is set as the buddy of an entry field, so the name here says
    // what the field holds, with the unit for amplitude, duration and simulation time.
    const std::pair<QWidget*, const char*> names[] = {
        {bRecord, "Do Sweep"},
        {edSweepCount, "Sweeps per click"},
        {ckFast, "Fast sweeps"},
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

// Uses the sizes the controls have when it is called, so CreateControls must have run. The
// constructor makes the result the minimum of the central widget and also the lower bound of the
// window's first size.
QSize TForm1::MinimumClientSize() const {
    const int left = RecordGroup->x() + RecordGroup->width() + 10;
    // The playback group's controls side by side: the record field, then "Simulation Time"
    // and its field at the right.
    const int playbackWidth =
        std::max(edRecordNum->geometry().right(), ckAutoErase->geometry().right()) + 10 +
        lbDisplayDuration->width() + 2 + edDisplayDuration->width() + 5 +
        (PlaybackGroup->width() - PlaybackGroup->contentsRect().width());
    // The comment line keeps room for a few words beside the record note.
    const int headerWidth = edIdentLine->x() + kMinCommentWidth + 5 + EdRecord->width() - left;
    // The wider of the two rows decides. The comment row needs 224 + 100 + 5 + 97 - 155 = 271. The
    // playback row needs 194 + 10 + 2 + 73 + 5 = 284 plus its label and the group's frame, so it
    // wins. The left column's 155 and a right margin of 20 are then added.
    const int width = left + std::max(playbackWidth, headerWidth) + 20;
    // The Drugs / Ions group is the lowest in the left column: starting at 286 and 186 tall, it
    // needs 286 + 186 + 8 = 480 pixels.
    const int leftColumn = DrugsGrp->y() + DrugsGrp->height() + 8;
    // The same stack FormResize lays out, with the display at its least height: 8 + 24 + 10 + 120
    // + 5 + 65 + 20 = 252 pixels plus the height of the time label.
    const int right = edIdentLine->y() + edIdentLine->height() + 10 + kMinDisplayHeight +
                      lbTMax->height() + 5 + PlaybackGroup->height() + 20;
    return QSize(width, std::max(leftColumn, right));
}

// Keeps the left column as it is and gives the remaining room to the right side: the playback
// group sits at the bottom, the display fills the space above it, and the note and comment boxes
// share the top row. Later steps read positions set by earlier ones, so their order matters.
void TForm1::FormResize() {
    QWidget* client = centralWidget();
    // Does nothing if called before CreateControls has made the central widget and the display.
    if (client == nullptr || pbDisplay == nullptr)
        return;
    const int width = client->width();
    const int height = client->height();
    const int left = RecordGroup->x() + RecordGroup->width() + 10;
    const int top = edIdentLine->y() + edIdentLine->height() + 10;
    // At the designed width of 628 this is 628 - 155 - 20 = 453. The floor of 20 keeps the width
    // positive in a very narrow window.
    const int displayWidth = std::max(width - left - 20, 20);
    // Placed before the display, whose height is measured down to this group's upper edge. At a
    // height of 453 it starts at 453 - 65 - 20 = 368.
    PlaybackGroup->setGeometry(left, height - PlaybackGroup->height() - 20, displayWidth,
                               PlaybackGroup->height());
    // What is left between the top row and the playback group, less the strip for the time labels:
    // with a label 13 pixels high, 368 - 42 - 13 - 5 = 308.
    const int displayHeight = std::max(PlaybackGroup->y() - top - lbTMax->height() - 5, 20);
    pbDisplay->setGeometry(left, top, displayWidth, displayHeight);
    // Reads the group's inner width, so the group must have its new size by now. The label on the
    // next line is then set from this field's new position.
    edDisplayDuration->move(PlaybackGroup->contentsRect().width() - edDisplayDuration->width() - 5,
                            16);
    lbDisplayDuration->move(edDisplayDuration->x() - lbDisplayDuration->width() - 2, 19);
    // Lines up the note's right edge with the display's: 453 + 155 - 97 = 511 at the designed
    // width. The comment box then stretches to 5 pixels before it, 511 - 224 - 5 = 282 wide.
    EdRecord->move(displayWidth + left - EdRecord->width(), EdRecord->y());
    edIdentLine->resize(std::max(EdRecord->x() - edIdentLine->x() - 5, 20), edIdentLine->height());
    // The controller is made after the controls, so a resize in between has nothing to redraw yet.
    // Otherwise the traces are requested anew, as they were drawn for the old size.
    if (m_controller != nullptr)
        m_controller->RequestFullRedraw();
}

}  // namespace talvane
