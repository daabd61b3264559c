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

#include "support/TestFiles.h"

namespace talvane {
namespace {

// Closes every open modal dialog, innermost first, so that a failed check cannot leave a test
// blocked in exec().
void CloseModalDialogs() {
    for (int i = 0; i < 10; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        dialog->reject();
    }
}

// Runs `act` on the modal widget of type T as soon as it is open, from the event loop of the
// exec() that shows it.
template <typename T>
void WhenModalOpens(std::function<void(T*)> act, int attemptsLeft = 200) {
    QTimer::singleShot(attemptsLeft == 200 ? 0 : 10,
                       [act = std::move(act), attemptsLeft]() mutable {
                           if (T* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
                               act(widget);
                               if (QTest::currentTestFailed())
                                   CloseModalDialogs();
                           } else if (attemptsLeft > 0) {
                               WhenModalOpens<T>(std::move(act), attemptsLeft - 1);
                           } else {
                               CloseModalDialogs();
                               QFAIL("the expected modal dialog did not open");
                           }
                       });
}

// Types `name` into the dialog's file name box, in `folder`, and presses Enter.
void TypeName(QFileDialog* dialog, const QString& folder, const QString& name) {
    dialog->setDirectory(folder);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

void CheckCommonSettings(QFileDialog* dialog) {
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("QEL (*.qel)")});
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("qel"));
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
        bool seen = false;
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            seen = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Load Experiment"));
            QCOMPARE(dialog->objectName(), QStringLiteral("OpenDialog"));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            CheckCommonSettings(dialog);
            TypeName(dialog, m_folder, QStringLiteral("run1"));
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
            WhenModalOpens<QMessageBox>([&warning](QMessageBox* box) {
                warning = box->text();
                box->accept();
            });
            TypeName(dialog, m_folder, QStringLiteral("absent.qel"));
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
            TypeName(dialog, m_folder, QStringLiteral("fresh"));
        });
        const QString chosen = AskSaveExperimentPath(nullptr);
        QVERIFY(seen);
        QCOMPARE(chosen, m_folder + QStringLiteral("/fresh.qel"));
    }

    // The user is asked before a file is replaced; No keeps the dialog open.
    void saveDialogAsksBeforeReplacing() {
        const QString existing = m_folder + QStringLiteral("/kept.qel");
        testing::WriteBytes(existing.toStdString(), {1, 2, 3});
        QStringList questions;
        const auto answer = [&questions](QMessageBox::StandardButton button) {
            WhenModalOpens<QMessageBox>([&questions, button](QMessageBox* box) {
                questions << box->text();
                box->button(button)->click();
            });
        };
        bool stayedOpen = false;
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            answer(QMessageBox::No);
            TypeName(dialog, m_folder, QStringLiteral("kept"));
            stayedOpen = dialog->isVisible();
            answer(QMessageBox::Yes);
            TypeName(dialog, m_folder, QStringLiteral("kept"));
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
