#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

#include "core/app/Experiment.h"
#include "core/app/Prompter.h"
#include "gui/print/PrintedPage.h"

namespace talvane {

// "Print Record": the page margins and the line thickness, and the button that prints the
// superimposed records on one page of the given printer. Created once and reused: the texts
// typed stay for the rest of the run and are parsed only when printing.
class TPrintDlg : public QDialog {
    Q_OBJECT

  public:
    // `views` are the display's: the page shows the ranges it shows.
    TPrintDlg(const Experiment& experiment, const ChannelViews& views, QPrinter& printer,
              Prompter& prompter, QWidget* parent = nullptr);

    // The texts of the margin and thickness boxes as they stand.
    PrintSettings Settings() const;

    // Key handler of the four margin boxes: Enter rewrites the box's text as a clamped
    // margin and is consumed (key := 0); other keys pass unchanged.
    void edLeftMarginKeyPress(QLineEdit* edit, int& key);
    // Key handler of the thickness box: Enter rewrites the text as a clamped whole number
    // of points and is consumed.
    void EdLineThicknessKeyPress(int& key);
    // The box's text checked as Enter checks it; done when the box loses the focus and
    // before a print.
    void CheckField(QLineEdit* edit);

  public slots:
    // Prints one page on the printer, then closes the dialog with OK. A printer with PDF
    // output first asks for the file (AskPrintFilePath); cancelling that prints nothing and
    // leaves the dialog open. When the printer cannot be started or finished the user is told
    // once and the dialog stays open with both buttons usable.
    void bPrintClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // True when the page reached the printer; otherwise the user has been told.
    bool PrintPage();
    QString PrintTarget() const;

    const Experiment& m_experiment;
    const ChannelViews& m_views;
    QPrinter& m_printer;
    Prompter& m_prompter;
    QLineEdit* m_edLeftMargin;
    QLineEdit* m_edTopMargin;
    QLineEdit* m_edRightMargin;
    QLineEdit* m_edBottomMargin;
    QLineEdit* m_edLineThickness;
    QPushButton* m_bPrint;
    QPushButton* m_bCancel;
};

}  // namespace talvane
