/*
 * Drives the main window through its modal dialogs as a user would: drugs and ions, saving and
 * loading, a file opened by name, and printing. Each test stops the window's timer and gives the
 * ticks itself, so a sweep advances only when the test says so. An action on a dialog is queued
 * before the call that opens it, because that call does not return until the dialog is closed.
 * Results are then read from the window, the experiment behind it, the warnings the fake prompter
 * collected, and the files on disk.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/app/ExperimentFile.h"
#include "gui/app/MainWindow.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/model/TSetDrugFrm.h"
#include "gui/model/TSetIonsFrm.h"
#include "gui/print/TPrintDlg.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"

using namespace talvane;

// Runs `act` on the modal dialog of type T as soon as it is open.
template <typename T>
void WhenModal(std::function<void(T*)> act) {
    // The zero timer fires only when an event loop runs, which here is the dialog's own, so
    // WhenModal must come before the call that opens the dialog. The lambda holds a copy of `act`,
    // since WhenModal has returned by the time it runs.
    QTimer::singleShot(0, [act] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        QVERIFY2(dialog != nullptr, "the expected dialog is not open");
        if (dialog != nullptr)
            act(dialog);
    });
}

// Qt Test runs the private slots as tests; the helpers stand above that section so that they are
// not taken for tests.
class MainWindowDialogsTest : public QObject {
    Q_OBJECT

    static void TickUntilIdle(TForm1& window) {
        // At least one tick is given even if the controller is already idle. The limit of 2000
        // ticks keeps a window that never settles from hanging the run.
        int ticks = 0;
        do {
            window.Timer1Timer();
        } while (!window.controller().idle() && ++ticks < 2000);
    }

    static void Sweep(TForm1& window) {
        // The click only starts the sweep; the ticks carry it to its end.
        window.bRecord->click();
        TickUntilIdle(window);
    }

  private slots:
    // With the C locale, numbers such as "5e-7" and "10.0M" read and print the same whatever the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void drugsAndIonsShowInTheStatusPanelAndActOnTheNextSweep() {
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        QCOMPARE(window.meStatus->toPlainText(), QString());

        WhenModal<TSetDrugFrm>([](TSetDrugFrm* dialog) {
            dialog->edConc->setText(QStringLiteral("5e-7"));
            dialog->bOK->click();
        });
        window.mnTub->trigger();
        QCOMPARE(window.meStatus->toPlainText(), QStringLiteral("Tub= 5E-007M"));

        WhenModal<TSetIonsFrm>([](TSetIonsFrm* dialog) {
            // Only potassium is changed, so the panel must gain one line and keep the Tub line
            // above it.
            dialog->edKCout->setText(QStringLiteral("10"));
            dialog->bOK->click();
        });
        window.Ions1->trigger();
        QCOMPARE(window.meStatus->toPlainText(), QStringLiteral("Tub= 5E-007M\n[K]= 10.0M"));

        Sweep(window);
        // Read only after a sweep, because the new concentration acts on the next one: 1.5e-8 / 2
        // = 7.5e-9.
        QCOMPARE(window.experiment().Model.QuantalG, 1.5e-8f / 2);  // TubConc = TubKd halves it
        // Wash takes out the drug but leaves the ions, so the [K] line stays.
        window.mnWash->trigger();
        QCOMPARE(window.meStatus->toPlainText(), QStringLiteral("[K]= 10.0M"));
        QCOMPARE(window.experiment().Model.TubConc, 0.0f);
    }

    void anExperimentSavedAndLoadedKeepsItsRecords() {
        testing::TempDir dir;
        const QString path = QString::fromStdString(dir.file("run.qel"));
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        // Chosen before the sweeps so that each record carries the nerve condition looked for
        // after loading.
        window.rbNerveStim->click();
        for (int i = 0; i < 3; ++i)
            Sweep(window);
        QVERIFY(window.experiment().FileHeader.Unsaved);

        WhenModal<QFileDialog>([path](QFileDialog* dialog) {
            dialog->selectFile(path);
            // `accept` is a protected slot of QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.mnSaveExperimentClick();
        QVERIFY(!window.experiment().FileHeader.Unsaved);
        QVERIFY(window.windowTitle().endsWith(path));
        auto saved = testing::ReadBytes(path.toStdString());
        // A 512-byte header and 2560 bytes for each of three records: 8192 bytes.
        QCOMPARE(saved.size(), size_t{512 + 3 * 2560});

        // Empties the experiment, so the three records counted later can only come from the file.
        window.New1Click();
        TickUntilIdle(window);
        QCOMPARE(window.experiment().FileHeader.NumRecords, 0);

        WhenModal<QFileDialog>([path](QFileDialog* dialog) {
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.mnLoadExperimentClick();
        TickUntilIdle(window);
        QCOMPARE(window.experiment().FileHeader.NumRecords, 3);
        // The records are copied as they were; the work file's header block is rewritten from
        // the experiment at its next write.
        auto work = testing::ReadBytes(window.experiment().FileHeader.FileName);
        QCOMPARE(std::vector<uint8_t>(work.begin() + 512, work.end()),
                 std::vector<uint8_t>(saved.begin() + 512, saved.end()));
        QVERIFY(prompter.warnings.empty());
        // The records' conditions came back with them, from the file beside the experiment.
        for (int n = 1; n <= 3; ++n) {
            // Records are numbered from 1. A failed QVERIFY returns from the test, so the next
            // line never dereferences an empty result.
            QVERIFY(window.experiment().Conditions.Get(n));
            QCOMPARE(window.experiment().Conditions.Get(n)->Stimulus, StimulusMode::Nerve);
        }
    }

    void aFailedSaveLeavesTheCaptionAndSaysSoOnce() {
        testing::TempDir dir;
        // A name whose folder does not exist, reached through a link the dialog accepts.
        const QString path = QString::fromStdString(dir.file("run.qel"));
        // The link can be made though its target does not exist; writing through it fails because
        // there is no "missing" folder to hold the file.
        QVERIFY(QFile::link(QString::fromStdString(dir.file("missing/run.qel")), path));
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        Sweep(window);
        const QString caption = window.windowTitle();

        WhenModal<QFileDialog>([path](QFileDialog* dialog) {
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.mnSaveExperimentClick();
        QCOMPARE(window.windowTitle(), caption);
        // Checked before `warnings[0]` is read, so the index is valid.
        QCOMPARE(prompter.warnings.size(), size_t{1});
        QVERIFY(
            QString::fromStdString(prompter.warnings[0]).startsWith(path + " Write - Failed ("));
        QVERIFY(window.experiment().FileHeader.Unsaved);
    }

    void aFileNamedOnTheCommandLineIsLoadedAtStartUp() {
        testing::TempDir dir;
        testing::FakePrompter prompter;
        {
            // The block ends the first window before the second opens, leaving only the saved file
            // to carry the two records over.
            TForm1 window(&prompter);
            window.timer()->stop();
            window.show();
            TickUntilIdle(window);
            Sweep(window);
            Sweep(window);
            QVERIFY(SaveExperimentAs(window.experiment(), dir.file("two.qel")));
        }
        const QString working = QDir::currentPath();
        // Makes the bare name "two.qel" resolve; the caption must nevertheless show the path with
        // its folder.
        QDir::setCurrent(QString::fromStdString(dir.path()));
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        window.OpenExperimentFile(QStringLiteral("two.qel"));
        TickUntilIdle(window);
        QCOMPARE(window.experiment().FileHeader.NumRecords, 2);
        QCOMPARE(window.windowTitle(), QStringLiteral("The Talvane V2.1.9 (8/10/14) : ") +
                                           QString::fromStdString(dir.file("two.qel")));
        QVERIFY(prompter.warnings.empty());

        // As Load does, a file that is not there is named as such and changes nothing.
        window.OpenExperimentFile(QStringLiteral("three.qel"));
        QDir::setCurrent(working);
        QCOMPARE(prompter.warnings, std::vector<std::string>{" File does not exist "});
        QCOMPARE(window.experiment().FileHeader.NumRecords, 2);
    }

    // Without a printer every Print asks for the PDF's name, also after Print Setup (which
    // used to send every later print to the file it named, unasked).
    void printingWithoutAPrinterWritesAPdf() {
        testing::TempDir dir;
        const QString pdf = QString::fromStdString(dir.file("page.pdf"));
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        window.show();
        TickUntilIdle(window);
        Sweep(window);

        const QString named = QString::fromStdString(dir.file("setup.pdf"));
        WhenModal<QPrintDialog>([named](QPrintDialog* setup) {
            QCOMPARE(setup->windowTitle(), QStringLiteral("Print Setup"));
            setup->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(named);
            setup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        window.PrintSetup1Click();

        WhenModal<TPrintDlg>([pdf](TPrintDlg* print) {
            // Queued from inside the print dialog's action: queued earlier, it would run while
            // TPrintDlg was still the active modal widget and the cast would give null.
            WhenModal<QFileDialog>([pdf](QFileDialog* dialog) {
                dialog->selectFile(pdf);
                QMetaObject::invokeMethod(dialog, "accept");
            });
            print->findChild<QPushButton*>(QStringLiteral("bPrint"))->click();
        });
        window.Print1Click();
        auto bytes = testing::ReadBytes(pdf.toStdString());
        // Also guarantees the five bytes compared next are there.
        QVERIFY(bytes.size() > 1000);
        QCOMPARE(std::string(bytes.begin(), bytes.begin() + 5), std::string("%PDF-"));
        // The name given in Print Setup must not have been written to by either step.
        QVERIFY(!QFile::exists(named));
    }
};

QTEST_MAIN(MainWindowDialogsTest)
#include "MainWindowDialogsWidgetTest.moc"
