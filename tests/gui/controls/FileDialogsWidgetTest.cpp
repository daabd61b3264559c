/*
 * Checks the file dialogs from the outside: which folder they start in, how a typed name gets its
 * extension and when they ask about replacing a file. A dialog blocks its caller, so each test
 * first registers with WhenModalOpens what is to be done in it, then makes the call that opens it,
 * and looks at the results once that call has returned. Remembered folders go to a settings file
 * in a temporary directory, and they carry over from one test to the next, so the order of the
 * tests matters.
 */
#include "gui/controls/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "gui/app/ExperimentDialogs.h"
#include "support/ModalDialogs.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::TypeFileName;
using testing::WhenModalOpens;

// The same strings serve to build a request and to select a filter in the open dialog, where the
// text has to match exactly.
const QString kPng = QStringLiteral("PNG image (*.png)");
const QString kSvg = QStringLiteral("SVG drawing (*.svg)");

// Resolves symbolic links, so that two spellings of one folder compare equal. A path that does not
// exist gives an empty string, so two missing paths would compare equal too.
QString Canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// PNG comes first and is therefore the filter in force when a test selects none.
FileDialogRequest PlotRequest() {
    return {.ObjectName = QStringLiteral("ExportPlotDialog"),
            .Title = QStringLiteral("Export Plot"),
            .Filters = {kPng, kSvg},
            .ExtensionRequired = true,
            .Folder = FileFolder::Exports};
}

FileDialogRequest PrintRequest() {
    return {.ObjectName = QStringLiteral("PrintPdfDialog"),
            .Title = QStringLiteral("Print to PDF"),
            .Filters = {QStringLiteral("PDF (*.pdf)")},
            .ExtensionRequired = true,
            .SuggestedName = QStringLiteral("talvane.pdf"),
            .Folder = FileFolder::Prints};
}

// Shares its folder with PlotRequest but leaves ExtensionRequired unset: a bare name still gets
// .csv, while another extension, as in table.txt, is left alone.
FileDialogRequest CsvRequest() {
    return {.ObjectName = QStringLiteral("SaveCsvDialog"),
            .Title = QStringLiteral("Save Measurements as CSV"),
            .Filters = {QStringLiteral("CSV file (*.csv)")},
            .Folder = FileFolder::Exports};
}

// Answers the next question with `button`, recording its text.
void Answer(QStringList& questions, QMessageBox::StandardButton button) {
    // Returns before any question is open, so the button is captured by value, while the list is
    // captured by reference and has to outlive the question. Call it before the step that brings
    // the question up.
    WhenModalOpens<QMessageBox>([&questions, button](QMessageBox* box) {
        questions << box->text();
        box->button(button)->click();
    });
}

}  // namespace

class FileDialogsWidgetTest : public QObject {
    Q_OBJECT

