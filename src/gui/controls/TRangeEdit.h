#pragma once

#include <QLineEdit>
#include <functional>

#include "core/controls/RangeValue.h"

namespace talvane {

// A one-line entry field holding a range of two numbers (" 3 /7 "), with limits that are
// always enforced. Typing changes only the text; reading an end parses what is typed; Enter
// parses, clamps and rewrites the text.
class TRangeEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit TRangeEdit(QWidget* parent = nullptr);

    // The owner's key handler: sees every key first and may change it (0 swallows it).
    std::function<void(int& key)> OnKeyPress;

    float LoValue();
    float HiValue();
    void SetLoValue(float value);
    void SetHiValue(float value);
    // Limits change no value and no text until the next read or value write.
    void SetLoLimit(float limit) { m_range.SetLoLimit(limit); }
    void SetHiLimit(float limit) { m_range.SetHiLimit(limit); }
    void SetScale(float scale);
    void SetUnits(const QString& units);
    void SetNumberFormat(const QString& format);

    RangeValue& model() { return m_range; }
    void UpdateText();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    RangeValue m_range;
};

}  // namespace talvane
