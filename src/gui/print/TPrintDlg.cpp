/*
 * Runs the dialog that collects margins and line thickness as text and prints one page with them.
 * Enter, loss of focus and the Print button all lead to the same two key handlers, which rewrite a
 * box's text in its checked form. Printing checks the boxes, asks for a file if the output is PDF,
 * draws the page through DrawPrintedPage, then closes the dialog or reports the failure. The boxes
 * are the only store of the settings, so what they show is what is printed.
 */
#include "gui/print/TPrintDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/print/PageLayout.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/print/PrintDestination.h"

namespace talvane {

namespace {

// The width is taken from a sample text in the box's own font plus 12 pixels for the frame, so it
// follows the font in use. The parent owns the box.
QLineEdit* MakeEdit(const QString& name, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000.0 cm")) + 12);
    return edit;
}

// The dialog's look while a page is printed: the busy cursor, Print disabled and Cancel
// enabled; afterwards, whatever happened, the normal cursor, Print enabled and Cancel
// disabled.
class PrintingState {
  public:
    PrintingState(QPushButton* print, QPushButton* cancel) : m_print(print), m_cancel(cancel) {
        // Override cursors form a stack, so this call needs exactly one restoreOverrideCursor(),
        // which the destructor makes on every way out of the block.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_print->setEnabled(false);
        m_cancel->setEnabled(true);
    }
    ~PrintingState() {
        QApplication::restoreOverrideCursor();
        m_print->setEnabled(true);
        // Cancel stays disabled from here; bPrintClick enables it again after a failure and
        // showEvent at the next showing.
        m_cancel->setEnabled(false);
    }
    // A copy would run the destructor twice and take one cursor too many off the stack.
    PrintingState(const PrintingState&) = delete;
    PrintingState& operator=(const PrintingState&) = delete;

