#pragma once

#include <string>
#include <string_view>

namespace talvane {

// The values behind a field that holds a range of two numbers ("%.f - %.f"), with limits
// that are always enforced. Signs are not read: "-" separates the two numbers.
class RangeValue {
  public:
    explicit RangeValue(char decimalSeparator = '.') : m_separator(decimalSeparator) {}

    // Both ends from the text: one number gives both, two or more give low and high (in
    // order, exchanged if reversed), none gives the whole permitted range. A number beyond the
    // single range counts as no number; a zero Scale divides by nothing.
    void ReadText(std::string_view text);
    std::string UpdateText() const;

    float LoValue() const { return m_lo; }
    void SetLoValue(float v) { m_lo = ClampToLimits(v); }
    float HiValue() const { return m_hi; }
    void SetHiValue(float v) { m_hi = ClampToLimits(v); }

    // Limits change no value and no text until the next read or value write.
    float LoLimit() const { return m_loLimit; }
    void SetLoLimit(float v) { m_loLimit = v; }
    float HiLimit() const { return m_hiLimit; }
    void SetHiLimit(float v) { m_hiLimit = v; }

    float Scale() const { return m_scale; }
    void SetScale(float v) { m_scale = v; }
    const std::string& Units() const { return m_units; }
    void SetUnits(std::string v) { m_units = std::move(v); }
    const std::string& NumberFormat() const { return m_format; }
    void SetNumberFormat(std::string v) { m_format = std::move(v); }

    char DecimalSeparator() const { return m_separator; }
    void SetDecimalSeparator(char c) { m_separator = c; }

    float ClampToLimits(float x) const;

  private:
    float m_lo = 0;
    float m_hi = 0;
    float m_loLimit = 0;
    float m_hiLimit = 1e30f;
    std::string m_units;
    std::string m_format = "%.f - %.f";
    float m_scale = 1.0f;
    char m_separator;
};

}  // namespace talvane
