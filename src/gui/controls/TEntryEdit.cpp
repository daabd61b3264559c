/*
 * Links a line edit to the EntryValue its subclass supplies: the value parses and formats, the box
 * only carries text. Enter and loss of focus both send the typed text through ApplyText.
 */
#include "gui/controls/TEntryEdit.h"

#include <QLocale>

namespace talvane {

char LocaleDecimalSeparator() {
    QString point = QLocale().decimalPoint();
    return point == QStringLiteral(",") ? ',' : '.';
}

int EntryKeyCode(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return kEnterKey;
    QString text = event->text();
    // Negated so that a key without text, such as an arrow, cannot be mistaken for a character.
    return text.isEmpty() ? -event->key() : text.at(0).unicode();
}

void TEntryEdit::SetScale(float scale) {
    entryValue().SetScale(scale);
    UpdateText();
}

void TEntryEdit::SetUnits(const QString& units) {
    entryValue().SetUnits(units.toStdString());
    UpdateText();
}

void TEntryEdit::SetNumberFormat(const QString& format) {
    entryValue().SetNumberFormat(format.toStdString());
    UpdateText();
}

void TEntryEdit::UpdateText() {
    setText(QString::fromStdString(entryValue().UpdateText()));
}

void TEntryEdit::keyPressEvent(QKeyEvent* event) {
    int key = EntryKeyCode(event);
    if (OnKeyPress) {
        OnKeyPress(key);
        // Besides 0, only kEnterKey has an effect here; other values let the original event
        // through.
        if (key == 0)
            return;
    }
    if (key == kEnterKey) {
        // setText() also clears the modified flag, so leaving the field after Enter does not apply
        // the text again.
        setText(QString::fromStdString(entryValue().ApplyText(typedText())));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEntryEdit::focusOutEvent(QFocusEvent* event) {
    if (isModified()) {
        setText(QString::fromStdString(entryValue().ApplyText(typedText())));
        setModified(false);
    }
    QLineEdit::focusOutEvent(event);
}

}  // namespace talvane