  private:
    QPushButton* m_print;
    QPushButton* m_cancel;
};

}  // namespace

// The experiment, views, printer and prompter are kept as references, so they must outlive the
// dialog; changes made to them between two prints show up in the next one.
TPrintDlg::TPrintDlg(const Experiment& experiment, const ChannelViews& views, QPrinter& printer,
                     Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_experiment(experiment),
      m_views(views),
      m_printer(printer),
      m_prompter(prompter) {
    setObjectName(QStringLiteral("PrintDlg"));
    setWindowTitle(QStringLiteral("Print Record"));

    auto* marginsGroup = new QGroupBox(QStringLiteral(" Page Margins "), this);
    m_edLeftMargin = MakeEdit(QStringLiteral("edLeftMargin"), QStringLiteral("2.5 cm"), this);
    m_edTopMargin = MakeEdit(QStringLiteral("edTopMargin"), QStringLiteral("2.5 cm"), this);
    m_edRightMargin = MakeEdit(QStringLiteral("edRightMargin"), QStringLiteral("2.5 cm"), this);
    m_edBottomMargin = MakeEdit(QStringLiteral("edBottomMargin"), QStringLiteral("5.0 cm"), this);
    // Adding the boxes to this layout makes the group their parent in place of the dialog; the
    // member pointers stay valid.
    auto* margins = new QGridLayout(marginsGroup);
    margins->addWidget(new QLabel(QStringLiteral("Left"), marginsGroup), 0, 0);
    margins->addWidget(m_edLeftMargin, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("Top "), marginsGroup), 0, 2);
    margins->addWidget(m_edTopMargin, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("Right "), marginsGroup), 1, 0);
    margins->addWidget(m_edRightMargin, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("Bottom"), marginsGroup), 1, 2);
    margins->addWidget(m_edBottomMargin, 1, 3);
    margins->setHorizontalSpacing(8);

    auto* linesGroup = new QGroupBox(QStringLiteral(" Lines "), this);
    m_edLineThickness = MakeEdit(QStringLiteral("EdLineThickness"), QStringLiteral(" 2 pts"), this);
    auto* lines = new QHBoxLayout(linesGroup);
    lines->addWidget(new QLabel(QStringLiteral("Thickness"), linesGroup));
    lines->addWidget(m_edLineThickness);
    lines->addStretch();

    m_bPrint = new QPushButton(QStringLiteral("Print"), this);
    m_bPrint->setObjectName(QStringLiteral("bPrint"));
    m_bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_bCancel->setObjectName(QStringLiteral("bCancel"));
    // Enter in a box applies the entry; it must not press a button.
    m_bPrint->setAutoDefault(false);
    m_bCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bPrint);
    buttons->addWidget(m_bCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(marginsGroup);
    layout->addWidget(linesGroup);
    layout->addLayout(buttons);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit* edit :
         {m_edLeftMargin, m_edTopMargin, m_edRightMargin, m_edBottomMargin, m_edLineThickness}) {
        // Without the filter neither Enter nor leaving a box would reach the key handlers.
        edit->installEventFilter(this);
    }
    connect(m_bPrint, &QPushButton::clicked, this, &TPrintDlg::bPrintClick);
    connect(m_bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

PrintSettings TPrintDlg::Settings() const {
    // Filled by position: the order must match the members of PrintSettings. All are strings, so a
    // swap would compile and exchange margins unnoticed.
    return {m_edLeftMargin->text(), m_edTopMargin->text(), m_edRightMargin->text(),
            m_edBottomMargin->text(), m_edLineThickness->text()};
}

// The key is passed by reference so that the handler can report back: 0 tells eventFilter to
// swallow the event.
void TPrintDlg::edLeftMarginKeyPress(QLineEdit* edit, int& key) {
    if (key != kEnterKey)
        return;
    edit->setText(QString::fromStdString(
        MarginEnterText(edit->text().toStdString(), m_experiment.decimalSeparator())));
    key = 0;
}

void TPrintDlg::EdLineThicknessKeyPress(int& key) {
    if (key != kEnterKey)
        return;
    m_edLineThickness->setText(QString::fromStdString(ThicknessEnterText(
        m_edLineThickness->text().toStdString(), m_experiment.decimalSeparator())));
    key = 0;
}

void TPrintDlg::CheckField(QLineEdit* edit) {
    // Plays an Enter key to the box's handler, so there is one set of rules for typed and
    // unattended checks; the handler's change to the key is ignored here.
    int enter = kEnterKey;
    if (edit == m_edLineThickness)
        EdLineThicknessKeyPress(enter);
    else
        edLeftMarginKeyPress(edit, enter);
}

bool TPrintDlg::eventFilter(QObject* watched, QEvent* event) {
    // A field left with Tab or the mouse is checked as Enter checks it: the page never uses
    // a margin or thickness beyond the limits.
    if (event->type() == QEvent::FocusOut) {
        // The event is not swallowed: the box still has to receive it to end its own editing
        // state, such as the blinking cursor.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            CheckField(edit);
    }
    if (event->type() == QEvent::KeyPress) {
        int key = EntryKeyCode(static_cast<QKeyEvent*>(event));
        // The thickness box is tested first because it is a QLineEdit too and would otherwise be
        // checked as a margin.
        if (watched == m_edLineThickness) {
            EdLineThicknessKeyPress(key);
        } else if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            edLeftMarginKeyPress(edit, key);
        }
        // A swallowed key reaches neither the box nor the dialog, where Enter could press a
        // default button.
        if (key == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPrintDlg::showEvent(QShowEvent* event) {
    // A print leaves Cancel disabled; every showing starts with both buttons usable.
    m_bPrint->setEnabled(true);
    m_bCancel->setEnabled(true);
    QDialog::showEvent(event);
}

void TPrintDlg::bPrintClick() {
    // What is printed is what the fields show, checked.
    for (QLineEdit* edit :
         {m_edLeftMargin, m_edTopMargin, m_edRightMargin, m_edBottomMargin, m_edLineThickness}) {
        // Needed although leaving a box checks it, because a click on Print need not take the
        // focus from the box on every platform.
        CheckField(edit);
    }
    // Asked before PrintingState exists, so the file dialog is not shown under the busy cursor and
    // cancelling has no buttons to put back.
    if (PrintsToFile(m_printer)) {
        const QString path = AskPrintFilePath(this, m_printer);
        if (path.isEmpty())
            return;
        // The name stays set on the shared printer after the print, and PrintTarget uses it for
        // the failure message.
        m_printer.setOutputFileName(path);
    }
    // Declared outside the block below, which ends before the result is looked at: the normal
    // cursor is then back when the warning appears.
    bool printed = false;
    {
        PrintingState printing(m_bPrint, m_bCancel);
        printed = PrintPage();
    }
    if (!printed) {
        m_prompter.Warn(
            (QStringLiteral("Cannot print to \"") + PrintTarget() + QStringLiteral("\"!"))
                .toStdString());
        // The dialog stays for another try or for Cancel.
        m_bCancel->setEnabled(true);
        return;
    }
    accept();
}

// Both ends can fail: begin() when the output cannot be opened, end() when it cannot be completed.
// The geometry is read here, so a change of paper or orientation since the last print takes
// effect.
bool TPrintDlg::PrintPage() {
    QPainter painter;
    if (!painter.begin(&m_printer))
        return false;
    DrawPrintedPage(painter, PrinterPageGeometry(m_printer), Settings(), m_experiment, m_views,
                    QDateTime::currentDateTime());
    return painter.end();
}

// A printer without an output file has an empty file name, and the message then names the printer.
QString TPrintDlg::PrintTarget() const {
    return m_printer.outputFileName().isEmpty() ? m_printer.printerName()
                                                : m_printer.outputFileName();
}

}  // namespace talvane