    // Opens the dialog of `request`, checks the folder it starts in, then chooses `name` in
    // `folder` (or cancels when `name` is empty); returns the chosen path.
    QString Choose(const FileDialogRequest& request, const QString& startsIn, const QString& folder,
                   const QString& name) {
        // Filled in by the callback while AskFilePath is running, so it can be read only after
        // that call.
        QString started;
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            started = dialog->directory().absolutePath();
            if (name.isEmpty())
                dialog->reject();
            else
                TypeFileName(dialog, folder, name);
        });
        const QString chosen = AskFilePath(nullptr, request);
        // QVERIFY and QCOMPARE leave the function with a plain return, which does not suit one
        // that returns a QString. The outcome goes into m_startedRight instead, for the caller to
        // check, and the warning names the two folders.
        if (Canonical(started) != Canonical(startsIn))
            qWarning() << "started in" << started << "instead of" << startsIn;
        m_startedRight = Canonical(started) == Canonical(startsIn);
        return chosen;
    }

    QString folder(const char* name) const { return m_root + '/' + QLatin1String(name); }

  private slots:
    void initTestCase() {
        // The settings of this run only: Qt reads the location at the first QSettings.
        QVERIFY(m_config.isValid());
        // m_config is a member, so its directory exists before this slot runs and stays until the
        // test object is destroyed. Setting the variable after the first QSettings would leave the
        // run using the user's own settings.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        m_files = std::make_unique<testing::TempDir>();
        m_root = QString::fromStdString(m_files->path());
        for (const char* name : {"a", "b", "c", "d"})
            QVERIFY(QDir(m_root).mkdir(QLatin1String(name)));
    }

    // Load opens where the last experiment was saved, Save where the last one was loaded, and
    // the folder is kept in the program's settings file for the next run.
    void experimentDialogsStartInTheLastExperimentsFolder() {
        QString started;
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            TypeFileName(dialog, folder("a"), QStringLiteral("first"));
        });
        QCOMPARE(AskSaveExperimentPath(nullptr), folder("a") + QStringLiteral("/first.qel"));

        // The file has to be there before it is chosen: for a missing one Canonical gives an empty
        // string, and the comparison below would say nothing.
        testing::WriteBytes((folder("b") + QStringLiteral("/second.qel")).toStdString(), {1});
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            started = dialog->directory().absolutePath();
            TypeFileName(dialog, folder("b"), QStringLiteral("second.qel"));
        });
        QCOMPARE(Canonical(AskLoadExperimentPath(nullptr)),
                 Canonical(folder("b") + QStringLiteral("/second.qel")));
        QCOMPARE(Canonical(started), Canonical(folder("a")));

        // Save is opened and cancelled. It must start in b, where the load took place, and the
        // cancel must leave b as the remembered folder, which the settings file is checked for
        // below.
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            started = dialog->directory().absolutePath();
            dialog->reject();
        });
        QCOMPARE(AskSaveExperimentPath(nullptr), QString());
        QCOMPARE(Canonical(started), Canonical(folder("b")));

        // On Unix, Qt names the file after the organization and the application below
        // XDG_CONFIG_HOME. It is opened here by its path, so a change of either name or of the key
        // shows up.
        const QString file = m_config.path() + QStringLiteral("/The Talvane/Talvane.conf");
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(Canonical(QSettings(file, QSettings::IniFormat)
                               .value(QStringLiteral("folders/experiments"))
                               .toString()),
                 Canonical(folder("b")));
    }

    // Exports and prints each start in the last folder used for them; until one is used, or
    // when it is gone, a dialog starts in the working folder.
    void exportsAndPrintsKeepTheirOwnFolders() {
        // The first two dialogs are expected in the working folder, which holds only while no
        // export or print folder has been remembered. A test that chooses a plot or CSV path must
        // therefore not be moved ahead of this one.
        const QString working = QDir::currentPath();
        Choose(PlotRequest(), working, folder("c"), QStringLiteral("plot"));
        QVERIFY(m_startedRight);
        Choose(PrintRequest(), working, folder("d"), QStringLiteral("page"));
        QVERIFY(m_startedRight);
        // The CSV dialog starts in c, where the plot went, although a print to d came in between:
        // plots and CSV files share one folder, prints have another.
        QCOMPARE(Choose(CsvRequest(), folder("c"), {}, {}), QString());
        QVERIFY(m_startedRight);

        QString suggested;
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            // fileNameEdit is the name Qt gives the line edit inside its own file dialog; a native
            // dialog has no such child.
            suggested = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            dialog->reject();
        });
        AskFilePath(nullptr, PrintRequest());
        QCOMPARE(suggested, QStringLiteral("talvane.pdf"));
        QCOMPARE(Canonical(RememberedFolder(FileFolder::Prints)), Canonical(folder("d")));

        const QString gone = folder("gone");
        QVERIFY(QDir(m_root).mkdir(QStringLiteral("gone")));
        // The folder exists when it is remembered and is removed only afterwards, so the fallback
        // is tried on a folder that really was in use. x.csv is never created; only its folder
        // counts.
        RememberFolderOf(FileFolder::Exports, gone + QStringLiteral("/x.csv"));
        QVERIFY(QDir(gone).removeRecursively());
        Choose(CsvRequest(), working, {}, {});
        QVERIFY(m_startedRight);
    }

    // The extension is added before the question, so the question is about the file that is
    // written and No keeps it.
    void aRequiredExtensionIsAddedBeforeTheReplaceQuestion() {
        const QString c = folder("c");
        testing::WriteBytes((c + QStringLiteral("/kept.png")).toStdString(), {1});
        testing::WriteBytes((c + QStringLiteral("/my.data.svg")).toStdString(), {2});
        QStringList questions;
        bool stayedOpen = false;
        // One dialog goes through three attempts. After each No it has to stay open so that the
        // next name can be typed into it; the Yes lets it close with the path. Each answer is
        // registered before the name that provokes its question.
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            Answer(questions, QMessageBox::No);
            TypeFileName(dialog, c, QStringLiteral("kept"));
            stayedOpen = dialog->isVisible();
            dialog->selectNameFilter(kSvg);
            Answer(questions, QMessageBox::No);
            // The part after the dot is not one of the listed extensions, so the name counts as
            // having none and becomes my.data.svg, not my.svg.
            TypeFileName(dialog, c, QStringLiteral("my.data"));
            // Joined with the first result, so that one closing too early in either attempt is
            // enough to fail.
            stayedOpen = stayedOpen && dialog->isVisible();
            Answer(questions, QMessageBox::Yes);
            TypeFileName(dialog, c, QStringLiteral("my.data"));
        });
        QCOMPARE(AskFilePath(nullptr, PlotRequest()), c + QStringLiteral("/my.data.svg"));
        QVERIFY(stayedOpen);
        QCOMPARE(questions.size(), 3);
        QVERIFY2(questions[0].contains(QStringLiteral("kept.png")), qPrintable(questions[0]));
        QVERIFY2(questions[1].contains(QStringLiteral("my.data.svg")), qPrintable(questions[1]));
        QCOMPARE(testing::ReadBytes((c + QStringLiteral("/kept.png")).toStdString()),
                 std::vector<uint8_t>{1});
    }

    void extensionsAreCompletedByTheChosenFilter_data() {
        // csv selects CsvRequest over PlotRequest; an empty filter leaves the dialog's own choice
        // in place.
        QTest::addColumn<bool>("csv");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare name, PNG") << false << kPng << "chart"
                                        << "chart.png";
        QTest::newRow("bare name, SVG") << false << kSvg << "chart"
                                        << "chart.svg";
        // Where an extension is required, one that is not listed is kept as part of the name and
        // the filter's is added after it.
        QTest::newRow("other extension") << false << kPng << "chart.jpg"
                                         << "chart.jpg.png";
        // SVG is kept although the PNG filter is chosen: any extension from the request's list
        // will do, in upper case too.
        QTest::newRow("listed extension") << false << kPng << "chart.SVG"
                                          << "chart.SVG";
        QTest::newRow("CSV, bare name") << true << QString() << "table"
                                        << "table.csv";
        QTest::newRow("CSV, other extension") << true << QString() << "table.txt"
                                              << "table.txt";
    }

    void extensionsAreCompletedByTheChosenFilter() {
        QFETCH(bool, csv);
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        const QString d = folder("d");
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            if (!filter.isEmpty())
                dialog->selectNameFilter(filter);
            TypeFileName(dialog, d, typed);
        });
        // Compared as plain text and not through Canonical, because the chosen file does not exist
        // and would come out as an empty string.
        QCOMPARE(AskFilePath(nullptr, csv ? CsvRequest() : PlotRequest()), d + '/' + written);
    }

  private:
    QTemporaryDir m_config;
    // Created in initTestCase; the folders a to d lie inside it, and m_root is its path.
    std::unique_ptr<testing::TempDir> m_files;
    QString m_root;
    // Belongs to the latest call of Choose and is overwritten by the next, so it has to be checked
    // after each one.
    bool m_startedRight = false;
};

}  // namespace talvane

QTEST_MAIN(talvane::FileDialogsWidgetTest)
#include "FileDialogsWidgetTest.moc"
