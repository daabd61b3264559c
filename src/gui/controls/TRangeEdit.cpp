/*
 * Reading either end parses the whole box first, so both follow the typed text; setting an end
 * rewrites the box from the model, replacing anything typed but not applied.
 */
#include "gui/controls/TRangeEdit.h"

namespace talvane {

TRangeEdit::TRangeEdit(QWidget* parent) : TEntryEdit(parent), m_range(LocaleDecimalSeparator()) {}

float TRangeEdit::LoValue() {
    m_range.ReadText(typedText());
    return m_range.LoValue();
}

float TRangeEdit::HiValue() {
    m_range.ReadText(typedText());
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

}  // namespace talvane
