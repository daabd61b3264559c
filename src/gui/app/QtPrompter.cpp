/*
 * Shows modal message boxes and turns the button pressed into the caller's answer; each call
 * blocks until its box closes. The parent is held in a QPointer, which reads as null once that
 * window is destroyed, and the box then opens without a parent.
 */
#include "gui/app/QtPrompter.h"

#include <QMessageBox>

namespace talvane {

namespace {

QString Text(std::string_view text) {
    // A string_view need not end in a null character, so the length is passed.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void QtPrompter::Warn(std::string_view text) {
    QMessageBox::warning(m_parent, QStringLiteral("Warning"), Text(text));
}

bool QtPrompter::Ask(std::string_view question, Tone tone) {
    QMessageBox box(tone == Tone::Warning ? QMessageBox::Warning : QMessageBox::Question,
                    tone == Tone::Warning ? QStringLiteral("Warning") : QStringLiteral("Confirm"),
                    Text(question), QMessageBox::Yes | QMessageBox::No, m_parent);
    // Enter answers No, so going ahead takes a deliberate Yes.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Prompter::SaveChoice QtPrompter::AskSaveFirst(std::string_view question) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), Text(question),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_parent);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        // Escape or closing the box counts as Cancel too.
        default:
            return SaveChoice::Cancel;
    }
}

}  // namespace talvane
