/*
 * Drives the main window through its own controls and checks what it shows, stores and asks. Each
 * test builds a TForm1 over its own FakePrompter and stops the window's timer, so that any ticks
 * come from the test through TickUntilIdle, Sweep or Timer1Timer and not from the wall clock.
 * Questions the window asks go to the prompter, which the test loads with answers beforehand. The
 * checks then read the controls, the experiment behind them and, in the last test, the bytes of
 * the saved file.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "cli/Cli.h"
#include "core/app/ExperimentFile.h"
#include "gui/analysis/MeasurementTableModel.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/controls/TRangeEdit.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/TraceDisplay.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"
#include "support/WindowTicks.h"

using namespace talvane;
using testing::Sweep;
using testing::TickUntilIdle;

// The tests share nothing but the default locale. In each one the prompter is declared before the
// window, which is given a pointer to it: locals are destroyed in reverse order, so the prompter
// is still there while the window is torn down.
class MainWindowTest : public QObject {
    Q_OBJECT

    static void TypeEnter(QWidget* widget) { QTest::keyClick(widget, Qt::Key_Return); }

  private slots:
    // The expected texts below are written with a decimal point, as in " 10.24 ms". Under a
    // default locale with a decimal comma the fields would show other texts and the comparisons
    // would fail.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void startsWithTheDefaultsAndControls() {
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        // The time labels stand under the display's edges before its first redraw, which a
        // question at start-up (recovery) holds back.
        const QWidget* display = window.findChild<TraceDisplay*>(QStringLiteral("pbDisplay"));
        QVERIFY(display != nullptr);
        for (const char* name : {"lbTMin", "lbTMax"}) {
            const QLabel* label = window.findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY(label != nullptr);
            QCOMPARE(label->parentWidget(), display->parentWidget());
            QCOMPARE(label->y(), display->y() + display->height() + 2);
        }
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lbTMin"))->x(), display->x());
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("The Talvane V2.1.9 (8/10/14) : "));
        QCOMPARE(window.edDisplayDuration->text(), QStringLiteral(" 10.24 ms"));
        QCOMPARE(window.edAmplitude->text(), QStringLiteral(" 2 nA"));
        QCOMPARE(window.bRecord->text(), QStringLiteral("Do Sweep"));
        QVERIFY(window.rbNoStim->isChecked());
        // Checked after show(), because a child of a window that is not shown reports itself
        // invisible whatever its own state. Here the answer can only come from the group being
        // hidden.
        QVERIFY(!window.MuscleStimGrp->isVisible());
        QVERIFY(window.ckAutoErase->isChecked());
        QCOMPARE(window.experiment().FileHeader.NumSamples, 1024);
        QVERIFY(window.findChild<TraceDisplay*>(QStringLiteral("pbDisplay")) != nullptr);
        QStringList menus;
        for (QAction* action : window.menuBar()->actions())
            menus << action->text();
        QCOMPARE(menus, (QStringList{"&File", "&View", "Drugs", "Ions", "&Analysis", "&Help"}));

        // Both directions are tried: choosing the muscle stimulus has to bring its group up, and
        // choosing another one has to take it away again.
        window.rbMuscleStim->click();
        QVERIFY(window.MuscleStimGrp->isVisible());
        window.rbNerveStim->click();
        QVERIFY(!window.MuscleStimGrp->isVisible());

        TickUntilIdle(window);
        // With no record stored there is nothing to scroll through. The next test checks that the
        // bar is enabled once a sweep has been stored.
        QVERIFY(!window.ScrollRecord->isEnabled());
        prompter.answers = {true};
    }

    void aSweepIsDrawnStoredAndReadOut() {
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        window.rbNerveStim->click();
        window.bRecord->click();
        // The click only starts the sweep. The button stays disabled until the ticks have carried
        // the sweep to its end, which keeps a second one from being started from it meanwhile.
        QVERIFY(!window.bRecord->isEnabled());
        TickUntilIdle(window);
        QVERIFY(window.bRecord->isEnabled());
        QCOMPARE(window.experiment().FileHeader.NumRecords, 1);
        QCOMPARE(window.edRecordNum->text(), QStringLiteral(" 1 /1 "));
        // 1024 samples over 10.24 ms lie 0.01 ms apart, so 1.28 ms is sample 128, an eighth of the
        // way along.
        QVERIFY(window.CursorMemo->toPlainText().startsWith(QStringLiteral("T=  1.28 ms\nVm=")));
        // The right-hand label gives the time of the last sample, not the duration: samples run
        // from 0 to 1023, and 1023 x 0.01 ms is 10.23 ms.
        QCOMPARE(window.lbTMax->text(), QStringLiteral("10.23 ms"));
        QVERIFY(window.ScrollRecord->isEnabled());
        // The trace is on the display: blue pixels in the backing image.
        const QImage& image = window.pbDisplay->image();
        // Counts the pixels that are exactly opaque pure blue; each comparison adds 0 or 1. A
        // shade blended at a line's edge does not count, so a change of pen colour or smoothing
        // affects this total.
        int blue = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                blue += image.pixel(x, y) == qRgb(0, 0, 255);
        }
        QVERIFY(blue > 100);
        prompter.answers = {true};
    }

    void recordsAreReplayedAndSuperimposed() {
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        for (int i = 0; i < 5; ++i)
            Sweep(window);
        // The box starts out checked, so this one click turns erasing off and the records chosen
        // next are laid over each other.
        window.ckAutoErase->click();
        // Record 3 is chosen twice on purpose. Going back to a record that is already on the
        // display must make it the current one again, instead of leaving 5 current because it was
        // the last one added.
        for (int record : {3, 5, 3}) {
            window.ScrollRecord->setValue(record);
            TickUntilIdle(window);
        }
        const TDisplayedRecords& list = window.experiment().DisplayedRecords;
        QCOMPARE(list.CurrentRecord, 3);
        QCOMPARE(window.edRecordNum->text(), QStringLiteral(" 3 /5 "));

        window.edRecordNum->setText(QStringLiteral("2"));
        TypeEnter(window.edRecordNum);
        TickUntilIdle(window);
        // The typed number has to reach both the scroll bar and the file header. Checking only one
        // of them would miss the two drifting apart.
        QCOMPARE(window.ScrollRecord->value(), 2);
        QCOMPARE(window.experiment().FileHeader.RecordNum, 2);
        prompter.answers = {true};
    }

    // During a Fast series the Measurements window catches up at most once a throttle
    // interval by the window's clock (300 ms, or three times what its last catching up took,
    // whichever is longer) and with every record when the series ends. The clock is the
    // test's own: it moves 40 ms at each tick, and a catching up costs what the case says.
    void measurementsCatchUpAtMostAsOftenAsTheThrottleAllows_data() {
        // The cost is how far the test's clock moves during one catching up. At 0 the fixed 300 ms
        // decides the interval; at 250 three times the cost is 750 ms, which is longer and decides
        // instead.
        QTest::addColumn<qint64>("cost");
        QTest::newRow("quick") << qint64{0};
        QTest::newRow("slow") << qint64{250};
    }
    void measurementsCatchUpAtMostAsOftenAsTheThrottleAllows() {
        QFETCH(qint64, cost);
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        qint64 now = 0;
        // The clock is replaced before the Measurements window is opened, so that the throttle
        // does not mix real times with the test's. The lambda holds a reference, so each change of
        // now is seen at once.
        window.SetMeasureClock([&now] { return now; });
        window.mnMeasurementsClick();
        auto* measurements = window.findChild<MeasurementWindow*>();
        QVERIFY(measurements != nullptr);
        const MeasurementTableModel& table = measurements->tableModel();

        struct Refresh {
            qint64 Start;
            qint64 End;
            int Rows;
            bool InSeries;
        };
        std::vector<Refresh> refreshes;
        // A model reset stands for one catching up. The connection is made after the window has
        // opened, so a reset during opening is not in the list. Sender and receiver live in one
        // thread, so the lambda runs inside the reset, and the window finds the clock moved on by
        // the cost when it next reads it.
        QObject::connect(&table, &QAbstractItemModel::modelReset, measurements, [&] {
            // Start and End are taken before the clock is moved on the line below. With the two
            // steps swapped, both would be too late by one cost.
            refreshes.push_back(
                {now, now + cost, table.rowCount(), window.controller().inSeries()});
            now += cost;
        });
        constexpr int kSweeps = 30;
        window.edSweepCount->setText(QString::number(kSweeps));
        window.ckFast->setChecked(true);
        window.bRecord->click();
        int ticks = 0;
        // The clock moves before each tick. The final tick, the one that leaves the controller
        // idle, is not added to ticks because the && stops first. The limit of 20000 ends a series
        // that never finishes, and the record count below then fails instead of the test hanging.
        do {
            now += 40;
            window.Timer1Timer();
        } while (!window.controller().idle() && ++ticks < 20000);
        QCOMPARE(window.experiment().FileHeader.NumRecords, kSweeps);

        QVERIFY(refreshes.size() >= 3);
        // The last one shows every record.
        QCOMPARE(refreshes.back().Rows, kSweeps);
        QCOMPARE(table.rowCount(), kSweeps);
        // During the series: spaced by the throttle, and each shows more records.
        const qint64 interval = std::max<qint64>(300, 3 * cost);
        int during = 0;
        // Starts at 1 because the first refresh has none before it to be measured against.
        // Refreshes outside the series are skipped: the one at the end has to show every record at
        // once, without waiting for the interval.
        for (size_t i = 1; i < refreshes.size(); ++i) {
            if (!refreshes[i].InSeries)
                continue;
            ++during;
            // The gap runs from the end of one refresh to the start of the next. In the slow case
            // a refresh from 1000 to 1250 ms allows the next at 2000 ms, not at 1750.
            QVERIFY2(refreshes[i].Start - refreshes[i - 1].End >= interval,
                     qPrintable(QStringLiteral("refresh %1 at %2 ms, %3 ms after the one before")
                                    .arg(i)
                                    .arg(refreshes[i].Start)
                                    .arg(refreshes[i].Start - refreshes[i - 1].End)));
            QVERIFY(refreshes[i].Rows > refreshes[i - 1].Rows);
        }
        // It did follow the series, as often as the throttle let it: the window is asked as
        // each record is stored, so a catching up waits for the interval and at most one sweep
        // more.
        const qint64 series = qint64{ticks} * 40;
        // Suppose 30 sweeps take 6000 ms of ticks, 200 ms each. The quick case then needs at least
        // 6000 / (300 + 0 + 200) - 1 = 11 refreshes, the slow one 6000 / (750 + 250 + 200) - 1 =
        // 4. The series counts tick time only, without the costs added to the clock, which keeps
        // the bound on the low side.
        QVERIFY2(during >= series / (interval + cost + series / kSweeps) - 1,
                 qPrintable(QStringLiteral("%1 refreshes in %2 ms").arg(during).arg(ticks * 40)));
        // On a short series the bound above can fall to 0 or below and would then prove nothing;
        // this keeps a minimum.
        QVERIFY(during >= 2);
        measurements->close();
        prompter.answers = {true};
    }

    void aResizeDuringASweepDiscardsIt() {
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        window.bRecord->click();
        // A fixed number of ticks, not TickUntilIdle, so that the sweep is still under way when
        // the size changes.
        for (int i = 0; i < 6; ++i)
            window.Timer1Timer();
        window.resize(window.width() + 40, window.height() + 30);
        // Lets pending resize and layout events arrive before the ticks go on; otherwise the sweep
        // could run on at the old size.
        QCoreApplication::processEvents();
        TickUntilIdle(window);
        QCOMPARE(window.experiment().FileHeader.NumRecords, 0);
        QVERIFY(window.bRecord->isEnabled());
        // The layout follows the window: 20 pixels from the right edge, the record field
        // ends with the display.
        QWidget* client = window.centralWidget();
        // QRect::right() is left + width - 1, hence the + 1 when it is compared with a width. The
        // next check has right() on both sides, so it needs none.
        QCOMPARE(window.pbDisplay->geometry().right() + 1, client->width() - 20);
        QCOMPARE(window.EdRecord->geometry().right(), window.pbDisplay->geometry().right());
        prompter.answers = {true};
    }

    void closingAsksAndOnlyYesEndsTheExperiment() {
        testing::FakePrompter prompter;
        auto* window = new TForm1(&prompter);
        window->timer()->stop();
        window->show();
        // A copy of the name, since it is still needed after closing, when the work file must be
        // gone.
        std::string workFile = window->experiment().FileHeader.FileName;
        prompter.answers = {false};
        QVERIFY(!window->close());
        QCOMPARE(QString::fromStdString(prompter.questions.back()),
                 QStringLiteral("End the Experiment! Are you sure?"));
        QVERIFY(std::filesystem::exists(workFile));
        prompter.answers = {true};
        QVERIFY(window->close());
        QVERIFY(!std::filesystem::exists(workFile));
        delete window;
    }

    void newExperimentAsksOnlyWithUnsavedRecords() {
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        window.New1Click();
        // No answer has been loaded up to here, and none is needed: without records there is
        // nothing to lose.
        QVERIFY(prompter.questions.empty());
        Sweep(window);
        prompter.answers = {false};
        window.New1Click();
        QCOMPARE(window.experiment().FileHeader.NumRecords, 1);
        prompter.answers = {true};
        window.New1Click();
        QCOMPARE(window.experiment().FileHeader.NumRecords, 0);
        prompter.answers = {true};
    }

    // The records the window stores are those the command-line tool writes for the same
    // actions, byte for byte.
    void theWindowWritesWhatTheCommandLineToolWrites() {
        testing::TempDir dir;
        std::string fromCli = dir.file("cli.qel"), fromWindow = dir.file("window.qel");
        std::ostringstream out, err;
        QCOMPARE(cli::RunCli({"run", "--out", fromCli, "--sweeps", "3", "--duration", "20",
                              "--stimulus", "muscle", "--amplitude", "3", "--pulse", "1.5",
                              "--comment", "Group 4", "--note", "muscle 3 nA"},
                             out, err),
                 0);

        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        // The duration is entered before New1Click, so the new experiment starts with it in place.
        // This field matches --duration; edDuration below is the pulse length and matches --pulse.
        // edIdentLine stands for --comment and EdRecord for --note.
        window.edDisplayDuration->setText(QStringLiteral("20"));
        window.New1Click();
        TickUntilIdle(window);
        window.rbMuscleStim->click();
        window.edAmplitude->setText(QStringLiteral("3"));
        window.edDuration->setText(QStringLiteral("1.5"));
        window.edIdentLine->setText(QStringLiteral("Group 4"));
        window.EdRecord->setText(QStringLiteral("muscle 3 nA"));
        TickUntilIdle(window);
        for (int i = 0; i < 3; ++i)
            Sweep(window);
        QVERIFY(SaveExperimentAs(window.experiment(), fromWindow));
        // Whole files are compared, headers included. A header field that differs from run to run,
        // such as a time or the file's own name, would make this fail.
        QCOMPARE(testing::ReadBytes(fromWindow), testing::ReadBytes(fromCli));
        prompter.answers = {true};
    }
};

// Creates the QApplication that widgets need and runs the private slots in the order of their
// declaration, initTestCase first. The .moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowWidgetTest.moc"
