/*
 * Builds a form that is filled and read through plain accessors: nothing typed is checked here
 * apart from the length limit on the two names, and OK simply accepts. A caller sets the fields
 * with setRecords() and setAuthor() and reads them back with records() and author(). The
 * constructor makes one editor per AnswerBoxLabels() entry, and both author functions walk that
 * same vector, so an answer belongs to its box by position alone.
 */
#include "gui/report/LabReportDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/report/ReportPlan.h"

namespace talvane {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

LabReportDialog::LabReportDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LabReportRecordsDialog"));
    setWindowTitle(QStringLiteral("Lab Report"));
    m_edRecords = new QLineEdit(this);
    m_edRecords->setObjectName(QStringLiteral("edReportRecords"));
    m_edRecords->setPlaceholderText(QStringLiteral("for example 1-5,8"));
    m_edStudent = new QLineEdit(this);
    m_edStudent->setObjectName(QStringLiteral("edStudent"));
    m_edStudent->setMaxLength(static_cast<int>(kMaxAuthorName));
    m_edGroup = new QLineEdit(this);
    m_edGroup->setObjectName(QStringLiteral("edGroup"));
    m_edGroup->setMaxLength(static_cast<int>(kMaxAuthorName));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Records to report:"), m_edRecords);
    form->addRow(QStringLiteral("&Student:"), m_edStudent);
    form->addRow(QStringLiteral("&Group:"), m_edGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* hint = new QLabel(
        QStringLiteral("The answers are printed in the report's boxes; a box left empty is "
                       "printed ruled, to write on."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    // Editors are stored in label order, the index that author() and setAuthor() rely on. Object
    // names count from 1, so index 0 is edAnswer1.
    for (size_t i = 0; i < AnswerBoxLabels().size(); ++i) {
        auto* edit = new QPlainTextEdit(this);
        edit->setObjectName(QStringLiteral("edAnswer%1").arg(i + 1));
        // Tab moves on to the next field; a tab can still arrive in pasted text.
        edit->setTabChangesFocus(true);
        edit->setAccessibleName(Text(AnswerBoxLabels()[i]));
        // The '&' turns the label's first letter into a shortcut, which needs the buddy set below
        // to have a field to go to.
        auto* label =
            new QLabel(QLatin1Char('&') + Text(AnswerBoxLabels()[i]) + QLatin1Char(':'), this);
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit, 1);
        m_edAnswers.push_back(edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 620);
}

QString LabReportDialog::records() const {
    return m_edRecords->text();
}

void LabReportDialog::setRecords(const QString& records) {
    m_edRecords->setText(records);
}

// Names are trimmed but answers are kept as typed. Empty answers are returned too, so that later
// ones keep their position.
LabReportAuthor LabReportDialog::author() const {
    LabReportAuthor author;
    author.Student = m_edStudent->text().trimmed().toStdString();
    author.Group = m_edGroup->text().trimmed().toStdString();
    for (const QPlainTextEdit* edit : m_edAnswers)
        author.Answers.push_back(edit->toPlainText().toStdString());
    return author;
}

// Editors without a matching answer are cleared, so nothing from an earlier author stays; answers
// beyond the last editor are dropped.
void LabReportDialog::setAuthor(const LabReportAuthor& author) {
    m_edStudent->setText(Text(author.Student));
    m_edGroup->setText(Text(author.Group));
    for (size_t i = 0; i < m_edAnswers.size(); ++i)
        m_edAnswers[i]->setPlainText(i < author.Answers.size() ? Text(author.Answers[i])
                                                               : QString());
}

}  // namespace talvane
