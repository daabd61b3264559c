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
#include <filesystem>
#include <sstream>

#include "cli/Cli.h"
#include "core/app/ExperimentFile.h"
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

class MainWindowTest : public QObject {
    Q_OBJECT

    static void TypeEnter(QWidget* widget) { QTest::keyClick(widget, Qt::Key_Return); }

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void startsWithTheDefaultsAndControls() {
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("The Talvane V2.1.9 (8/10/14) : "));
        QCOMPARE(window.edDisplayDuration->text(), QStringLiteral(" 10.24 ms"));
        QCOMPARE(window.edAmplitude->text(), QStringLiteral(" 2 nA"));
        QCOMPARE(window.bRecord->text(), QStringLiteral("Do Sweep"));
        QVERIFY(window.rbNoStim->isChecked());
        QVERIFY(!window.MuscleStimGrp->isVisible());
        QVERIFY(window.ckAutoErase->isChecked());
        QCOMPARE(window.experiment().FileHeader.NumSamples, 1024);
        QVERIFY(window.findChild<TraceDisplay*>(QStringLiteral("pbDisplay")) != nullptr);
        QStringList menus;
        for (QAction* action : window.menuBar()->actions())
            menus << action->text();
        QCOMPARE(menus, (QStringList{"&File", "&View", "Drugs", "Ions", "&Analysis", "&Help"}));

        window.rbMuscleStim->click();
        QVERIFY(window.MuscleStimGrp->isVisible());
        window.rbNerveStim->click();
        QVERIFY(!window.MuscleStimGrp->isVisible());

        TickUntilIdle(window);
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
        QVERIFY(!window.bRecord->isEnabled());
        TickUntilIdle(window);
        QVERIFY(window.bRecord->isEnabled());
        QCOMPARE(window.experiment().FileHeader.NumRecords, 1);
        QCOMPARE(window.edRecordNum->text(), QStringLiteral(" 1 /1 "));
        QVERIFY(window.CursorMemo->toPlainText().startsWith(QStringLiteral("T=  1.28 ms\nVm=")));
        QCOMPARE(window.lbTMax->text(), QStringLiteral("10.23 ms"));
        QVERIFY(window.ScrollRecord->isEnabled());
        // The trace is on the display: blue pixels in the backing image.
        const QImage& image = window.pbDisplay->image();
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
        window.ckAutoErase->click();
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
        QCOMPARE(window.ScrollRecord->value(), 2);
        QCOMPARE(window.experiment().FileHeader.RecordNum, 2);
        prompter.answers = {true};
    }

    void aResizeDuringASweepDiscardsIt() {
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        window.bRecord->click();
        for (int i = 0; i < 6; ++i)
            window.Timer1Timer();
        window.resize(window.width() + 40, window.height() + 30);
        QCoreApplication::processEvents();
        TickUntilIdle(window);
        QCOMPARE(window.experiment().FileHeader.NumRecords, 0);
        QVERIFY(window.bRecord->isEnabled());
        // The layout follows the window: 20 pixels from the right edge, the record field
        // ends with the display.
        QWidget* client = window.centralWidget();
        QCOMPARE(window.pbDisplay->geometry().right() + 1, client->width() - 20);
        QCOMPARE(window.EdRecord->geometry().right(), window.pbDisplay->geometry().right());
        prompter.answers = {true};
    }

    void closingAsksAndOnlyYesEndsTheExperiment() {
        testing::FakePrompter prompter;
        auto* window = new TForm1(&prompter);
        window->timer()->stop();
        window->show();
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
        QCOMPARE(testing::ReadBytes(fromWindow), testing::ReadBytes(fromCli));
        prompter.answers = {true};
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowWidgetTest.moc"
