/*
 * Drives the load and save file dialogs as a user would. A test first arms a handler with
 * WhenModalOpens, then calls AskLoadExperimentPath or AskSaveExperimentPath, which blocks in the
 * modal dialog until that handler has typed a name or rejected it. The handler must come first,
 * since nothing after the call runs while the dialog is open. The tests share one temporary
 * folder, made before the first and removed after the last, so their files have different names.
 */
#include "gui/app/ExperimentDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "support/ModalDialogs.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::TypeFileName;
using testing::WhenModalOpens;

// QCOMPARE and QVERIFY return only from this function, so after a failure here the calling handler
// still goes on to type a name and the dialog can close.
void CheckCommonSettings(QFileDialog* dialog) {
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("QEL (*.qel)")});
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("qel"));
    // Typing into the dialog needs Qt's own widgets, which a native dialog does not have.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
}

}  // namespace

class ExperimentDialogsWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        m_dir = std::make_unique<testing::TempDir>();
        m_folder = QString::fromStdString(m_dir->path());
    }
    void cleanupTestCase() { m_dir.reset(); }

    void loadDialogChoosesAnExistingFile() {
        const QString existing = m_folder + QStringLiteral("/run1.qel");
        testing::WriteBytes(existing.toStdString(), {1, 2, 3});
        // Stays false if no dialog opens, when the checks inside the handler would be skipped
        // unnoticed.
        bool seen = false;
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            seen = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Load Experiment"));
            QCOMPARE(dialog->objectName(), QStringLiteral("OpenDialog"));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            CheckCommonSettings(dialog);
            // Typed without the extension: the default suffix turns run1 into run1.qel, which must
            // exist for the dialog to accept it.
            TypeFileName(dialog, m_folder, QStringLiteral("run1"));
        });
        const QString chosen = AskLoadExperimentPath(nullptr);
        QVERIFY(seen);
        QCOMPARE(QFileInfo(chosen).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
    }

    // Qt's dialog says so and stays open.
    void loadDialogRefusesAMissingFile() {
        QString warning;
        bool stayedOpen = false;
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            // Armed before the name is typed, because the warning is itself modal and must be
            // answered before the typing can finish.
            WhenModalOpens<QMessageBox>([&warning](QMessageBox* box) {
                warning = box->text();
                box->accept();
            });
            TypeFileName(dialog, m_folder, QStringLiteral("absent.qel"));
            // Read before reject(), which hides the dialog and ends the blocking call.
            stayedOpen = dialog->isVisible();
            dialog->reject();
        });
        QCOMPARE(AskLoadExperimentPath(nullptr), QString());
        QVERIFY(stayedOpen);
        QVERIFY2(warning.contains(QStringLiteral("absent.qel")), qPrintable(warning));
    }

    void saveDialogAddsTheExtension() {
        bool seen = false;
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            seen = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Save Experiment"));
            QCOMPARE(dialog->objectName(), QStringLiteral("SaveDialog"));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
            CheckCommonSettings(dialog);
            TypeFileName(dialog, m_folder, QStringLiteral("fresh"));
        });
        const QString chosen = AskSaveExperimentPath(nullptr);
        QVERIFY(seen);
        // The dialog only names the file and creates nothing, so canonicalFilePath() would be
        // empty here and the plain strings are compared.
        QCOMPARE(chosen, m_folder + QStringLiteral("/fresh.qel"));
    }

    // The user is asked before a file is replaced; No keeps the dialog open.
    void saveDialogAsksBeforeReplacing() {
        const QString existing = m_folder + QStringLiteral("/kept.qel");
        testing::WriteBytes(existing.toStdString(), {1, 2, 3});
        QStringList questions;
        // The button is captured by value because the inner handler runs after this lambda has
        // returned; the list of questions outlives the dialogs.
        const auto answer = [&questions](QMessageBox::StandardButton button) {
            WhenModalOpens<QMessageBox>([&questions, button](QMessageBox* box) {
                questions << box->text();
                box->button(button)->click();
            });
        };
        bool stayedOpen = false;
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            answer(QMessageBox::No);
            TypeFileName(dialog, m_folder, QStringLiteral("kept"));
            stayedOpen = dialog->isVisible();
            // No left the dialog open, so the same name is entered again and a second question
            // needs a handler of its own.
            answer(QMessageBox::Yes);
            TypeFileName(dialog, m_folder, QStringLiteral("kept"));
        });
        const QString chosen = AskSaveExperimentPath(nullptr);
        QVERIFY(stayedOpen);
        QCOMPARE(questions.size(), 2);
        QVERIFY(questions.front().contains(QStringLiteral("kept.qel")));
        QCOMPARE(chosen, existing);
    }

    void cancellingGivesNoPath() {
        WhenModalOpens<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        QCOMPARE(AskSaveExperimentPath(nullptr), QString());
        WhenModalOpens<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        QCOMPARE(AskLoadExperimentPath(nullptr), QString());
    }

  private:
    std::unique_ptr<testing::TempDir> m_dir;
    QString m_folder;
};

}  // namespace talvane

QTEST_MAIN(talvane::ExperimentDialogsWidgetTest)
#include "ExperimentDialogsWidgetTest.moc"
