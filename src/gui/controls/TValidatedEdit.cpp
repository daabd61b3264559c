/*
 * Ties a single-number model to the box: Value() parses the typed text without rewriting it, while
 * the setters change the model first and then refresh the text from it.
 */
#include "gui/controls/TValidatedEdit.h"

namespace talvane {

TValidatedEdit::TValidatedEdit(QWidget* parent)
    : TEntryEdit(parent), m_value(LocaleDecimalSeparator()) {}

float TValidatedEdit::Value() {
    return m_value.ReadText(typedText());
}

void TValidatedEdit::SetValue(float value) {
    m_value.SetValue(value);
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

}  // namespace talvane
