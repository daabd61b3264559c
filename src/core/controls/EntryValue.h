#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace talvane {

// The key code of Enter (and Return) as an entry field's key handlers see it.
inline constexpr int kEnterKey = 13;

// What every numeric entry field shares, whether it holds one value or a range of two.
// Values are held in the caller's base units and shown as " " + the values x Scale formatted
// with NumberFormat + " " + Units (" 12 ms", " 3 /7 "). Typed text is read in displayed units
// and divided by Scale (a zero Scale divides by nothing), then confined to the enforced
// limits. Text and values meet when the program writes a property (the text is rebuilt),
// reads a value (the typed text is parsed), or the user presses Enter (parsed, then rebuilt).
class EntryValue {
  public:
    virtual ~EntryValue() = default;

    // " " + the values x Scale formatted with NumberFormat + " " + Units.
    virtual std::string UpdateText() const = 0;

    // What Enter does: the typed text is read by the field's own rule and the text to show in
    // its place is returned.
    std::string ApplyText(std::string_view typed) {
        Read(typed);
        return UpdateText();
    }

    float Scale() const { return m_scale; }
    void SetScale(float v) { m_scale = v; }
    const std::string& Units() const { return m_units; }
    void SetUnits(std::string v) { m_units = std::move(v); }
    const std::string& NumberFormat() const { return m_format; }
    void SetNumberFormat(std::string v) { m_format = std::move(v); }
    char DecimalSeparator() const { return m_separator; }
    void SetDecimalSeparator(char c) { m_separator = c; }

    // Assigning a limit enforces it from the next read or write of a value on; it moves no
    // value by itself.
    float LoLimit() const { return m_loLimit; }
    void SetLoLimit(float v) { m_loLimit = v, m_loLimitSet = true; }
    float HiLimit() const { return m_hiLimit; }
    void SetHiLimit(float v) { m_hiLimit = v, m_hiLimitSet = true; }

    // The low limit first, so that with the limits crossed the high one wins. A NaN, which
    // cannot be compared, takes the limit it is compared with.
    float ClampToLimits(float x) const;

  protected:
    struct Limit {
        float Value;
        bool Enforced;
    };
    EntryValue(char decimalSeparator, std::string numberFormat, Limit lo, Limit hi)
        : m_loLimit(lo.Value),
          m_loLimitSet(lo.Enforced),
          m_hiLimit(hi.Value),
          m_hiLimitSet(hi.Enforced),
          m_format(std::move(numberFormat)),
          m_separator(decimalSeparator) {}

    // Reads typed text into the value(s), by the field's own rule.
    virtual void Read(std::string_view typed) = 0;

    // A typed number as a single; a number beyond the single range cannot be held and counts
    // as no number.
    static std::optional<float> TypedSingle(double typed);
    // A displayed value in base units, clamped: divided by Scale (unless it is 0), rounded to
    // single precision (beyond the range: an infinity, which the limits then catch).
    float ClampedBase(double displayed) const;
    // " " + the numbers formatted with NumberFormat + " " + Units.
    std::string TextOf(double base) const;
    std::string TextOf(double lowBase, double highBase) const;

  private:
    float m_loLimit;
    bool m_loLimitSet;
    float m_hiLimit;
    bool m_hiLimitSet;
    std::string m_units;
    std::string m_format;
    float m_scale = 1.0f;
    char m_separator;
};

}  // namespace talvane
