#pragma once

#include "core/controls/RangeValue.h"
#include "gui/controls/TEntryEdit.h"

namespace talvane {

// A one-line entry field holding a range of two numbers (" 3 /7 "), with limits that are
// always enforced. Typing changes only the text; reading an end parses what is typed; Enter
// parses, clamps and rewrites the text.
class TRangeEdit : public TEntryEdit {
    Q_OBJECT

  public:
    explicit TRangeEdit(QWidget* parent = nullptr);

    float LoValue();
    float HiValue();
    void SetLoValue(float value);
    void SetHiValue(float value);
    // Limits change no value and no text until the next read or value write.
    void SetLoLimit(float limit) { m_range.SetLoLimit(limit); }
    void SetHiLimit(float limit) { m_range.SetHiLimit(limit); }

    RangeValue& model() { return m_range; }

  protected:
    EntryValue& entryValue() override { return m_range; }

  private:
    RangeValue m_range;
};

}  // namespace talvane
