#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <sstream>

#include "cli/Cli.h"
#include "core/app/ExperimentFile.h"
#include "gui/app/MainWindow.h"
#include "gui/controls/SweepCountEdit.h"
#include "gui/controls/TRangeEdit.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/TraceDisplay.h"
#include "support/FakePrompter.h"
#include "support/ModalDialogs.h"
#include "support/TestFiles.h"
#include "support/WindowTicks.h"

// The traps students met in the main window and its series of sweeps, one test each.

using namespace talvane;
using testing::Sweep;
using testing::TickUntilIdle;

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Pixels of the widget drawn in a strong red.
int RedPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    }
    return red;
}

// The geometry of `widget` in the coordinates of `ancestor`.
QRect GeometryIn(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

}  // namespace

class MainWindowTrapsTest : public QObject {
    Q_OBJECT

    // The window on the screen, idle after its first redisplay; its timer is stopped so that
    // the test gives the ticks.
    struct Session {
        Session() : window(&prompter) {
            window.timer()->stop();
            window.show();
            TickUntilIdle(window);
        }
        ~Session() { prompter.answers = {true}; }

        // The window as the active one, which keyboard shortcuts and the focus need.
        bool Activate() {
            window.activateWindow();
            return QTest::qWaitForWindowActive(&window);
        }
        int Records() { return window.experiment().FileHeader.NumRecords; }

        testing::FakePrompter prompter;
        TForm1 window;
    };

