#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <string>

#include "core/controls/EntryValue.h"

namespace talvane {

// The decimal separator of the user's locale, '.' or ','.
char LocaleDecimalSeparator();

// The key code an entry field's key handler sees: kEnterKey for Return and Enter, else the
// character (a key without one gives the negated Qt key).
int EntryKeyCode(const QKeyEvent* event);

// The one-line box shared by the numeric entry fields: it shows an EntryValue and applies
// what is typed when Enter is pressed. Typing changes only the text; no key is refused.
class TEntryEdit : public QLineEdit {
    Q_OBJECT

  public:
    // The owner's key handler: sees every key first and may change it (0 swallows it).
    std::function<void(int& key)> OnKeyPress;

    // Each stores the setting and rewrites the text from the unchanged value(s).
    void SetScale(float scale);
    void SetUnits(const QString& units);
    void SetNumberFormat(const QString& format);

    // Rewrites the text from the value(s).
    void UpdateText();

  protected:
    explicit TEntryEdit(QWidget* parent) : QLineEdit(parent) {}

    // The value(s) shown; owned by the field.
    virtual EntryValue& entryValue() = 0;
    // What is typed, for the value's parser.
    std::string typedText() const { return text().toStdString(); }

    // The owner's handler first; then Enter reads the typed text and rewrites it in the
    // standard form, and any other key goes to the box.
    void keyPressEvent(QKeyEvent* event) override;
    // Text typed and left without Enter (Tab, a click elsewhere) is read and rewritten as
    // Enter does: the box always shows the value the program uses.
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace talvane
