#include "core/numbers/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "core/numbers/FloatChars.h"

namespace talvane {
namespace {

// Digits beyond these carry no information: a double's exact decimal expansion has at most
// 767 significant digits and 1074 decimals. Longer requests are completed with zeros.
constexpr int kMaxComputedSignificant = 800;
constexpr int kMaxComputedDecimals = 1100;
// Widths and precisions in a format are read up to this value.
constexpr int kMaxFieldNumber = 100000;

std::string NonFiniteText(double value) {
    if (std::isnan(value)) {
        return std::signbit(value) ? "-NAN" : "NAN";
    }
    return value < 0 ? "-INF" : "INF";
}

// `value` with `decimals` decimals, correctly rounded, "." as the decimal point.
std::string FixedText(double value, int decimals) {
    const int computed = std::min(std::max(decimals, 0), kMaxComputedDecimals);
    std::string text(static_cast<std::size_t>(computed) + 330, '\0');
    const auto result = FloatToChars(text.data(), text.data() + text.size(), value,
                                     std::chars_format::fixed, computed);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    if (decimals > computed) {
        text.append(static_cast<std::size_t>(decimals - computed), '0');
    }
    return text;
}

// The general form with `precision` significant digits: fixed notation for decimal exponents
// -4 to precision - 1 (decided after rounding), else scientific with "E", a sign only for a
// negative exponent and at least `minExponentDigits` exponent digits; trailing zeros and a
// bare separator are dropped. Zero of either sign is "0". `value` is finite.
std::string GeneralText(double value, int precision, int minExponentDigits, char separator) {
    if (value == 0) {
        return "0";
    }
    const int computed = std::min(precision, kMaxComputedSignificant);
    char buffer[kMaxComputedSignificant + 32];
    const auto result = FloatToChars(buffer, buffer + sizeof buffer, value,
                                     std::chars_format::scientific, computed - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

    // text is [-]d[.ddd]e(+|-)dd
    const std::size_t ePos = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (char c : text.substr(0, ePos)) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(ePos + 1);
    const bool negativeExponent = exponentText.front() == '-';
    exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    if (negativeExponent) {
        exponent = -exponent;
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    std::string out;
    if (negative) {
        out.push_back('-');
    }
    const int digitCount = static_cast<int>(digits.size());
    if (exponent >= -4 && exponent < precision) {
        if (exponent < 0) {
            out.push_back('0');
            out.push_back(separator);
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const int integerDigits = exponent + 1;
            out.append(digits, 0, static_cast<std::size_t>(std::min(integerDigits, digitCount)));
            if (integerDigits >= digitCount) {
                out.append(static_cast<std::size_t>(integerDigits - digitCount), '0');
            } else {
                out.push_back(separator);
                out.append(digits, static_cast<std::size_t>(integerDigits));
            }
        }
        return out;
    }
    out.push_back(digits.front());
    if (digitCount > 1) {
        out.push_back(separator);
        out.append(digits, 1);
    }
    out.push_back('E');
    if (exponent < 0) {
        out.push_back('-');
    }
    const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(magnitude.size()) < minExponentDigits) {
        out.append(static_cast<std::size_t>(minExponentDigits) - magnitude.size(), '0');
    }
    out += magnitude;
    return out;
}

std::string WithSeparator(std::string text, char separator) {
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

struct Conversion {
    bool leftJustify = false;
    bool zeroPad = false;
    int width = 0;
    int precision = -1;  // -1: none given
    char type = 0;       // 'd', 'f' or 'g'
};

// Reads a decimal number of a format at `pos`, stopping at kMaxFieldNumber.
int ReadFieldNumber(std::string_view format, std::size_t& pos) {
    int value = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        value = std::min(value * 10 + (format[pos] - '0'), kMaxFieldNumber);
        ++pos;
    }
    return value;
}

std::string IntegerText(long long value, int precision) {
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    if (precision >= 0) {
        if (precision == 0 && magnitude == 0) {
            digits.clear();
        } else if (static_cast<int>(digits.size()) < precision) {
            digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        }
    }
    return negative ? "-" + digits : digits;
}

// The converted text of one argument, before padding.
std::string ConvertArgument(const Conversion& conversion, const FormatArg& arg, char separator) {
    if (conversion.type == 'd') {
        if (arg.IsInteger) {
            return IntegerText(arg.Integer, conversion.precision);
        }
        if (!std::isfinite(arg.Real)) {
            return NonFiniteText(arg.Real);
        }
        return FixedText(arg.Real, 0);
    }
    const double value = arg.Real;
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    if (conversion.type == 'f') {
        if (std::fabs(value) >= 1e18) {
            return GeneralText(value, 18, 3, separator);
        }
        return WithSeparator(FixedText(value, conversion.precision < 0 ? 6 : conversion.precision),
                             separator);
    }
    const int precision = conversion.precision < 0 ? 15 : std::max(conversion.precision, 2);
    return GeneralText(value, precision, 3, separator);
}

void AppendPadded(std::string& out, const Conversion& conversion, std::string body,
                  bool zeroPaddable) {
    const std::size_t width = static_cast<std::size_t>(conversion.width);
    if (body.size() >= width) {
        out += body;
        return;
    }
    const std::size_t fill = width - body.size();
    if (conversion.leftJustify) {
        out += body;
        out.append(fill, ' ');
    } else if (conversion.zeroPad && zeroPaddable) {
        const std::size_t signLength = (!body.empty() && body.front() == '-') ? 1 : 0;
        body.insert(signLength, fill, '0');
        out += body;
    } else {
        out.append(fill, ' ');
        out += body;
    }
}

}  // namespace

std::string FormatNumbers(std::string_view format, std::initializer_list<FormatArg> args,
                          char decimalSeparator) {
    std::string out;
    const FormatArg* nextArg = args.begin();
    std::size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos];
        if (c != '%') {
            out.push_back(c);
            ++pos;
            continue;
        }
        const std::size_t start = pos++;
        if (pos < format.size() && format[pos] == '%') {
            out.push_back('%');
            ++pos;
            continue;
        }
        Conversion conversion;
        while (pos < format.size() && (format[pos] == '-' || format[pos] == '0')) {
            (format[pos] == '-' ? conversion.leftJustify : conversion.zeroPad) = true;
            ++pos;
        }
        conversion.width = ReadFieldNumber(format, pos);
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            conversion.precision = ReadFieldNumber(format, pos);
        }
        const char type = pos < format.size() ? format[pos] : '\0';
        if (type != 'd' && type != 'f' && type != 'g') {
            // Not a conversion this program writes: the text stands as it is.
            const std::size_t end = pos < format.size() ? pos + 1 : pos;
            out.append(format.substr(start, end - start));
            pos = end;
            continue;
        }
        ++pos;
        conversion.type = type;
        if (nextArg == args.end()) {
            continue;  // no argument left: the conversion writes nothing
        }
        const FormatArg& arg = *nextArg++;
        const bool finite = arg.IsInteger || std::isfinite(arg.Real);
        const bool zeroPaddable =
            finite && !(type == 'd' && arg.IsInteger && conversion.precision >= 0);
        AppendPadded(out, conversion, ConvertArgument(conversion, arg, decimalSeparator),
                     zeroPaddable);
    }
    return out;
}

