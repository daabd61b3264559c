#pragma once

#include "core/controls/ValidatedValue.h"
#include "gui/controls/TEntryEdit.h"

namespace talvane {

// A one-line entry field holding one number with a scale, units, a number format and limits,
// shown as " 12 ms". Typing changes only the text; reading Value() parses what is typed;
// Enter parses, clamps and rewrites the text in the standard form.
class TValidatedEdit : public TEntryEdit {
    Q_OBJECT

  public:
    explicit TValidatedEdit(QWidget* parent = nullptr);

    float Value();
    void SetValue(float value);
    // A limit is enforced from the next read or write of the value on; the text is rewritten.
    void SetLoLimit(float limit);
    void SetHiLimit(float limit);

    // The value model, for settings shared with the command-line tool.
    ValidatedValue& model() { return m_value; }

  protected:
    EntryValue& entryValue() override { return m_value; }

  private:
    ValidatedValue m_value;
};

}  // namespace talvane
