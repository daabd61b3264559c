#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <functional>

#include "core/controls/ValidatedValue.h"

namespace talvane {

// The decimal separator of the user's locale, '.' or ','.
char LocaleDecimalSeparator();

// The key code an entry field's key handler sees: 13 for Return and Enter, else the character
// (a key without one gives the negated Qt key).
int EntryKeyCode(const QKeyEvent* event);

// A one-line entry field holding one number with a scale, units, a number format and limits,
// shown as " 12 ms". Typing changes only the text; reading Value() parses what is typed;
// Enter parses, clamps and rewrites the text in the standard form.
class TValidatedEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit TValidatedEdit(QWidget* parent = nullptr);

    // The owner's key handler: sees every key first and may change it (0 swallows it).
    std::function<void(int& key)> OnKeyPress;

    float Value();
    void SetValue(float value);
    void SetScale(float scale);
    void SetUnits(const QString& units);
    void SetNumberFormat(const QString& format);
    void SetLoLimit(float limit);
    void SetHiLimit(float limit);

    // The value model, for settings shared with the command-line tool.
    ValidatedValue& model() { return m_value; }
    // Rewrites the text from the value.
    void UpdateText();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ValidatedValue m_value;
};

}  // namespace talvane
