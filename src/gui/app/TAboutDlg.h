#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace talvane {

// "About": the program's name, version and purpose, and the notice of years and holder.
// It has no behaviour beyond "OK", which closes it; it is created once and shown modally.
class TAboutDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutDlg(QWidget* parent = nullptr);

    // Controls, by their names; the dialog owns them.
    QFrame* Panel1 = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Copyright = nullptr;
    QPushButton* bOK = nullptr;
};

}  // namespace talvane