std::string FormatHeaderReal(double value, char decimalSeparator) {
    if (!std::isfinite(value)) {
        return NonFiniteText(value);
    }
    return GeneralText(value, 15, 1, decimalSeparator);
}

std::string FormatInteger(long long value) {
    return IntegerText(value, -1);
}

std::string FormatPlainReal(double value) {
    char buffer[128];
    const double magnitude = std::fabs(value);
    const bool ordinary = std::isfinite(value) && magnitude >= 1e-5 && magnitude < 1e15;
    const auto result =
        ordinary ? FloatToChars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                 : FloatToChars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatPlainSingle(double value) {
    if (!std::isfinite(value))
        return FormatPlainReal(value);
    // 7 significant digits: one before the point, six after, in scientific form.
    char buffer[64];
    const auto digits =
        FloatToChars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    double rounded = value;
    FloatFromChars(buffer, digits.ptr, rounded);
    return FormatPlainReal(rounded);
}

std::string FormatPlainFloat(float value, char decimalSeparator) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    char buffer[64];
    const float magnitude = std::fabs(value);
    if (!(magnitude >= 1e-5f && magnitude < 1e15f)) {
        const auto result = FloatToChars(buffer, buffer + sizeof buffer, value);
        std::string text(buffer, result.ptr);
        std::replace(text.begin(), text.end(), '.', decimalSeparator);
        return text;
    }
    // The shortest digits come in scientific form, [-]d[.ddd]e(+|-)dd; they are then placed
    // around the decimal point (fixed notation would write a large float's exact digits).
    const auto result =
        FloatToChars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, ePos)) {
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    }
    int exponent = 0;
    std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    const int whole = exponent + 1;  // digits before the decimal point
    std::string out = value < 0 ? "-" : "";
    if (whole <= 0) {
        out += '0';
        out += decimalSeparator;
        out.append(static_cast<std::size_t>(-whole), '0');
        out += digits;
    } else if (static_cast<std::size_t>(whole) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(whole) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(whole));
        out += decimalSeparator;
        out += digits.substr(static_cast<std::size_t>(whole));
    }
    return out;
}

std::string FormatPlainFixed(double value, int decimals) {
    return FixedText(value, decimals);
}

ConcentrationUnit ConcentrationUnitOf(double molar) {
    static constexpr ConcentrationUnit kUnits[] = {
        {1.0, "M"}, {1e3, "mM"}, {1e6, "\u00B5M"}, {1e9, "nM"}, {1e12, "pM"}};
    if (!std::isfinite(molar) || molar == 0)
        return kUnits[0];
    // The decimal exponent of the value as three significant digits write it: 9.9996e-8 is
    // 1.00e-7, read as 0.1 µM.
    char buffer[32];
    const auto result = FloatToChars(buffer, buffer + sizeof buffer, std::fabs(molar),
                                     std::chars_format::scientific, 2);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePos = text.find('e');
    int exponent = 0;
    const bool negative = text[ePos + 1] == '-';
    std::from_chars(text.data() + ePos + 2, text.data() + text.size(), exponent);
    if (negative)
        exponent = -exponent;
    // A unit of 10^-3k M reads the value as 0.1 or more when exponent + 3k >= -1.
    for (const ConcentrationUnit& unit : kUnits) {
        if (exponent + static_cast<int>(std::lround(std::log10(unit.PerMolar))) >= -1)
            return unit;
    }
    return kUnits[std::size(kUnits) - 1];
}

std::string ConcentrationNumber(double molar, ConcentrationUnit unit, char decimalSeparator) {
    return FormatNumbers("%.3g", {molar * unit.PerMolar}, decimalSeparator);
}

std::string MolarConcentrationText(double molar, char decimalSeparator) {
    const ConcentrationUnit unit = ConcentrationUnitOf(molar);
    return ConcentrationNumber(molar, unit, decimalSeparator) + " " + std::string(unit.Symbol);
}

}  // namespace talvane
