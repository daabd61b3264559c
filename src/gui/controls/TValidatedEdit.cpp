#include "gui/controls/TValidatedEdit.h"

#include <QKeyEvent>
#include <QLocale>

namespace talvane {

char LocaleDecimalSeparator() {
    QString point = QLocale().decimalPoint();
    return point == QStringLiteral(",") ? ',' : '.';
}

int EntryKeyCode(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return 13;
    QString text = event->text();
    return text.isEmpty() ? -event->key() : text.at(0).unicode();
}

TValidatedEdit::TValidatedEdit(QWidget* parent)
    : QLineEdit(parent), m_value(LocaleDecimalSeparator()) {}

float TValidatedEdit::Value() {
    return m_value.ReadText(text().toStdString());
}

void TValidatedEdit::SetValue(float value) {
    m_value.SetValue(value);
    UpdateText();
}

void TValidatedEdit::SetScale(float scale) {
    m_value.SetScale(scale);
    UpdateText();
}

void TValidatedEdit::SetUnits(const QString& units) {
    m_value.SetUnits(units.toStdString());
    UpdateText();
}

void TValidatedEdit::SetNumberFormat(const QString& format) {
    m_value.SetNumberFormat(format.toStdString());
    UpdateText();
}

void TValidatedEdit::SetLoLimit(float limit) {
    m_value.SetLoLimit(limit);
    UpdateText();
}

void TValidatedEdit::SetHiLimit(float limit) {
    m_value.SetHiLimit(limit);
    UpdateText();
}

void TValidatedEdit::UpdateText() {
    setText(QString::fromStdString(m_value.UpdateText()));
}

void TValidatedEdit::keyPressEvent(QKeyEvent* event) {
    int key = EntryKeyCode(event);
    if (OnKeyPress) {
        OnKeyPress(key);
        if (key == 0)
            return;
    }
    if (key == 13) {
        m_value.ReadText(text().toStdString());
        UpdateText();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace talvane
