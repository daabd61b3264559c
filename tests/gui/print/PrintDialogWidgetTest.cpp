#include <string>
#include <vector>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>

#include "gui/controls/FileDialogs.h"
#include "gui/print/PrintDestination.h"
#include "gui/print/TPrintDlg.h"
#include "support/ModalDialogs.h"
#include "support/PrintedExperiment.h"
#include "support/TestFiles.h"

using namespace talvane;
using talvane::testing::PrintedExperiment;

// The "Print Record" dialog, where its page goes, and Print Setup.
class PrintDialogWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void dialogControls();
    void dialogEnterKeys();
    void aBoxLeftWithoutEnterIsCheckedAsEnterChecksIt();
    void printToPdf();
    void printerThatCannotStartIsReported();
    void printSetupChoosesWherePrintsStart();
};

void PrintDialogWidgetTest::dialogControls() {
    PrintedExperiment fixture;
    QPrinter printer;
    TPrintDlg dialog(fixture.experiment, fixture.views, printer, fixture.prompter);
    QCOMPARE(dialog.windowTitle(), QString("Print Record"));
    QStringList groups;
    for (auto* group : dialog.findChildren<QGroupBox*>())
        groups << group->title();
    groups.sort();
    QCOMPARE(groups, (QStringList{" Lines ", " Page Margins "}));
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    labels.sort();
    QCOMPARE(labels, (QStringList{"Bottom", "Left", "Right ", "Thickness", "Top "}));

    const QList<QPair<QString, QString>> edits{{"edLeftMargin", "2.5 cm"},
                                               {"edTopMargin", "2.5 cm"},
                                               {"edRightMargin", "2.5 cm"},
                                               {"edBottomMargin", "5.0 cm"},
                                               {"EdLineThickness", " 2 pts"}};
    for (const auto& [name, text] : edits) {
        auto* edit = dialog.findChild<QLineEdit*>(name);
        QVERIFY2(edit != nullptr, qPrintable(name));
        QCOMPARE(edit->text(), text);
    }
    auto* print = dialog.findChild<QPushButton*>("bPrint");
    auto* cancel = dialog.findChild<QPushButton*>("bCancel");
    QVERIFY(print != nullptr && cancel != nullptr);
    QCOMPARE(print->text(), QString("Print"));
    QCOMPARE(cancel->text(), QString("Cancel"));

    // No label or caption is cut.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (auto* label : dialog.findChildren<QLabel*>()) {
        QVERIFY(label->width() >= label->sizeHint().width());
    }
    for (auto* group : dialog.findChildren<QGroupBox*>()) {
        QVERIFY(group->width() >= group->fontMetrics().horizontalAdvance(group->title()) + 16);
    }
    cancel->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void PrintDialogWidgetTest::dialogEnterKeys() {
    PrintedExperiment fixture;
    testing::TempDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.file("enter.pdf")));
    TPrintDlg dialog(fixture.experiment, fixture.views, printer, fixture.prompter);

    auto* left = dialog.findChild<QLineEdit*>("edLeftMargin");
    left->setText("12 cm");
    QTest::keyClick(left, Qt::Key_Return);
    QCOMPARE(left->text(), QString("  8.0 cm"));
    auto* bottom = dialog.findChild<QLineEdit*>("edBottomMargin");
    bottom->setText("abc");
    QTest::keyClick(bottom, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(bottom->text(), QString("  2.5 cm"));
    auto* thickness = dialog.findChild<QLineEdit*>("EdLineThickness");
    thickness->setText("2.5");
    QTest::keyClick(thickness, Qt::Key_Return);
    QCOMPARE(thickness->text(), QString("1 pts"));
    // Other keys type as usual; Enter neither prints nor closes the dialog.
    QTest::keyClick(thickness, Qt::Key_X);
    QCOMPARE(thickness->text(), QString("1 ptsx"));
    QCOMPARE(dialog.result(), 0);
    QVERIFY(!QFile::exists(printer.outputFileName()));

    // Printing reads the texts as they stand, whether or not Enter was pressed.
    auto* top = dialog.findChild<QLineEdit*>("edTopMargin");
    top->setText("0.2");
    PrintSettings settings = dialog.Settings();
    QCOMPARE(settings.Left, QString("  8.0 cm"));
    QCOMPARE(settings.Top, QString("0.2"));
    QCOMPARE(settings.Bottom, QString("  2.5 cm"));
    QCOMPARE(settings.Thickness, QString("1 ptsx"));
}

