#pragma once

#include <string>
#include <string_view>

namespace talvane {

// The value behind a numeric entry field that holds one number with a scale, units, a
// number format and optional limits, shown as " <number> <units>" (" 12 ms").
// Text and value meet when the program writes a property (the text is rebuilt), reads the
// value (the typed text is parsed), or the user presses Enter (parsed, then rebuilt).
class ValidatedValue {
  public:
    explicit ValidatedValue(char decimalSeparator = '.') : m_separator(decimalSeparator) {}

    // Parses `text` (the first number in it, in displayed units), divides by Scale and
    // clamps; text without a number keeps the current value (then clamped). A number beyond
    // the single range counts as no number; a zero Scale divides by nothing.
    float ReadText(std::string_view text);
    // " " + Value x Scale formatted with NumberFormat + " " + Units.
    std::string UpdateText() const;

    float Value() const { return m_value; }
    void SetValue(float v) { m_value = ClampToLimits(v); }

    float Scale() const { return m_scale; }
    void SetScale(float v) { m_scale = v; }
    const std::string& Units() const { return m_units; }
    void SetUnits(std::string v) { m_units = std::move(v); }
    const std::string& NumberFormat() const { return m_format; }
    void SetNumberFormat(std::string v) { m_format = std::move(v); }

    // Assigning a limit enforces it from the next read or write of the value on.
    float LoLimit() const { return m_loLimit; }
    void SetLoLimit(float v) { m_loLimit = v, m_loLimitSet = true; }
    float HiLimit() const { return m_hiLimit; }
    void SetHiLimit(float v) { m_hiLimit = v, m_hiLimitSet = true; }

    char DecimalSeparator() const { return m_separator; }
    void SetDecimalSeparator(char c) { m_separator = c; }

    float ClampToLimits(float x) const;

  private:
    float m_value = 0;
    float m_loLimit = -1e30f;
    bool m_loLimitSet = false;
    float m_hiLimit = 1e30f;
    bool m_hiLimitSet = false;
    std::string m_units;
    std::string m_format = "%.4g";
    float m_scale = 1.0f;
    char m_separator;
};

}  // namespace talvane
