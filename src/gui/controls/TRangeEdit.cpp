#include "gui/controls/TRangeEdit.h"

#include <QKeyEvent>

#include "gui/controls/TValidatedEdit.h"

namespace talvane {

TRangeEdit::TRangeEdit(QWidget* parent) : QLineEdit(parent), m_range(LocaleDecimalSeparator()) {}

float TRangeEdit::LoValue() {
    m_range.ReadText(text().toStdString());
    return m_range.LoValue();
}

float TRangeEdit::HiValue() {
    m_range.ReadText(text().toStdString());
    return m_range.HiValue();
}

void TRangeEdit::SetLoValue(float value) {
    m_range.SetLoValue(value);
    UpdateText();
}

void TRangeEdit::SetHiValue(float value) {
    m_range.SetHiValue(value);
    UpdateText();
}

void TRangeEdit::SetScale(float scale) {
    m_range.SetScale(scale);
    UpdateText();
}

void TRangeEdit::SetUnits(const QString& units) {
    m_range.SetUnits(units.toStdString());
    UpdateText();
}

void TRangeEdit::SetNumberFormat(const QString& format) {
    m_range.SetNumberFormat(format.toStdString());
    UpdateText();
}

void TRangeEdit::UpdateText() {
    setText(QString::fromStdString(m_range.UpdateText()));
}

void TRangeEdit::keyPressEvent(QKeyEvent* event) {
    int key = EntryKeyCode(event);
    if (OnKeyPress) {
        OnKeyPress(key);
        if (key == 0)
            return;
    }
    if (key == 13) {
        m_range.ReadText(text().toStdString());
        UpdateText();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace talvane