// A margin of 20 left with Tab (the focus goes elsewhere) becomes the largest margin, as Enter
// makes it; the page is never printed with a margin beyond the limits.
void PrintDialogWidgetTest::aBoxLeftWithoutEnterIsCheckedAsEnterChecksIt() {
    PrintedExperiment fixture;
    QPrinter printer;
    TPrintDlg dialog(fixture.experiment, fixture.views, printer, fixture.prompter);
    const struct {
        const char* Name;
        const char* Typed;
        const char* Checked;
    } cases[] = {{"edLeftMargin", "20", "  8.0 cm"},
                 {"edTopMargin", "0.1", "  0.5 cm"},
                 {"EdLineThickness", "25", "10 pts"}};
    for (const auto& c : cases) {
        auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(c.Name));
        edit->setText(QString::fromLatin1(c.Typed));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &leave);
        QCOMPARE(edit->text(), QString::fromLatin1(c.Checked));
    }
}

// With PDF output every Print asks for the file, starting in the folder of the last print
// under a name not used there: the file the printer names (as Print Setup leaves one) is
// never written unasked.
void PrintDialogWidgetTest::printToPdf() {
    PrintedExperiment fixture;
    fixture.AddRecord([](int i) { return i % 200 * 5 - 500; });
    fixture.AddRecord([](int i) { return i < 300 ? 0 : 2047 - i; });
    testing::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    const std::string earlier = dir.file("print.pdf");
    testing::WriteBytes(earlier, {'o', 'l', 'd'});
    RememberFolderOf(FileFolder::Prints, QString::fromStdString(earlier));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(QString::fromStdString(earlier));
    TPrintDlg dialog(fixture.experiment, fixture.views, printer, fixture.prompter);
    auto* print = dialog.findChild<QPushButton*>("bPrint");
    auto* cancel = dialog.findChild<QPushButton*>("bCancel");

    // Cancelled: nothing is printed and the dialog stays open.
    testing::WhenModalOpens<QFileDialog>([folder](QFileDialog* files) {
        QCOMPARE(files->objectName(), QString("PrintPdfDialog"));
        QCOMPARE(files->windowTitle(), QString("Print to PDF"));
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(files->directory().canonicalPath(), QDir(folder).canonicalPath());
        QCOMPARE(files->findChild<QLineEdit*>("fileNameEdit")->text(), QString("print-2.pdf"));
        files->reject();
    });
    dialog.bPrintClick();
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(testing::ReadBytes(earlier), (std::vector<uint8_t>{'o', 'l', 'd'}));
    QVERIFY(print->isEnabled() && cancel->isEnabled());

    testing::WhenModalOpens<QFileDialog>(
        [folder](QFileDialog* files) { testing::TypeFileName(files, folder, "page"); });
    dialog.bPrintClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(fixture.prompter.warnings.empty());
    std::vector<uint8_t> bytes = testing::ReadBytes(dir.file("page.pdf"));
    QVERIFY(bytes.size() > 1000);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()), 5), QByteArray("%PDF-"));
    QCOMPARE(testing::ReadBytes(earlier), (std::vector<uint8_t>{'o', 'l', 'd'}));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(print->isEnabled());
    QVERIFY(!cancel->isEnabled());

    // Shown again, the dialog can be cancelled.
    dialog.show();
    QVERIFY(cancel->isEnabled());
    dialog.hide();
}

