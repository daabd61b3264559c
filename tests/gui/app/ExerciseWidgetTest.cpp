/*
 * Drives the main window through real menu actions, dialogs and files to check sequence numbers,
 * hidden exercises and menu access keys. Most tests stop the window's timer, tick it by hand until
 * idle, run sweeps and then compare the result with a reference: the command line's output or a
 * second window set up openly. A handler for a modal dialog is registered before the action that
 * opens it, since the action does not return until the dialog closes. Questions and warnings go to
 * a fake prompter, whose queued answers and recorded texts the tests set and inspect. Files live
 * in a temporary directory belonging to each test.
 */
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "core/app/ConditionsFile.h"
#include "core/app/ExerciseFile.h"
#include "core/app/ExperimentFile.h"
#include "gui/analysis/MeasurementTableModel.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/model/TSetDrugFrm.h"
#include "gui/model/TSetIonsFrm.h"
#include "support/FakePrompter.h"
#include "support/ModalDialogs.h"
#include "support/TestFiles.h"
#include "support/WindowTicks.h"

using namespace talvane;

namespace {

// "Drug X": tubocurarine 2.5e-7 M; "Solution B": K+ 20 mM, Ca2+ 1 mM.
std::string WriteExercise(const testing::TempDir& dir) {
    // Both parts share one exercise, so a test sees a drug and changed ions together. The file
    // goes inside the caller's directory, which must outlive every use of the returned path.
    ExercisePart drug{"Drug X"};
    drug.DrugConc[0] = 2.5e-7f;
    ExercisePart solution{"Solution B"};
    solution.IonOut[1] = 20.0f;
    solution.IonOut[3] = 1.0f;
    const std::string text = ExerciseFileText(Exercise{{drug, solution}, {}, 0});
    const std::string path = dir.file("unknown.qex");
    testing::WriteBytes(path, {text.begin(), text.end()});
    return path;
}

// Records are numbered from 1, so the record count is also the number of the last one. If it
// cannot be read the result is empty, and a caller comparing two results must rule out empty ones
// first, because two empty vectors are equal.
std::vector<int16_t> LastRecordSamples(TForm1& window) {
    std::optional<Record> record =
        window.experiment().ReadRecord(window.experiment().FileHeader.NumRecords);
    return record ? record->Samples : std::vector<int16_t>{};
}

}  // namespace

