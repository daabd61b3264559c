#pragma once

#include <string>
#include <string_view>

#include "core/controls/EntryValue.h"

namespace talvane {

// The value behind a numeric entry field that holds one number with a scale, units, a
// number format and optional limits, shown as " <number> <units>" (" 12 ms"). A limit is
// enforced only once it has been assigned.
class ValidatedValue : public EntryValue {
  public:
    explicit ValidatedValue(char decimalSeparator = '.')
        : EntryValue(decimalSeparator, "%.4g", {-1e30f, false}, {1e30f, false}) {}

    // Parses `text` (the first number in it, in displayed units), divides by Scale and
    // clamps; text without a number keeps the current value (then clamped). A number beyond
    // the single range counts as no number; a zero Scale divides by nothing.
    float ReadText(std::string_view text);
    // " " + Value x Scale formatted with NumberFormat + " " + Units.
    std::string UpdateText() const override { return TextOf(m_value); }

    float Value() const { return m_value; }
    void SetValue(float v) { m_value = ClampToLimits(v); }

  protected:
    void Read(std::string_view typed) override { ReadText(typed); }

  private:
    float m_value = 0;
};

}  // namespace talvane