// A page that cannot be written is told once, and the dialog stays usable: Print for another
// try, Cancel to give up.
void PrintDialogWidgetTest::printerThatCannotStartIsReported() {
    PrintedExperiment fixture;
    testing::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    // A "folder" that is a plain file: nothing can be created in it.
    testing::WriteBytes(dir.file("plain"), {'x'});
    const QString target = QString::fromStdString(dir.file("plain/page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    TPrintDlg dialog(fixture.experiment, fixture.views, printer, fixture.prompter);
    dialog.show();

    testing::WhenModalOpens<QFileDialog>([target](QFileDialog* files) {
        files->findChild<QLineEdit*>("fileNameEdit")->setText(target);
        QMetaObject::invokeMethod(files, "accept");
    });
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    dialog.bPrintClick();
    QCOMPARE(fixture.prompter.warnings,
             (std::vector<std::string>{"Cannot print to \"" + target.toStdString() + "\"!"}));
    QCOMPARE(dialog.result(), 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(dialog.findChild<QPushButton*>("bPrint")->isEnabled());
    auto* cancel = dialog.findChild<QPushButton*>("bCancel");
    QVERIFY(cancel->isEnabled());
    cancel->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

// Print Setup is captioned as such, prints nothing, and for PDF output shows where the next
// print's file dialog starts; a folder and name accepted there become that start.
void PrintDialogWidgetTest::printSetupChoosesWherePrintsStart() {
    PrintedExperiment fixture;
    testing::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    testing::WriteBytes(dir.file("talvane.pdf"), {'o', 'l', 'd'});
    QVERIFY(QDir(folder).mkdir("reports"));
    RememberFolderOf(FileFolder::Prints, QString::fromStdString(dir.file("talvane.pdf")));
    QPrinter printer(QPrinter::HighResolution);
    QVERIFY(PrintsToFile(printer));  // no printer here

    auto acceptSetup = [](const QString& fileName) {
        testing::WhenModalOpens<QPrintDialog>([fileName](QPrintDialog* setup) {
            QCOMPARE(setup->windowTitle(), QString("Print Setup"));
            QDialogButtonBox* buttons = setup->findChild<QDialogButtonBox*>();
            QVERIFY(buttons != nullptr);
            QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QString("OK"));
            auto* file = setup->findChild<QLineEdit*>("filename");
            QVERIFY(file != nullptr);
            if (fileName.isEmpty())
                QVERIFY2(file->text().endsWith("/talvane-2.pdf"), qPrintable(file->text()));
            else
                file->setText(fileName);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
    };
    // Accepted as offered: an unused name in the folder of the last print, so no question
    // about replacing a file, and nothing written.
    acceptSetup(QString());
    QVERIFY(RunPrintSetup(printer, nullptr));
    QCOMPARE(QFileInfo(printer.outputFileName()).fileName(), QString("talvane-2.pdf"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"talvane.pdf"});

    // Another folder and name typed in: the next print starts there, with that name.
    const QString typed = folder + "/reports/run.pdf";
    acceptSetup(typed);
    QVERIFY(RunPrintSetup(printer, nullptr));
    QVERIFY(!QFile::exists(typed));
    TPrintDlg dialog(fixture.experiment, fixture.views, printer, fixture.prompter);
    testing::WhenModalOpens<QFileDialog>([folder](QFileDialog* files) {
        QCOMPARE(files->directory().canonicalPath(), QDir(folder + "/reports").canonicalPath());
        QCOMPARE(files->findChild<QLineEdit*>("fileNameEdit")->text(), QString("run.pdf"));
        QMetaObject::invokeMethod(files, "accept");
    });
    dialog.bPrintClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(testing::ReadBytes(typed.toStdString()).size() > 1000);
    QCOMPARE(testing::ReadBytes(dir.file("talvane.pdf")), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

QTEST_MAIN(PrintDialogWidgetTest)
#include "PrintDialogWidgetTest.moc"
