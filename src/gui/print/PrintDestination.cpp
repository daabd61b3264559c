#include "gui/print/PrintDestination.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

#include "gui/controls/FileDialogs.h"

namespace talvane {

namespace {

// Numbered names tried before the name itself is offered again.
constexpr int kMaxNumberedNames = 9999;

// The printer's file name without its folder, or an empty string.
QString PrinterFileName(const QPrinter& printer) {
    return QFileInfo(printer.outputFileName()).fileName();
}

}  // namespace

bool PrintsToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat;
}

QString UnusedFileName(const QString& folder, const QString& name) {
    const QString wanted = name.isEmpty() ? QStringLiteral("talvane.pdf") : name;
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(wanted)))
        return wanted;
    const QFileInfo info(wanted);
    const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    QString stem = info.completeBaseName();
    // "talvane-2.pdf" is followed by "talvane-3.pdf", not "talvane-2-2.pdf".
    static const QRegularExpression numbered(QStringLiteral("^(.+)-\\d+$"));
    if (const auto match = numbered.match(stem); match.hasMatch())
        stem = match.captured(1);
    for (int n = 2; n <= kMaxNumberedNames; ++n) {
        const QString candidate = stem + '-' + QString::number(n) + suffix;
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
    return wanted;
}

QString AskPrintFilePath(QWidget* parent, const QPrinter& printer) {
    const QString folder = StartingFolder(FileFolder::Prints);
    return AskFilePath(parent, {.ObjectName = QStringLiteral("PrintPdfDialog"),
                                .Title = QStringLiteral("Print to PDF"),
                                .Filters = {QStringLiteral("PDF (*.pdf)")},
                                .ExtensionRequired = true,
                                .SuggestedName = UnusedFileName(folder, PrinterFileName(printer)),
                                .Folder = FileFolder::Prints});
}

bool RunPrintSetup(QPrinter& printer, QWidget* parent) {
    if (PrintsToFile(printer)) {
        // Qt's dialog would otherwise offer a name of its own guessing, or ask whether to
        // replace a file that nothing is about to write.
        const QString folder = StartingFolder(FileFolder::Prints);
        printer.setOutputFileName(
            QDir(folder).filePath(UnusedFileName(folder, PrinterFileName(printer))));
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    // A print is one page: no page ranges to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (PrintsToFile(printer) && !printer.outputFileName().isEmpty())
        RememberFolderOf(FileFolder::Prints, printer.outputFileName());
    return true;
}

}  // namespace talvane
