/*
 * Exercises picture export, CSV export of records and the blank fields of the quantal panel
 * against one experiment of 16 sweeps, recorded once before the tests. The tests share that
 * experiment and change which records are displayed and which is current, so a test that depends
 * on these sets them first. Where an export opens dialogs, the test queues an action for the
 * dialog before it calls the export, because the call does not return until the dialog is closed.
 * Files go to a temporary folder that lasts as long as the test object's run.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include "core/analysis/MeasurementExport.h"
#include "core/analysis/QuantalAnalysis.h"
#include "core/analysis/RecordValues.h"
#include "core/app/Experiment.h"
#include "core/app/RecordingSweepView.h"
#include "core/app/SweepController.h"
#include "core/model/FakeSweepInputs.h"
#include "core/numbers/NumberFormat.h"
#include "gui/analysis/AnalysisCharts.h"
#include "gui/analysis/AnalysisTestSupport.h"
#include "gui/analysis/ExportRecords.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/analysis/QuantalPanel.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/DisplayPicture.h"
#include "gui/display/PictureExport.h"
#include "gui/display/PictureFile.h"
#include "gui/display/TraceDisplay.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

// The records of the run every test reads.
constexpr int kNormalNerve = 3;  // records 1-3: nerve stimulus, normal bath
// The counts fix the record numbers: the order of the batches in initTestCase must follow the
// order of these constants, or the numbers used in the tests point at other conditions.
constexpr int kLowCaNerve = 8;   // records 4-11: nerve stimulus, 1 mM Ca, 4 mM Mg
constexpr int kLowCaNone = 3;    // records 12-14: no stimulus, same bath
constexpr int kHighK = 2;        // records 15-16: no stimulus, 20 mM K+
// 3 + 8 + 3 + 2 = 16, so 17 is the first number with no record, which exportRecordsUnreadable asks
// for.
constexpr int kRecords = kNormalNerve + kLowCaNerve + kLowCaNone + kHighK;
// 3 + 1 = 4. The picture test uses the record after it, 5, together with record 1 from the normal
// bath.
constexpr int kFirstLowCa = kNormalNerve + 1;
constexpr int kLastLowCa = kNormalNerve + kLowCaNerve;

using testing::ParsesAsSvg;
using testing::ReadFile;
using testing::Run;
using testing::SaveShot;

// Rejects the topmost modal dialog again and again, since closing one can uncover another beneath
// it. The limit of ten ends the loop if a dialog stays open after reject(). A modal widget that is
// no QDialog stops it at once.
void CloseModalDialogs() {
    for (int i = 0; i < 10; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        dialog->reject();
    }
}

// Runs `act` on the modal dialog named `objectName` as soon as it is open, from the event
// loop of the exec() that shows it.
void WhenDialogOpens(const QString& objectName, std::function<void(QDialog*)> act,
                     int attemptsLeft = 300) {
    // One look every 10 ms. With 300 attempts left that is about 3 seconds before giving up. The
    // lambda is mutable so that `act` can be moved on to the next attempt.
    QTimer::singleShot(10, [objectName, act = std::move(act), attemptsLeft]() mutable {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->objectName() == objectName) {
            act(dialog);
            // A failed check inside `act` returns from `act` alone and would leave the dialog
            // open, with the exec() beneath it waiting for ever. Closing the dialogs lets the test
            // function go on to its end.
            if (QTest::currentTestFailed())
                CloseModalDialogs();
        } else if (attemptsLeft > 0) {
            // Another modal dialog may still be in front, as when the size dialog is awaited while
            // the file dialog is open. A different name therefore counts as not yet open, not as a
            // failure.
            WhenDialogOpens(objectName, std::move(act), attemptsLeft - 1);
        } else {
            // The dialogs are closed before the failure is reported, because QFAIL returns from
            // the lambda and nothing after it would run.
            CloseModalDialogs();
            QFAIL(qPrintable(QStringLiteral("dialog did not open: ") + objectName));
        }
    });
}

// Types `name` into a file dialog's name box in `folder` and presses Enter.
void TypeFileName(QDialog* dialog, const QString& folder, const QString& name) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    QVERIFY(files != nullptr);
    // The search for the name box below works only on Qt's own dialog; a native one has no such
    // child widget.
    QVERIFY(files->testOption(QFileDialog::DontUseNativeDialog));
    files->setDirectory(folder);
    auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    // The dialog may have proposed a name, and typed keys would be added to it.
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class AnalysisWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pictureMatchesTheDisplay();
    void pictureLeavesTheExperimentAsItWas();
    void pictureFiles_data();
    void pictureFiles();
    void pictureFileThatCannotBeWritten();
    void exportPictureDialogs();
    void exportPictureCancelled();

    void exportRecordsRange();
    void exportRecordsDisplayed();
    void exportRecordsWithoutRecords();
    void exportRecordsUnreadable();

    void quantalFieldsBlankWithoutAValue();

  private:
    template <typename T>
    T* child(QWidget* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        // Names the missing widget in the log; the null pointer is still returned, so a caller
        // that uses it unchecked crashes just after this message.
        if (found == nullptr)
            qWarning("no child %s", name);
        return found;
    }

    // Shared by the tests and rebuilt for none of them. What one test changes in the experiment is
    // still there for the next.
    std::unique_ptr<Run> m_run;
    std::unique_ptr<testing::TempDir> m_dir;
    QString m_folder;
};

void AnalysisWidgetTest::initTestCase() {
    // Set before the first widget or picture is made, so that labels are measured with the same
    // requested font throughout.
    QApplication::setFont(QFont(QStringLiteral("Arial"), 8));
    m_dir = std::make_unique<testing::TempDir>();
    m_folder = QString::fromStdString(m_dir->path());

    m_run = std::make_unique<Run>();
    Run& run = *m_run;
    run.sweeps(kNormalNerve, StimulusMode::Nerve);
    // sweeps() returns only after the controller has stopped ticking, so values set between two
    // batches apply to the later batch. Nothing here puts calcium and magnesium back before the
    // potassium batch.
    run.experiment.Model.CaOut = 1.0f;
    run.experiment.Model.MgOut = 4.0f;
    run.sweeps(kLowCaNerve, StimulusMode::Nerve);
    run.sweeps(kLowCaNone, StimulusMode::None);
    run.experiment.Model.KOut = 20.0f;
    run.sweeps(kHighK, StimulusMode::None);
    // A batch cut short is caught here, before tests that address records by number. Qt Test skips
    // the test functions when initTestCase fails.
    QCOMPARE(run.experiment.FileHeader.NumRecords, kRecords);
    QVERIFY(run.prompter.warnings.empty());
}

void AnalysisWidgetTest::cleanupTestCase() {
    m_run.reset();
    m_dir.reset();
}

void AnalysisWidgetTest::init() {
    // The prompter collects warnings across tests. Several tests compare the whole list, so each
    // starts with an empty one.
    m_run->prompter.warnings.clear();
}

void AnalysisWidgetTest::cleanup() {
    // A test that stopped at a failed check may have left a dialog open, which would block input
    // to the windows of the next test.
    CloseModalDialogs();
}

// Draws the same two records twice, through a TraceDisplay as large as the trace area and through
// DrawDisplayPicture, and compares the results pixel by pixel. The labels and scale bars outside
// that area have no counterpart in the display, so they are measured in the picture itself.
void AnalysisWidgetTest::pictureMatchesTheDisplay() {
    Experiment& e = m_run->experiment;
    const QSize pictureSize(473, 330);
    QImage picture(pictureSize, QImage::Format_RGB32);
    // Black to begin with, so ground that the drawing fails to paint counts as dark and fails the
    // check that the corner under the margin is light.
    picture.fill(Qt::black);
    const ChannelViews& views = m_run->view.View().Channel;
    const QRect area = DisplayPictureTraceArea(picture, pictureSize, e, views);
    // The signal bar's margin on the left, the time labels' strip below.
    QCOMPARE(area.top(), 0);
    QVERIFY2(area.left() > 20 && area.left() < 80, qPrintable(QString::number(area.left())));
    // QRect::right() is left + width - 1, so the area reaches the last column, 472 of a picture
    // 473 wide.
    QCOMPARE(area.right(), pictureSize.width() - 1);
    QVERIFY(area.height() > 250 && area.height() < pictureSize.height());

    // Records 1 and 5 superimposed, 5 current, as the display draws them.
    e.DisplayedRecords.Clear();
    e.DisplayedRecords.UpdateDisplayedRecords(1);
    e.DisplayedRecords.UpdateDisplayedRecords(kFirstLowCa + 1);
    // Says which of the two records is the current one; the display below must then draw record 1
    // in aqua and record 5 in blue to match.
    e.DisplayedRecords.CurrentRecord = kFirstLowCa + 1;
    QWidget window;
    auto* display = new TraceDisplay(e, &window);
    // Both drawings must use the same scales, or the traces could not fall on the same pixels.
    display->View() = m_run->view.View();
    // The scales are fitted to the size in pixels, so the display gets exactly the size of the
    // trace area.
    display->setGeometry(QRect(QPoint(0, 0), area.size()));
    window.resize(area.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    display->EraseDisplay();
    display->InitDisplay();
    const std::optional<Record> first = e.ReadRecord(1);
    QVERIFY(first);
    // Record 1 goes first so that the current record's blue lies on top where the traces cross;
    // the other order would change the pixels at each crossing.
    display->PlotRecord(*first, kAqua);
    // Loads record 5 into e.CurrentRecord, which is plotted next and whose sample interval the
    // time bar is worked out from further down.
    QVERIFY(e.MakeCurrentRecord(kFirstLowCa + 1));
    display->PlotRecord(e.CurrentRecord, kBlue);
    display->DrawChannelNames();
    display->DrawBaseline();

    QPainter painter(&picture);
    DrawDisplayPicture(painter, pictureSize, e, views);
    // Painting has to be finished before the image is read.
    painter.end();

    // The trace area is the display, pixel for pixel.
    const QImage shown = display->image();
    int bluePixels = 0;
    int aquaPixels = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            // Only x is shifted: the area starts at row 0, as checked above, so rows are the same
            // in both images.
            const QRgb p = picture.pixel(area.left() + x, y);
            if (p != shown.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
            bluePixels += p == qRgb(0, 0, 255);
            aquaPixels += p == qRgb(0, 255, 255);
        }
    }
    // Two blank images would also match. Counting the exact trace colours shows that both records
    // were really drawn.
    QVERIFY(bluePixels > 300);
    QVERIFY(aquaPixels > 300);

    // The time labels under the traces: dark text at both ends of the strip.
    auto darkIn = [&](int x0, int x1) {
        for (int y = area.height(); y < pictureSize.height(); ++y) {
            for (int x = x0; x < x1; ++x) {
                if (qGray(picture.pixel(x, y)) < 100)
                    return true;
            }
        }
        return false;
    };
    QVERIFY(darkIn(area.left(), area.left() + 40));
    // Nothing dark may stand in the corner below the margin, so the first time label has to begin
    // within the trace area's width.
    QVERIFY(!darkIn(0, area.left()));
    QVERIFY(darkIn(pictureSize.width() - 60, pictureSize.width()));

    // The bars are the longest black lines outside the trace area: 10 mV in the margin, up
    // from the plot's lowest row, and 1 ms in the strip, on the scales the display shows.
    auto blackRun = [&](QPoint from, QPoint step) {
        // Counts exactly black pixels from `from` onwards, one `step` at a time. The bounds are
        // tested first, since pixel() must not be asked for a point outside the image.
        int run = 0;
        for (QPoint p = from; picture.rect().contains(p) && picture.pixel(p) == qRgb(0, 0, 0);
             p += step)
            ++run;
        return run;
    };
    const ChannelView& channel = views[0];
    // Converts 10 mV to digitised levels, then to rows. If a level were 0.05 mV and the display
    // spanned 4000 levels over 300 rows, 10 mV would be 200 levels and the bar 200 * 300 / 4000 =
    // 15 rows.
    const double levelsPer10mV = 10 / e.Channel[0].UnitsPerLevel;
    const int signalBar =
        static_cast<int>(levelsPer10mV * area.height() / (channel.yMax - channel.yMin));
    // The sample interval is in seconds. At 20 microseconds 1 ms is 50 samples; with 500 samples
    // across 400 columns the bar would be 50 * 400 / 500 = 40 columns.
    const double samplesPerMs = 1e-3 / e.CurrentRecord.Header.SampleInterval;
    const int timeBar =
        static_cast<int>(samplesPerMs * area.width() / (channel.xMax - channel.xMin));
    // With shorter bars the stroke of a letter could be the longest black run, and the comparisons
    // below would measure that instead.
    QVERIFY(signalBar >= 8 && timeBar >= 30);
    int longestUp = 0;
    for (int x = 0; x < area.left(); ++x)
        longestUp = std::max(longestUp, blackRun(QPoint(x, area.bottom()), QPoint(0, -1)));
    // A line between two points n pixels apart paints both ends, so it covers n + 1 pixels.
    QCOMPARE(longestUp, signalBar + 1);
    int longestAcross = 0;
    // The row of the time bar is not known here, so each pixel of the strip is tried as a start.
    // The longest run is found from the bar's left end.
    for (int y = area.bottom() + 1; y < pictureSize.height(); ++y) {
        for (int x = area.left(); x < pictureSize.width(); ++x)
            longestAcross = std::max(longestAcross, blackRun(QPoint(x, y), QPoint(1, 0)));
    }
    QCOMPARE(longestAcross, timeBar + 1);
    if (!qEnvironmentVariable("TALVANE_SCREENSHOT_DIR").isEmpty())
        picture.save(qEnvironmentVariable("TALVANE_SCREENSHOT_DIR") +
                     QStringLiteral("/picture.png"));
}

void AnalysisWidgetTest::pictureLeavesTheExperimentAsItWas() {
    Experiment& e = m_run->experiment;
    e.DisplayedRecords.Clear();
    e.DisplayedRecords.UpdateDisplayedRecords(2);
    e.DisplayedRecords.UpdateDisplayedRecords(3);
    // Record 7 is current but not displayed, while 2 and 3 are displayed. Drawing that loaded
    // those two and left the last one in place would change the buffer and the header values saved
    // below.
    QVERIFY(e.MakeCurrentRecord(7));
    // A copy, because the buffer itself is what drawing might overwrite.
    const std::vector<int16_t> buffer = e.SweepBuffer;
    const float recordNumber = e.CurrentRecord.Header.Number;
    const int fileRecord = e.FileHeader.RecordNum;
    const float unitsPerLevel = e.Channel[0].UnitsPerLevel;
    const ChannelViews& views = m_run->view.View().Channel;
    // `views` refers to the live view, so the two numbers are copied to have something to compare
    // it with afterwards.
    const int left = views[0].Left, bottom = views[0].Bottom;

    QImage picture(800, 600, QImage::Format_RGB32);
    QPainter painter(&picture);
    DrawDisplayPicture(painter, picture.size(), e, views);
    painter.end();
    QVERIFY(e.SweepBuffer == buffer);
    QCOMPARE(e.CurrentRecord.Header.Number, recordNumber);
    QCOMPARE(e.FileHeader.RecordNum, fileRecord);
    QCOMPARE(e.Channel[0].UnitsPerLevel, unitsPerLevel);
    QCOMPARE(views[0].Left, left);
    QCOMPARE(views[0].Bottom, bottom);

    // A picture too small for traces is white, and drawing it is no fault.
    QImage tiny(40, 10, QImage::Format_RGB32);
    // Starts black so that the white pixel checked below must have come from the drawing.
    tiny.fill(Qt::black);
    QPainter tinyPainter(&tiny);
    DrawDisplayPicture(tinyPainter, tiny.size(), e, views);
    tinyPainter.end();
    QCOMPARE(tiny.pixel(20, 5), qRgb(255, 255, 255));
}

void AnalysisWidgetTest::pictureFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("start");
    // The hex escape ends before the P, which is no hex digit, so the text is the byte 0x89
    // followed by PNG.
    QTest::newRow("png") << "picture.png" << int(PictureFormat::Png) << QByteArray("\x89PNG");
    QTest::newRow("svg") << "picture.svg" << int(PictureFormat::Svg) << QByteArray("<?xml");
    QTest::newRow("pdf") << "picture.pdf" << int(PictureFormat::Pdf) << QByteArray("%PDF");
}

void AnalysisWidgetTest::pictureFiles() {
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(QByteArray, start);
    // The upper-case name shows that the extension is recognised whatever its case.
    QCOMPARE(PictureFormatOfPath(name.toUpper()), std::optional(PictureFormat(format)));
    const QString path = m_folder + QStringLiteral("/") + name;
    // Filled in by the drawing function, which is told the size to draw at by WritePictureFile
    // rather than by the test.
    QSize drawnAt;
    QVERIFY(WritePictureFile(
        path, PictureFormat(format), QSize(300, 200),
        [&](QPainter& painter, QSize size) {
            drawnAt = size;
            DrawDisplayPicture(painter, size, m_run->experiment, m_run->view.View().Channel);
        },
        QStringLiteral("Test picture")));
    const QByteArray bytes = ReadFile(path);
    QVERIFY(bytes.startsWith(start));
    // The size handed to the drawing may be one off in either direction. The PNG file itself must
    // have exactly the size asked for.
    QVERIFY(std::abs(drawnAt.width() - 300) <= 1 && std::abs(drawnAt.height() - 200) <= 1);
    if (PictureFormat(format) == PictureFormat::Png)
        QCOMPARE(QImage(path).size(), QSize(300, 200));
    if (PictureFormat(format) == PictureFormat::Svg)
        QVERIFY(ParsesAsSvg(bytes));
    const QString shots = qEnvironmentVariable("TALVANE_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        // QFile::copy does not overwrite, so a shot from an earlier run has to go first.
        QFile::remove(shots + QStringLiteral("/") + name);
        QFile::copy(path, shots + QStringLiteral("/") + name);
    }
}

void AnalysisWidgetTest::pictureFileThatCannotBeWritten() {
    QVERIFY(!PictureFormatOfPath(QStringLiteral("picture.jpg")));
    // A good file is written first, so that the failing attempt on the same path has something it
    // could damage.
    const QString path = m_folder + QStringLiteral("/keep.png");
    QVERIFY(WritePictureFile(
        path, PictureFormat::Png, QSize(50, 50), [](QPainter&, QSize) {}, QString()));
    const QByteArray before = ReadFile(path);
    // Nothing to draw on: the file stays as it was.
    QVERIFY(!WritePictureFile(
        path, PictureFormat::Png, QSize(0, 50), [](QPainter&, QSize) {}, QString()));
    QCOMPARE(ReadFile(path), before);
    // The folder `missing` is not there, so no file can be made in it.
    QVERIFY(!WritePictureFile(
        m_folder + QStringLiteral("/missing/p.svg"), PictureFormat::Svg, QSize(50, 50),
        [](QPainter&, QSize) {}, QString()));
}

// Goes through both dialogs in turn: the file dialog gives name and format, then the size dialog
// gives width and height. The two flags show that both actions really ran.
void AnalysisWidgetTest::exportPictureDialogs() {
    bool sawFiles = false;
    bool sawSize = false;
    WhenDialogOpens(QStringLiteral("ExportPictureDialog"), [&](QDialog* dialog) {
        sawFiles = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Picture"));
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QCOMPARE(files->nameFilters(), QStringList({QStringLiteral("PNG image (*.png)"),
                                                    QStringLiteral("SVG drawing (*.svg)"),
                                                    QStringLiteral("PDF document (*.pdf)")}));
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
        // Queued before the file name is typed, because Return closes the file dialog and the size
        // dialog then opens inside the same ExportPicture call. This action runs after the
        // enclosing lambda has returned, so it may refer to the test's variables but not to that
        // lambda's own.
        WhenDialogOpens(QStringLiteral("PictureSizeDialog"), [&](QDialog* sizeDialog) {
            sawSize = true;
            QCOMPARE(sizeDialog->windowTitle(), QStringLiteral("Picture Size"));
            auto* width = sizeDialog->findChild<QSpinBox*>(QStringLiteral("sbWidth"));
            auto* height = sizeDialog->findChild<QSpinBox*>(QStringLiteral("sbHeight"));
            // The boxes start at the size passed to ExportPicture below.
            QCOMPARE(width->value(), 473);
            QCOMPARE(height->value(), 305);
            SaveShot(sizeDialog, QStringLiteral("picture-size"));
            width->setValue(320);
            height->setValue(240);
            QTest::mouseClick(sizeDialog->findChild<QPushButton*>(QStringLiteral("bOK")),
                              Qt::LeftButton);
        });
        // The name typed next has no extension, so the filter chosen here decides between the
        // formats and supplies .svg.
        files->selectNameFilter(QStringLiteral("SVG drawing (*.svg)"));
        TypeFileName(dialog, m_folder, QStringLiteral("display"));
    });
    QVERIFY(ExportPicture(nullptr, m_run->experiment, m_run->view.View().Channel, m_run->prompter,
                          QSize(473, 305)));
    QVERIFY(sawFiles && sawSize);
    const QByteArray bytes = ReadFile(m_folder + QStringLiteral("/display.svg"));
    QVERIFY(ParsesAsSvg(bytes));
    // The changed size must reach the file, not the 473 by 305 proposed. At 96 dots per inch 320
    // pixels are 320 * 25.4 / 96 = 84.6667 mm; either way of stating the size is accepted.
    QVERIFY(bytes.contains("width=\"84.6667mm\"") || bytes.contains("viewBox=\"0 0 320 240\""));
    QVERIFY(m_run->prompter.warnings.empty());

    // A typed extension chooses the format whatever the filter.
    WhenDialogOpens(QStringLiteral("ExportPictureDialog"), [&](QDialog* dialog) {
        WhenDialogOpens(QStringLiteral("PictureSizeDialog"),
                        [](QDialog* sizeDialog) { sizeDialog->accept(); });
        TypeFileName(dialog, m_folder, QStringLiteral("display.pdf"));
    });
    QVERIFY(ExportPicture(nullptr, m_run->experiment, m_run->view.View().Channel, m_run->prompter,
                          QSize(473, 305)));
    QVERIFY(ReadFile(m_folder + QStringLiteral("/display.pdf")).startsWith("%PDF"));
}

// Cancels once at each of the two steps. Both times the export returns false, leaves no file and
// gives no warning, since cancelling is no error.
void AnalysisWidgetTest::exportPictureCancelled() {
    WhenDialogOpens(QStringLiteral("ExportPictureDialog"),
                    [](QDialog* dialog) { dialog->reject(); });
    QVERIFY(!ExportPicture(nullptr, m_run->experiment, m_run->view.View().Channel, m_run->prompter,
                           QSize(473, 305)));

    WhenDialogOpens(QStringLiteral("ExportPictureDialog"), [&](QDialog* dialog) {
        // Here a file name has already been accepted when the size is refused, so a file made too
        // early would be found by the check below.
        WhenDialogOpens(QStringLiteral("PictureSizeDialog"),
                        [](QDialog* sizeDialog) { sizeDialog->reject(); });
        TypeFileName(dialog, m_folder, QStringLiteral("never.png"));
    });
    QVERIFY(!ExportPicture(nullptr, m_run->experiment, m_run->view.View().Channel, m_run->prompter,
                           QSize(473, 305)));
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/never.png")));
    QVERIFY(m_run->prompter.warnings.empty());
}

void AnalysisWidgetTest::exportRecordsRange() {
    Experiment& e = m_run->experiment;
    e.DisplayedRecords.Clear();
    // A single displayed record, for which the button's text has the singular "record".
    e.DisplayedRecords.UpdateDisplayedRecords(5);
    bool sawChoice = false;
    WhenDialogOpens(QStringLiteral("ExportRecordsDialog"), [&](QDialog* dialog) {
        sawChoice = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Records as CSV"));
        auto* displayed = dialog->findChild<QRadioButton*>(QStringLiteral("rbDisplayed"));
        auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("rbRange"));
        auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("sbFrom"));
        auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("sbTo"));
        QVERIFY(displayed->isChecked());
        // The ampersand marks the keyboard shortcut and is part of what text() returns.
        QCOMPARE(displayed->text(), QStringLiteral("&Displayed record (1)"));
        QVERIFY(!from->isEnabled());
        QCOMPARE(to->value(), kRecords);
        // Checking the button from code also enables the number boxes, which were disabled while
        // the displayed records were the choice.
        range->setChecked(true);
        QVERIFY(from->isEnabled());
        SaveShot(dialog, QStringLiteral("export-records"));
        from->setValue(2);
        to->setValue(3);
        // Waits for the next dialog before OK is clicked: the click closes this one, and the file
        // dialog opens before ExportRecordsCsv returns.
        WhenDialogOpens(QStringLiteral("ExportRecordsFileDialog"), [&](QDialog* files) {
            TypeFileName(files, m_folder, QStringLiteral("records"));
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bOK")), Qt::LeftButton);
    });
    QVERIFY(ExportRecordsCsv(nullptr, e, m_run->prompter));
    QVERIFY(sawChoice);
    std::vector<RecordValues> records = {*ReadRecordValues(e, 2), *ReadRecordValues(e, 3)};
    const QByteArray written = ReadFile(m_folder + QStringLiteral("/records.csv"));
    // The file must equal what RecordsCsv makes of the same records. The fixed text checked next
    // would reveal a mistake that both sides of this comparison share.
    QCOMPARE(written.toStdString(), RecordsCsv(records, e.Conditions, true));
    QVERIFY(written.startsWith("Time (ms),Record 2 (mV),Record 3 (mV)\nStimulus,nerve,nerve\n"));
    QVERIFY(m_run->prompter.warnings.empty());
}

void AnalysisWidgetTest::exportRecordsDisplayed() {
    Experiment& e = m_run->experiment;
    e.DisplayedRecords.Clear();
    // The numbers come out of order and 9 comes twice; the list expected is sorted with 9 once: 4,
    // 6, 9.
    for (int n : {9, 4, 9, 6})
        e.DisplayedRecords.UpdateDisplayedRecords(n);
    QCOMPARE(DisplayedRecordNumbers(e), (std::vector<int>{4, 6, 9}));
    WhenDialogOpens(QStringLiteral("ExportRecordsDialog"), [&](QDialog* dialog) {
        QCOMPARE(dialog->findChild<QRadioButton*>(QStringLiteral("rbDisplayed"))->text(),
                 QStringLiteral("&Displayed records (3)"));
        // Without the conditions the expected text is made with false as its last argument, where
        // the range test has true.
        dialog->findChild<QCheckBox*>(QStringLiteral("ckConditions"))->setChecked(false);
        WhenDialogOpens(QStringLiteral("ExportRecordsFileDialog"), [&](QDialog* files) {
            TypeFileName(files, m_folder, QStringLiteral("shown.csv"));
        });
        dialog->accept();
    });
    QVERIFY(ExportRecordsCsv(nullptr, e, m_run->prompter));
    std::vector<RecordValues> records;
    for (int n : {4, 6, 9})
        records.push_back(*ReadRecordValues(e, n));
    QCOMPARE(ReadFile(m_folder + QStringLiteral("/shown.csv")).toStdString(),
             RecordsCsv(records, e.Conditions, false));
}

void AnalysisWidgetTest::exportRecordsWithoutRecords() {
    // A run of its own, started up but without sweeps, since the shared one already holds records.
    Run empty;
    // No dialog action is queued: the call has to return before it opens a dialog, or the test
    // would hang here.
    QVERIFY(!ExportRecordsCsv(nullptr, empty.experiment, empty.prompter));
    QCOMPARE(empty.prompter.warnings, std::vector<std::string>{"There are no records to export."});

    // With records but none displayed, the range is the choice.
    empty.sweeps(1, StimulusMode::None);
    // Taken off display explicitly, so the test does not depend on whether a finished sweep is
    // left displayed.
    empty.experiment.DisplayedRecords.Clear();
    WhenDialogOpens(QStringLiteral("ExportRecordsDialog"), [](QDialog* dialog) {
        auto* displayed = dialog->findChild<QRadioButton*>(QStringLiteral("rbDisplayed"));
        QVERIFY(!displayed->isEnabled());
        QCOMPARE(displayed->text(), QStringLiteral("&Displayed records (none)"));
        QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("rbRange"))->isChecked());
        dialog->reject();
    });
    QVERIFY(!ExportRecordsCsv(nullptr, empty.experiment, empty.prompter));
    // Still only the warning from the first call; cancelling the second export adds none.
    QCOMPARE(empty.prompter.warnings.size(), size_t{1});
}

void AnalysisWidgetTest::exportRecordsUnreadable() {
    const QString path = m_folder + QStringLiteral("/unreadable.csv");
    RecordsExportChoice choice;
    // Record 1 can be read and 17 cannot. One unreadable record must stop the whole export, so not
    // even a file with record 1 may appear.
    choice.Records = {1, kRecords + 1};
    QVERIFY(!WriteRecordsCsv(path, m_run->experiment, choice, m_run->prompter));
    QCOMPARE(m_run->prompter.warnings,
             std::vector<std::string>{"Record 17 cannot be read: nothing was exported."});
    QVERIFY(!QFile::exists(path));

    m_run->prompter.warnings.clear();
    // Now the record is good and the path is not, so the failure can only come from writing.
    choice.Records = {1};
    const QString nowhere = m_folder + QStringLiteral("/missing/records.csv");
    QVERIFY(!WriteRecordsCsv(nowhere, m_run->experiment, choice, m_run->prompter));
    QCOMPARE(m_run->prompter.warnings.size(), size_t{1});
    // Compared only as far as the opening bracket, because the reason inside it depends on the
    // system.
    QVERIFY(m_run->prompter.warnings[0].starts_with("The records could not be written to " +
                                                    nowhere.toStdString() + " ("));
}

// A group with no record fitted has no threshold, and one with no resting potential no driving
// force: the fields are blank, never "0 mV"; once the records give them, they show.
void AnalysisWidgetTest::quantalFieldsBlankWithoutAValue() {
    QuantalPanel panel('.');
    auto* threshold = child<TValidatedEdit>(&panel, "edThreshold");
    auto* drivingForce = child<TValidatedEdit>(&panel, "edDrivingForce");
    // Stands for a group without records or resting potential. The fields are trimmed before
    // comparison, so blanks alone also count as empty.
    SessionSummary none;
    panel.showSummary(none, false);
    QCOMPARE(threshold->text().trimmed(), QString());
    QCOMPARE(drivingForce->text().trimmed(), QString());

    SessionSummary measured;
    // The panel takes the number of records as the sign that a threshold exists, so setting
    // Threshold without this entry would not be a complete measured summary.
    measured.Events.Records.resize(1);
    measured.Threshold = 1.25;
    measured.DrivingForce = 84.1;
    panel.showSummary(measured, false);
    // Looks for the number within the text, since the field may add a unit around it.
    QVERIFY2(threshold->text().contains(QStringLiteral("1.25")), qPrintable(threshold->text()));
    QVERIFY2(drivingForce->text().contains(QStringLiteral("84.1")),
             qPrintable(drivingForce->text()));
}

}  // namespace talvane

QTEST_MAIN(talvane::AnalysisWidgetTest)
#include "AnalysisWidgetTest.moc"