// Qt Test runs each private slot as a separate test, apart from initTestCase, which runs once
// before them. Every test builds its own window, so none depends on what another left behind.
class ExerciseWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    // The tests type and compare numbers with a decimal point, such as "2.5e-7" and "140.0". A
    // system locale with a decimal comma could change both parsing and display.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // The File menu as a user reads it: the newer items beside those they go with, Exit last.
    // In every menu each access key belongs to one item, so that it opens that item at once
    // (two items with one key would only move between them).
    void theFileMenuEndsWithExitAndNoAccessKeyIsShared() {
        // Declared before the window because locals are destroyed in reverse order: the window
        // keeps a pointer to the prompter and must go first.
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        QMenu* file = window.menuBar()->actions().first()->menu();
        QVERIFY(file != nullptr);
        QStringList items;
        for (QAction* action : file->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // The whole list is compared, so a moved, missing or extra item or separator fails. The
        // ampersand precedes the access key and is part of the text.
        QCOMPARE(items,
                 (QStringList{"&New Experiment", "New Experiment with Se&quence Number...",
                              "&Open Exercise...", "&Load Experiment...", "&Save Experiment..", "-",
                              "Export Records as CSV...", "Export Picture...", "-",
                              "La&b Report...", "&Print...", "P&rint Setup...", "-", "E&xit"}));
        QCOMPARE(file->actions().last(), window.Exit1);

        // A null entry stands for the menu bar itself, whose titles have access keys of their own
        // that must not clash either.
        QList<QMenu*> menus{nullptr};  // the menu bar's own keys first
        for (QAction* action : window.menuBar()->actions()) {
            if (action->menu() != nullptr)
                menus << action->menu();
        }
        for (QMenu* menu : menus) {
            const QList<QAction*> actions =
                menu != nullptr ? menu->actions() : window.menuBar()->actions();
            // A fresh set for each menu: the same letter may serve in two different menus, but not
            // twice in one.
            QSet<QChar> keys;
            for (QAction* action : actions) {
                const QString text = action->text();
                const qsizetype amp = text.indexOf(QLatin1Char('&'));
                // Items without an access key, such as "Export Picture...", have nothing to
                // compare.
                if (amp < 0 || amp + 1 >= text.size())
                    continue;
                // Case is ignored, as it is when the key is pressed. "&Print..." gives p and
                // "P&rint Setup..." gives r, so those two do not collide.
                const QChar key = text.at(amp + 1).toLower();
                QVERIFY2(!keys.contains(key), qPrintable(text));
                keys.insert(key);
            }
        }
    }

    // File > "New Experiment with Sequence Number...": the number a teacher handed out, typed
    // by the student, gives the records `run --seed` gives, with the number in the conditions
    // file. Cancel changes nothing.
    void aSequenceNumberTypedInTheWindowGivesTheRecordsOfRunSeed() {
        testing::TempDir dir;
        const std::string fromCli = dir.file("cli.qel"), fromWindow = dir.file("window.qel");
        std::ostringstream out, err;
        // The reference files: two sweeps, nerve stimulus, seed 4711. The window below must repeat
        // exactly these settings, including the number of sweeps.
        QCOMPARE(cli::RunCli({"run", "--out", fromCli, "--sweeps", "2", "--stimulus", "nerve",
                              "--seed", "4711"},
                             out, err),
                 0);

        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        // With the timer stopped, the window advances only through the test's own ticks, not with
        // elapsed time.
        window.timer()->stop();
        window.show();
        testing::TickUntilIdle(window);
        testing::WhenModalOpens<QInputDialog>([](QInputDialog* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("SequenceDialog"));
            dialog->reject();
        });
        window.mnNewSequence->trigger();
        QCOMPARE(window.experiment().Sequence, 0u);

        window.rbNerveStim->click();
        testing::WhenModalOpens<QInputDialog>([](QInputDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>();
            QVERIFY(edit != nullptr);
            // Selecting the preset text lets the typed digits replace it instead of being added to
            // it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("4711"));
            dialog->accept();
        });
        window.mnNewSequence->trigger();
        testing::TickUntilIdle(window);
        QCOMPARE(window.experiment().Sequence, 4711u);
        testing::Sweep(window);
        testing::Sweep(window);
        QVERIFY(SaveExperimentAs(window.experiment(), fromWindow));
        // Compared byte for byte, so a difference in header, settings or any sample fails, not
        // only a visibly different curve.
        QCOMPARE(testing::ReadBytes(fromWindow), testing::ReadBytes(fromCli));
        QCOMPARE(testing::ReadBytes(ConditionsPathFor(fromWindow)),
                 testing::ReadBytes(ConditionsPathFor(fromCli)));
        // Nothing further in the test asks a question, so this answer can serve only one raised
        // while the window is destroyed.
        prompter.answers = {true};
    }

    // The student sees the labels only, adds a drug and changes a free ion on top; the
    // record equals the one of the same conditions set openly through the dialogs.
    void anExerciseSweepsAsTheSameConditionsSetThroughTheDialogs() {
        testing::TempDir dir;
        const std::string path = WriteExercise(dir);
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        testing::TickUntilIdle(window);
        window.rbNerveStim->click();
        window.OpenFileFromCommandLine(QString::fromStdString(path));
        // The conditional keeps warnings[0] from being read when the list is empty.
        QVERIFY2(prompter.warnings.empty(),
                 prompter.warnings.empty() ? "" : prompter.warnings[0].c_str());
        testing::TickUntilIdle(window);
        QCOMPARE(window.meStatus->toPlainText(), QStringLiteral("Drug X\nSolution B"));

        testing::WhenModalOpens<TSetDrugFrm>([](TSetDrugFrm* dialog) {
            QVERIFY(dialog->lbExercise->isVisible());
            QVERIFY(dialog->lbExercise->text().startsWith(
                QStringLiteral("Exercise: Drug X + Solution B")));
            QCOMPARE(dialog->edConc->Value(), 0.0f);  // the hidden drug does not show
            // The student's dose comes on top of the hidden one: 2.5e-7 M + 2.5e-7 M = 5e-7 M, the
            // value the open window enters below.
            dialog->edConc->setText(QStringLiteral("2.5e-7"));
            dialog->bOK->click();
        });
        window.mnTub->trigger();
        testing::WhenModalOpens<TSetIonsFrm>([](TSetIonsFrm* dialog) {
            QVERIFY(dialog->lbExercise->isVisible());
            QCOMPARE(dialog->edKCout->text(), QStringLiteral("hidden"));
            QVERIFY(dialog->edKCout->isReadOnly());
            // The reversal potential stays blank because the hidden concentration could be
            // calculated back from it.
            QCOMPARE(dialog->EdKVRev->text(), QString());
            QCOMPARE(dialog->edCaCout->text(), QStringLiteral("hidden"));
            QVERIFY(!dialog->edNaCout->isReadOnly());
            dialog->edNaCout->setText(QStringLiteral("140"));
            dialog->bDefault->click();  // resets Na only; K and Ca stay the exercise's
            QCOMPARE(dialog->edKCout->text(), QStringLiteral("hidden"));
            // The default button has just discarded the 140 typed before, so it is entered again
            // before OK.
            dialog->edNaCout->setText(QStringLiteral("140"));
            dialog->bOK->click();
        });
        window.Ions1->trigger();
        // Labels come first, then the student's own changes. The drug line gives the 2.5e-7 M the
        // student added, not the total of 5e-7 M.
        QCOMPARE(window.meStatus->toPlainText(),
                 QStringLiteral("Drug X\nSolution B\nTub= 2.5E-007M\n[Na]= 140.0M"));
        // The model works with the real 20 mM although the dialog shows only "hidden".
        QCOMPARE(window.experiment().Model.KOut, 20.0f);
        testing::Sweep(window);
        const std::vector<int16_t> hidden = LastRecordSamples(window);
        // After the sweep the internal Cl- sits at the hidden K+ potential: neither it nor
        // the Cl- potential shows, even after Enter in the Cl- field.
        testing::WhenModalOpens<TSetIonsFrm>([](TSetIonsFrm* dialog) {
            QCOMPARE(dialog->EdClCin->text(), QStringLiteral("hidden"));
            QCOMPARE(dialog->EdClVRev->text(), QString());
            dialog->EdClCOut->setText(QStringLiteral("55"));
            QTest::keyClick(dialog->EdClCOut, Qt::Key_Return);
            QCOMPARE(dialog->EdClVRev->text(), QString());
            // Sodium is not part of the exercise, so its potential remains visible.
            QCOMPARE(dialog->EdNaVRev->text(), QStringLiteral(" 62.1 mV "));
            dialog->bCancel->click();
        });
        window.Ions1->trigger();

        // The measurement conditions show the labels and the student's part only.
        window.mnMeasurements->trigger();
        auto* measurements = window.findChild<MeasurementWindow*>();
        QVERIFY(measurements != nullptr);
        const MeasurementTableModel& table = measurements->tableModel();
        // Table rows count from 0, so row 0 is the first record. The student's 2.5e-7 M appears as
        // 0.25 µM, and the K column stays blank because that value is hidden.
        QCOMPARE(table.text(0, TableColumn::Drugs),
                 QString::fromUtf8(
                     "Drug X; Solution B; Tubocurarine 0.25 \u00B5M added by the student"));
        QCOMPARE(table.text(0, TableColumn::K), QString());
        QCOMPARE(table.text(0, TableColumn::Na), QStringLiteral("140"));
        measurements->close();

        testing::FakePrompter openPrompter;
        // A second, independent window without an exercise, given the same conditions in plain
        // sight: 5e-7 M of the drug, K 20, Ca 1 and Na 140.
        TForm1 open(&openPrompter);
        open.timer()->stop();
        testing::TickUntilIdle(open);
        open.rbNerveStim->click();
        testing::WhenModalOpens<TSetDrugFrm>([](TSetDrugFrm* dialog) {
            QVERIFY(!dialog->lbExercise->isVisible());
            dialog->edConc->setText(QStringLiteral("5e-7"));
            dialog->bOK->click();
        });
        open.mnTub->trigger();
        testing::WhenModalOpens<TSetIonsFrm>([](TSetIonsFrm* dialog) {
            dialog->edKCout->setText(QStringLiteral("20"));
            dialog->edCaCout->setText(QStringLiteral("1"));
            dialog->edNaCout->setText(QStringLiteral("140"));
            dialog->bOK->click();
        });
        open.Ions1->trigger();
        testing::Sweep(open);
        // Without this check, two failed reads would count as equal records.
        QVERIFY(!hidden.empty());
        QVERIFY(hidden == LastRecordSamples(open));

        // New Experiment ends the exercise.
        prompter.answers = {true};
        window.New1->trigger();
        testing::TickUntilIdle(window);
        QCOMPARE(window.meStatus->toPlainText(), QString());
        QCOMPARE(window.experiment().Model.KOut, window.experiment().DefaultModel.KOut);
    }

    void aDamagedExerciseOrANoChangesNothing() {
        testing::TempDir dir;
        const std::string path = WriteExercise(dir);
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        testing::TickUntilIdle(window);
        // One sweep creates the unsaved record that makes opening an exercise ask first.
        testing::Sweep(window);
        QCOMPARE(window.experiment().FileHeader.NumRecords, 1);

        // Unsaved records: No keeps the experiment as it is.
        QVERIFY(!window.OpenExerciseFile(QString::fromStdString(path)));
        QCOMPARE(prompter.questions.size(), size_t{1});
        QCOMPARE(prompter.questions[0], std::string("Un-saved records will be lost! Proceed?"));
        QCOMPARE(window.experiment().FileHeader.NumRecords, 1);
        QVERIFY(!window.experiment().Exercise.active());

        // A changed file: one message, no question, nothing changed.
        std::vector<uint8_t> bytes = testing::ReadBytes(path);
        // Flips the lowest bit of the third byte from the end. The length stays the same, so the
        // change has to be noticed from the content.
        bytes[bytes.size() - 3] ^= 1;
        const std::string changed = dir.file("changed.qex");
        testing::WriteBytes(changed, bytes);
        // Clearing the earlier question lets the later check cover this attempt alone. With yes
        // queued, only the rejection of the file itself can keep the experiment unchanged.
        prompter.questions.clear();
        prompter.answers = {true};
        QVERIFY(!window.OpenExerciseFile(QString::fromStdString(changed)));
        QCOMPARE(prompter.warnings.size(), size_t{1});
        QVERIFY2(prompter.warnings[0].find(" is not an exercise that can be opened: ") !=
                     std::string::npos,
                 prompter.warnings[0].c_str());
        QVERIFY(prompter.questions.empty());
        QCOMPARE(window.experiment().FileHeader.NumRecords, 1);
        QCOMPARE(window.meStatus->toPlainText(), QString());
    }
};

// Supplies main with a QApplication, which widgets need. The moc include follows because the
// Q_OBJECT class is defined in this source file instead of a header.
QTEST_MAIN(ExerciseWidgetTest)
#include "ExerciseWidgetTest.moc"
