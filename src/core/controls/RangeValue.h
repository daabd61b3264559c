#pragma once

#include <string>
#include <string_view>

#include "core/controls/EntryValue.h"

namespace talvane {

// The values behind a field that holds a range of two numbers ("%.f - %.f"), with limits
// that are always enforced. Signs are not read: "-" separates the two numbers.
class RangeValue : public EntryValue {
  public:
    explicit RangeValue(char decimalSeparator = '.')
        : EntryValue(decimalSeparator, "%.f - %.f", {0, true}, {1e30f, true}) {}

    // Both ends from the text: one number gives both, two or more give low and high (in
    // order, exchanged if reversed), none gives the whole permitted range. A number beyond the
    // single range counts as no number; a zero Scale divides by nothing.
    void ReadText(std::string_view text);
    std::string UpdateText() const override { return TextOf(m_lo, m_hi); }

    // Writing one end clamps it; the two ends are not compared.
    float LoValue() const { return m_lo; }
    void SetLoValue(float v) { m_lo = ClampToLimits(v); }
    float HiValue() const { return m_hi; }
    void SetHiValue(float v) { m_hi = ClampToLimits(v); }

  protected:
    void Read(std::string_view typed) override { ReadText(typed); }

  private:
    float m_lo = 0;
    float m_hi = 0;
};

}  // namespace talvane