    static void TypeEnter(QWidget* widget) { QTest::keyClick(widget, Qt::Key_Return); }

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // A drag on the display during a sweep ends the sweep; "Do Sweep" works afterwards.
    void doSweepWorksAfterADragDuringASweep() {
        Session s;
        Sweep(s.window);
        s.window.bRecord->click();
        for (int i = 0; i < 5; ++i)
            s.window.Timer1Timer();
        QVERIFY(!s.window.bRecord->isEnabled());
        TraceDisplay* display = s.window.pbDisplay;
        const QPoint at(display->width() / 2, display->height() / 3);
        SendMouse(display, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(display, QEvent::MouseMove, at + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
        TickUntilIdle(s.window);
        SendMouse(display, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QVERIFY(s.window.bRecord->isEnabled());
        QCOMPARE(s.Records(), 1);
        QVERIFY(s.window.CursorMemo->toPlainText().startsWith(QStringLiteral("T=")));
        Sweep(s.window);
        QCOMPARE(s.Records(), 2);
    }

    // F5 is "Do Sweep" after a series, whose button read "Stop" meanwhile.
    void f5StartsASweepAfterASeries() {
        Session s;
        QVERIFY(s.Activate());
        s.window.edSweepCount->setText(QStringLiteral("2"));
        s.window.bRecord->click();
        QCOMPARE(s.window.bRecord->text(), QStringLiteral("Stop"));
        TickUntilIdle(s.window);
        QCOMPARE(s.Records(), 2);
        QCOMPARE(s.window.bRecord->text(), QStringLiteral("Do Sweep"));
        s.window.edSweepCount->setText(QStringLiteral("1"));
        QTest::keyClick(&s.window, Qt::Key_F5);
        QVERIFY(s.window.controller().sweeping());
        TickUntilIdle(s.window);
        QCOMPARE(s.Records(), 3);
    }

    // A resize during sweep 2 of 3 ends that sweep; the series runs it again.
    void aSeriesStoresTheSweepsAskedForThoughTheWindowIsResized() {
        Session s;
        s.window.edSweepCount->setText(QStringLiteral("3"));
        s.window.bRecord->click();
        while (s.Records() < 1 || s.window.controller().stateName() != "RunSweep")
            s.window.Timer1Timer();
        for (int i = 0; i < 5; ++i)
            s.window.Timer1Timer();
        s.window.resize(s.window.width() + 40, s.window.height() + 30);
        QCoreApplication::processEvents();
        QVERIFY(!s.window.controller().sweeping());
        TickUntilIdle(s.window);
        QCOMPARE(s.Records(), 3);
        QCOMPARE(s.window.statusBar()->currentMessage(), QStringLiteral("3 sweeps stored"));
    }

    // The sweep count follows the entry-field rules, and its largest value fits the box.
    void theSweepCountIsAnEntryFieldThatShowsItsLargestValue() {
        Session s;
        TValidatedEdit* count = s.window.edSweepCount;
        count->setText(QStringLiteral("2.5"));
        TypeEnter(count);
        QCOMPARE(count->text(), QStringLiteral(" 2 "));
        QCOMPARE(SweepCount(*count), 2);
        count->setText(QStringLiteral("5000"));
        TypeEnter(count);
        QCOMPARE(count->text(), QStringLiteral(" 1000 "));
        QCOMPARE(SweepCount(*count), 1000);

        // Unscrolled, the end of " 1000 " is as far from its start as the text is wide, and
        // inside the box.
        count->setCursorPosition(0);
        const int start = count->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        count->setCursorPosition(static_cast<int>(count->text().size()));
        const int end = count->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        QCOMPARE(end - start, count->fontMetrics().horizontalAdvance(count->text()));
        QVERIFY(end < count->width());
    }

    // "Do Sweep" leaves the keyboard focus where the user left it.
    void theFocusStaysWhereTheUserLeftIt() {
        Session s;
        QVERIFY(s.Activate());
        s.window.bRecord->setFocus();
        s.window.bRecord->click();
        QVERIFY(!s.window.bRecord->isEnabled());
        QVERIFY(QApplication::focusWidget() != s.window.edSweepCount);
        TickUntilIdle(s.window);
        QCOMPARE(QApplication::focusWidget(), s.window.bRecord);
        QVERIFY(s.window.edSweepCount->selectedText().isEmpty());

        s.window.edIdentLine->setFocus();
        QTest::keyClick(&s.window, Qt::Key_F5);
        TickUntilIdle(s.window);
        QCOMPARE(s.Records(), 2);
        QCOMPARE(QApplication::focusWidget(), s.window.edIdentLine);
    }

    // "Do Sweep" is red when it can be pressed and grey when it cannot.
    void doSweepLooksDisabledWhenItIs() {
        Session s;
        QVERIFY(RedPixels(s.window.bRecord) > 20);
        s.window.bRecord->click();
        QVERIFY(!s.window.bRecord->isEnabled());
        QCOMPARE(RedPixels(s.window.bRecord), 0);
        TickUntilIdle(s.window);
        QVERIFY(RedPixels(s.window.bRecord) > 20);
    }

    // At the default size the status panel shows all ten lines; the window cannot be made so
    // small that controls overlap or leave it.
    void theWindowKeepsRoomForEveryControl() {
        Session s;
        TModel& model = s.window.experiment().Model;
        model.TubConc = 5e-7f;
        model.TTXConc = 1e-7f;
        model.CTXConc = 2.5e-7f;
        model.DAPConc = 1e-4f;
        model.SUXConc = 1e-5f;
        model.NEOConc = 1e-7f;
        model.NaOut = 100;
        model.KOut = 10;
        model.CaOut = 0.5f;
        model.MgOut = 5;
        s.window.pbDisplayPaint();
        QCOMPARE(s.window.meStatus->toPlainText().split(QLatin1Char('\n')).size(), 10);
        QCOMPARE(s.window.meStatus->verticalScrollBar()->maximum(), 0);

        s.window.resize(400, 300);
        QCoreApplication::processEvents();
        TickUntilIdle(s.window);  // the redraw places the time labels
        QVERIFY(s.window.width() > 400 && s.window.height() > 300);
        QWidget* client = s.window.centralWidget();
        const QList<QWidget*> left = {s.window.RecordGroup, s.window.StimGroup, s.window.GroupBox2,
                                      s.window.DrugsGrp};
        const QList<QWidget*> right = {s.window.Label1,   s.window.edIdentLine,
                                       s.window.EdRecord, s.window.pbDisplay,
                                       s.window.lbTMax,   s.window.PlaybackGroup};
        for (QWidget* w : left + right)
            QVERIFY2(client->rect().contains(w->geometry()), qPrintable(w->objectName()));
        for (QWidget* a : left) {
            for (QWidget* b : right)
                QVERIFY2(!a->geometry().intersects(b->geometry()), qPrintable(b->objectName()));
        }
        for (int i = 0; i < right.size(); ++i) {
            for (int j = i + 1; j < right.size(); ++j) {
                QVERIFY2(!right[i]->geometry().intersects(right[j]->geometry()),
                         qPrintable(right[i]->objectName() + " " + right[j]->objectName()));
            }
        }
        const QList<QWidget*> playback = {s.window.ScrollRecord, s.window.edRecordNum,
                                          s.window.ckAutoErase, s.window.lbDisplayDuration,
                                          s.window.edDisplayDuration};
        for (int i = 0; i < playback.size(); ++i) {
            QVERIFY(s.window.PlaybackGroup->rect().contains(playback[i]->geometry()));
            for (int j = i + 1; j < playback.size(); ++j) {
                QVERIFY2(!playback[i]->geometry().intersects(playback[j]->geometry()),
                         qPrintable(playback[i]->objectName() + " " + playback[j]->objectName()));
            }
        }
        const QList<QWidget*> record = {s.window.bRecord, s.window.edSweepCount, s.window.ckFast};
        for (int i = 0; i < record.size(); ++i) {
            QVERIFY(s.window.RecordGroup->rect().contains(record[i]->geometry()));
            for (int j = i + 1; j < record.size(); ++j)
                QVERIFY(!record[i]->geometry().intersects(record[j]->geometry()));
        }
        QCOMPARE(s.window.meStatus->verticalScrollBar()->maximum(), 0);
        QVERIFY(client->rect().contains(GeometryIn(s.window.meStatus, client)));
    }

    // A record's note shows without the blanks that pad it: a note typed into the box after a
    // blank note is stored as typed, and the box takes no more than the file keeps.
    void aNoteTypedAfterABlankNoteIsStoredAsTyped() {
        Session s;
        Sweep(s.window);
        QCOMPARE(s.window.EdRecord->text(), QString());
        QTest::keyClick(s.window.EdRecord, Qt::Key_End);
        QTest::keyClicks(s.window.EdRecord, QStringLiteral("TTX 0.2uM"));
        Sweep(s.window);
        const std::optional<Record> second = s.window.experiment().ReadRecord(2);
        QVERIFY(second.has_value());
        QCOMPARE(second->Header.Ident, std::string("TTX 0.2uM       "));
        QCOMPARE(s.window.EdRecord->text(), QStringLiteral("TTX 0.2uM"));
        QTest::keyClicks(s.window.EdRecord, QStringLiteral(" and then some more"));
        QCOMPARE(s.window.EdRecord->text(), QStringLiteral("TTX 0.2uM and th"));
    }

    // The "Comments" box shows the file header's identification line at all times; a comment
    // the student typed is kept by New Experiment and, replaced by a loaded file's own, named
    // in the status bar.
    void theCommentsBoxAndTheFileHeaderAgree() {
        testing::TempDir dir;
        const std::string other = dir.file("group7.qel");
        std::ostringstream out, err;
        QCOMPARE(cli::RunCli({"run", "--out", other, "--comment", "Group 7"}, out, err), 0);

        Session s;
        const TFileHeader& header = s.window.experiment().FileHeader;
        QCOMPARE(s.window.edIdentLine->text(), QString());
        QCOMPARE(header.IdentLine, std::string());
        QCOMPARE(s.window.edIdentLine->placeholderText(),
                 QStringLiteral(" Put Name/Group/Experiment info. here "));
        QTest::keyClicks(s.window.edIdentLine, QStringLiteral("Group 4"));
        QCOMPARE(header.IdentLine, std::string("Group 4"));

        Sweep(s.window);
        s.prompter.answers = {true};
        s.window.New1Click();
        TickUntilIdle(s.window);
        QCOMPARE(header.IdentLine, std::string("Group 4"));
        QCOMPARE(s.window.edIdentLine->text(), QStringLiteral("Group 4"));

        QVERIFY(LoadExperimentFile(s.window.experiment(), s.window.controller(), other));
        TickUntilIdle(s.window);
        QCOMPARE(header.IdentLine, std::string("Group 7"));
        QCOMPARE(s.window.edIdentLine->text(), QStringLiteral("Group 7"));
        QVERIFY(s.window.statusBar()->currentMessage().contains(QStringLiteral("\"Group 4\"")));
    }

    // A comment longer than the file's header holds is cut where the student sees it, with a
    // word in the status bar, and goes into the file whole.
    void aLongCommentIsCutInTheBoxNotDroppedFromTheFile() {
        testing::TempDir dir;
        Session s;
        const int room = s.window.edIdentLine->maxLength();
        QVERIFY(room > 300 && room < 400);
        s.window.edIdentLine->setFocus();
        s.window.edIdentLine->insert(QString(400, QLatin1Char('c')));
        QCOMPARE(s.window.edIdentLine->text().size(), room);
        QCOMPARE(s.window.statusBar()->currentMessage(),
                 QStringLiteral("Comments: the file holds at most %1 characters; the rest is cut")
                     .arg(room));
        Sweep(s.window);
        QVERIFY(SaveExperimentAs(s.window.experiment(), dir.file("long.qel")));
        QVERIFY(s.prompter.warnings.empty());
        std::ostringstream out, err;
        QCOMPARE(cli::RunCli({"info", dir.file("long.qel")}, out, err), 0);
        QVERIFY(out.str().find(std::string(static_cast<size_t>(room), 'c')) != std::string::npos);
    }

    // While a modal dialog is open (a save's warning, a question, a file dialog), the timer's
    // ticks neither continue nor store a sweep.
    void noSweepRunsBehindAModalDialog() {
        Session s;
        s.window.bRecord->click();
        s.window.Timer1Timer();
        const std::string before(s.window.controller().stateName());
        bool seen = false;
        testing::WhenModalOpens<QDialog>([&](QDialog* dialog) {
            seen = true;
            for (int i = 0; i < 2000; ++i)
                s.window.Timer1Timer();
            QCOMPARE(s.Records(), 0);
            QCOMPARE(s.window.controller().stateName(), before);
            dialog->accept();
        });
        QDialog dialog(&s.window);
        dialog.exec();
        QVERIFY(seen);
        TickUntilIdle(s.window);
        QCOMPARE(s.Records(), 1);
    }

    // Closing with unsaved records says so and offers to save them first; Cancel keeps
    // everything, Save saves (and a cancelled save keeps the window), Discard ends.
    void closingWithUnsavedRecordsOffersToSaveThem() {
        testing::TempDir dir;
        testing::FakePrompter prompter;
        auto* window = new TForm1(&prompter);
        window->timer()->stop();
        window->show();
        TickUntilIdle(*window);
        Sweep(*window);
        const std::string workFile = window->experiment().FileHeader.FileName;
        prompter.saveChoices = {Prompter::SaveChoice::Cancel};
        QVERIFY(!window->close());
        QCOMPARE(QString::fromStdString(prompter.questions.back()),
                 QStringLiteral("End the Experiment! Are you sure?\n\nRecords of this "
                                "experiment are not saved: save them before it ends?"));
        QVERIFY(std::filesystem::exists(workFile));

        prompter.saveChoices = {Prompter::SaveChoice::Save};
        testing::WhenModalOpens<QFileDialog>([](QFileDialog* d) { d->reject(); });
        QVERIFY(!window->close());
        QVERIFY(std::filesystem::exists(workFile));

        prompter.saveChoices = {Prompter::SaveChoice::Save};
        const QString folder = QString::fromStdString(dir.path());
        testing::WhenModalOpens<QFileDialog>([&folder](QFileDialog* d) {
            testing::TypeFileName(d, folder, QStringLiteral("kept"));
        });
        QVERIFY(window->close());
        QVERIFY(std::filesystem::exists(dir.file("kept.qel")));
        QVERIFY(!std::filesystem::exists(workFile));
        delete window;

        testing::FakePrompter second;
        window = new TForm1(&second);
        window->timer()->stop();
        window->show();
        TickUntilIdle(*window);
        Sweep(*window);
        second.saveChoices = {Prompter::SaveChoice::Discard};
        QVERIFY(window->close());
        delete window;
    }

    // A file that is not an experiment leaves the records and the caption as they were.
    void aLoadThatFailsLeavesTheExperiment() {
        testing::TempDir dir;
        testing::WriteBytes(dir.file("notes.qel"), {'h', 'i'});
        Session s;
        Sweep(s.window);
        const QString caption = s.window.windowTitle();
        s.window.OpenExperimentFile(QString::fromStdString(dir.file("notes.qel")));
        QCOMPARE(s.prompter.warnings.back(), std::string(" File Header Read - Failed "));
        QCOMPARE(s.Records(), 1);
        QVERIFY(s.window.experiment().FileHeader.Unsaved);
        QCOMPARE(s.window.windowTitle(), caption);
    }

    // Text without a number in the record field keeps the record shown.
    void aRecordFieldWithoutANumberKeepsTheRecord() {
        Session s;
        Sweep(s.window);
        Sweep(s.window);
        Sweep(s.window);
        QCOMPARE(s.window.ScrollRecord->value(), 3);
        s.window.edRecordNum->setText(QStringLiteral("abc"));
        TypeEnter(s.window.edRecordNum);
        TickUntilIdle(s.window);
        QCOMPARE(s.window.ScrollRecord->value(), 3);
        QCOMPARE(s.window.statusBar()->currentMessage(),
                 QStringLiteral("Record: no record number was typed"));
    }

    // The muscle pulse is what the field shows once it is left, within one time step and the
    // longest sweep; a pulse typed out of range and never left is the limit in the record too.
    void aMusclePulseOutsideItsLimitsIsTheLimit() {
        Session s;
        s.window.rbMuscleStim->click();
        const struct {
            const char* Typed;
            const char* Shown;
        } cases[] = {{"1e9", " 161 ms"}, {"-1", " 0.01 ms"}, {"0", " 0.01 ms"}, {"0.5", " 0.5 ms"}};
        for (const auto& c : cases) {
            s.window.edDuration->setText(QString::fromLatin1(c.Typed));
            s.window.edDuration->setModified(true);  // as typing leaves it
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(s.window.edDuration, &leave);
            QCOMPARE(s.window.edDuration->text(), QString::fromLatin1(c.Shown));
        }
        s.window.edDuration->setText(QStringLiteral("-1"));
        Sweep(s.window);
        QCOMPARE(s.Records(), 1);
        const std::optional<RecordConditions> c = s.window.experiment().Conditions.Get(1);
        QVERIFY(c);
        QCOMPARE(c->Stimulus, StimulusMode::Muscle);
        QCOMPARE(c->StimDuration, 0.01f);
    }

    // The muscle stimulus current is held within -15 to +200 nA as the pulse is held within its
    // limits: beyond them the fibre's potential stops being a number. A current typed out of
    // range and never left is the limit in the record too, and the sweep completes.
    void aMuscleCurrentOutsideItsLimitsIsTheLimit() {
        Session s;
        s.window.rbMuscleStim->click();
        const struct {
            const char* Typed;
            const char* Shown;
        } cases[] = {{"-30", " -15 nA"}, {"-15.5", " -15 nA"}, {"-15", " -15 nA"},
                     {"1e9", " 200 nA"}, {"200", " 200 nA"},   {"-2", " -2 nA"}};
        for (const auto& c : cases) {
            s.window.edAmplitude->setText(QString::fromLatin1(c.Typed));
            s.window.edAmplitude->setModified(true);  // as typing leaves it
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(s.window.edAmplitude, &leave);
            QCOMPARE(s.window.edAmplitude->text(), QString::fromLatin1(c.Shown));
        }
        s.window.edAmplitude->setText(QStringLiteral("-1e9"));
        s.window.edDuration->setText(QStringLiteral("20"));
        Sweep(s.window);
        QCOMPARE(s.Records(), 1);
        QVERIFY(s.prompter.warnings.empty());
        const std::optional<RecordConditions> c = s.window.experiment().Conditions.Get(1);
        QVERIFY(c);
        QCOMPARE(c->Stimulus, StimulusMode::Muscle);
        QCOMPARE(c->StimAmplitude, -15.0f);
    }

    // A file whose name is not UTF-8 (Latin-1 "café") opens from the command line.
    void aNameThatIsNotUtf8OpensFromTheCommandLine() {
        testing::TempDir dir;
        const std::string path = dir.file("caf\xe9.qel");
        std::ostringstream out, err;
        QCOMPARE(cli::RunCli({"run", "--out", path, "--sweeps", "2"}, out, err), 0);
        Session s;
        s.window.OpenFileFromCommandLine(path);
        QVERIFY(s.prompter.warnings.empty());
        QCOMPARE(s.Records(), 2);
    }

    // New Experiment leaves no record number and no t0 marker of the experiment before.
    void aNewExperimentResetsTheRecordFieldAndTheT0Marker() {
        Session s;
        Sweep(s.window);
        Sweep(s.window);
        s.window.experiment().Channel[0].ZeroTimeCursor = 300;
        s.window.controller().RequestFullRedraw();
        TickUntilIdle(s.window);
        QCOMPARE(s.window.edRecordNum->text(), QStringLiteral(" 2 /2 "));
        QVERIFY(s.window.lbZeroCursor->isVisible());

        s.prompter.answers = {true};
        s.window.New1Click();
        TickUntilIdle(s.window);
        QCOMPARE(s.window.edRecordNum->text(), QStringLiteral(" 0 /0 "));
        QVERIFY(!s.window.lbZeroCursor->isVisible());
        Sweep(s.window);
        QCOMPARE(s.window.edRecordNum->text(), QStringLiteral(" 1 /1 "));
        QVERIFY(s.window.lbZeroCursor->isVisible());
        QCOMPARE(s.window.lbZeroCursor->x(), s.window.pbDisplay->x());  // t0 back at 0
    }

    // Fast sweeps run on the timer without its pacing; Stop ends them at once, and the status
    // bar says how many were stored.
    void fastSweepsRunUnpacedAndStopAtOnce() {
        Session s;
        s.window.edSweepCount->setText(QStringLiteral("1000"));
        s.window.ckFast->setChecked(true);
        s.window.timer()->start();
        s.window.bRecord->click();
        QTRY_VERIFY(s.Records() >= 5);
        QCOMPARE(s.window.timer()->interval(), 0);
        const int atStop = s.Records();
        s.window.bRecord->click();  // "Stop"
        QTRY_VERIFY(s.window.controller().idle());
        s.window.timer()->stop();
        const int stored = s.Records();
        QVERIFY(stored <= atStop + 1);
        QCOMPARE(s.window.timer()->interval(), kTickInterval);
        QCOMPARE(s.window.statusBar()->currentMessage(),
                 QStringLiteral("Stopped: %1 of 1000 sweeps stored").arg(stored));
        QCOMPARE(s.window.bRecord->text(), QStringLiteral("Do Sweep"));
        QVERIFY(s.window.bRecord->isEnabled());
    }
};

QTEST_MAIN(MainWindowTrapsTest)
#include "MainWindowTrapsWidgetTest.moc"
