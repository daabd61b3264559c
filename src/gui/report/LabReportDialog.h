#pragma once

#include <vector>

#include <QDialog>
#include <QString>

#include "core/report/LabReportContent.h"

class QLineEdit;
class QPlainTextEdit;

namespace talvane {

// File > "Lab Report...": the records to report, the student's name and group, and the
// answers the report prints in its boxes ("Observations", ...), one field each.
class LabReportDialog : public QDialog {
  public:
    explicit LabReportDialog(QWidget* parent = nullptr);

    QString records() const;
    void setRecords(const QString& records);
    // The name, group and answers as typed.
    LabReportAuthor author() const;
    void setAuthor(const LabReportAuthor& author);

  private:
    QLineEdit* m_edRecords = nullptr;
    QLineEdit* m_edStudent = nullptr;
    QLineEdit* m_edGroup = nullptr;
    std::vector<QPlainTextEdit*> m_edAnswers;  // one per AnswerBoxLabels() entry
};

}  // namespace talvane
