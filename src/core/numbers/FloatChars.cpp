#include "core/numbers/FloatChars.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace talvane {

#if defined(__cpp_lib_to_chars)

std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format) {
    return std::to_chars(first, last, value, format);
}
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format,
                                  int precision) {
    return std::to_chars(first, last, value, format, precision);
}
std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result FloatToChars(char* first, char* last, float value, std::chars_format format) {
    return std::to_chars(first, last, value, format);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

#else

std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return portable::FloatToChars(first, last, value);
}
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format) {
    return portable::FloatToChars(first, last, value, format);
}
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format,
                                  int precision) {
    return portable::FloatToChars(first, last, value, format, precision);
}
std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return portable::FloatToChars(first, last, value);
}
std::to_chars_result FloatToChars(char* first, char* last, float value, std::chars_format format) {
    return portable::FloatToChars(first, last, value, format);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return portable::FloatFromChars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return portable::FloatFromChars(first, last, value);
}

#endif

namespace portable {
namespace {

std::to_chars_result Put(char* first, char* last, std::string_view text) {
    if (last - first < static_cast<std::ptrdiff_t>(text.size()))
        return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

std::string NonFiniteText(double value) {
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    return value < 0 ? "-inf" : "inf";
}

// A positive decimal d.ddd x 10^Exponent.
struct Decimal {
    std::string Digits;
    int Exponent = 0;
};

std::string ScientificText(const Decimal& d) {
    std::string text(1, d.Digits.front());
    if (d.Digits.size() > 1) {
        text += '.';
        text.append(d.Digits, 1);
    }
    text += 'e';
    text += d.Exponent < 0 ? '-' : '+';
    const int magnitude = d.Exponent < 0 ? -d.Exponent : d.Exponent;
    if (magnitude < 10)
        text += '0';
    text += std::to_string(magnitude);
    return text;
}

// printf's correctly rounded %.*e of a positive `magnitude` with `count` significant digits.
Decimal Rounded(double magnitude, int count) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", count - 1, magnitude);
    Decimal d;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.Digits += *p;
    }
    d.Exponent = std::atoi(p + 1);
    return d;
}

// The decimal of as many digits one unit in the last digit up (+1) or down (-1).
Decimal Step(Decimal d, int direction) {
    std::string& digits = d.Digits;
    int i = static_cast<int>(digits.size()) - 1;
    if (direction > 0) {
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
            digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++d.Exponent;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    } else {
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '0')
            digits[static_cast<std::size_t>(i--)] = '9';
        --digits[static_cast<std::size_t>(i)];
        if (digits.front() == '0') {
            digits.assign(digits.size(), '9');
            --d.Exponent;
        }
    }
    return d;
}

template <typename T>
T ReadBack(const std::string& text) {
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(text.c_str(), nullptr);
    else
        return std::strtod(text.c_str(), nullptr);
}

// The fewest digits that read back as the positive `magnitude`; of two such decimals, the
// nearer one.
template <typename T>
Decimal ShortestDigits(T magnitude) {
    constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    Decimal d;
    for (int count = 1; count <= kMaxDigits; ++count) {
        d = Rounded(static_cast<double>(magnitude), count);
        const T near = ReadBack<T>(ScientificText(d));
        if (near == magnitude)
            break;
        const Decimal other = Step(d, near > magnitude ? -1 : 1);
        if (ReadBack<T>(ScientificText(other)) == magnitude) {
            d = other;
            break;
        }
    }
    while (d.Digits.size() > 1 && d.Digits.back() == '0')
        d.Digits.pop_back();
    return d;
}

std::string FixedText(double value, const Decimal& d) {
    const int count = static_cast<int>(d.Digits.size());
    if (d.Exponent >= count - 1) {
        // A whole number: its exact value.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(value));
        return buffer;
    }
    if (d.Exponent < 0)
        return "0." + std::string(static_cast<std::size_t>(-d.Exponent - 1), '0') + d.Digits;
    const std::size_t whole = static_cast<std::size_t>(d.Exponent) + 1;
    return d.Digits.substr(0, whole) + "." + d.Digits.substr(whole);
}

// `format`: fixed, scientific, or general (the shorter, fixed on a tie).
template <typename T>
std::to_chars_result Shortest(char* first, char* last, T value, std::chars_format format) {
    if (!std::isfinite(value))
        return Put(first, last, NonFiniteText(value));
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0)
        return Put(first, last, sign + (format == std::chars_format::scientific ? "0e+00" : "0"));
    const T magnitude = std::fabs(value);
    const Decimal d = ShortestDigits(magnitude);
    const std::string scientific = ScientificText(d);
    if (format == std::chars_format::scientific)
        return Put(first, last, sign + scientific);
    const std::string fixed = FixedText(static_cast<double>(magnitude), d);
    if (format == std::chars_format::fixed || fixed.size() <= scientific.size())
        return Put(first, last, sign + fixed);
    return Put(first, last, sign + scientific);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of `word` at the start of [p, last) in any case, or 0.
std::size_t Matches(const char* p, const char* last, std::string_view word) {
    if (last - p < static_cast<std::ptrdiff_t>(word.size()))
        return 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = p[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i])
            return 0;
    }
    return word.size();
}

template <typename T>
std::from_chars_result Parse(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p < last && *p == '-';
    if (negative)
        ++p;
    if (std::size_t n = Matches(p, last, "infinity"); n != 0 || Matches(p, last, "inf") != 0) {
        value = negative ? -INFINITY : INFINITY;
        return {p + (n != 0 ? n : 3), std::errc()};
    }
    if (Matches(p, last, "nan") != 0) {
        p += 3;
        if (p < last && *p == '(') {
            const char* q = p + 1;
            while (q < last && (IsDigit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') ||
                                (*q >= 'A' && *q <= 'Z')))
                ++q;
            if (q < last && *q == ')')
                p = q + 1;
        }
        value = negative ? -NAN : NAN;
        return {p, std::errc()};
    }
    int digits = 0;
    bool nonZero = false;
    for (; p < last && IsDigit(*p); ++p, ++digits)
        nonZero = nonZero || *p != '0';
    if (p < last && *p == '.') {
        ++p;
        for (; p < last && IsDigit(*p); ++p, ++digits)
            nonZero = nonZero || *p != '0';
    }
    if (digits == 0)
        return {first, std::errc::invalid_argument};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-'))
            ++q;
        if (q < last && IsDigit(*q)) {
            while (q < last && IsDigit(*q))
                ++q;
            p = q;
        }
    }
    const T read = ReadBack<T>(std::string(first, p));
    if (std::isinf(read) || (read == 0 && nonZero))
        return {p, std::errc::result_out_of_range};
    value = read;
    return {p, std::errc()};
}

}  // namespace

std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return Shortest(first, last, value, std::chars_format::general);
}

std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format) {
    return Shortest(first, last, value, format);
}

std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format,
                                  int precision) {
    if (!std::isfinite(value))
        return Put(first, last, NonFiniteText(value));
    const char* conversion = format == std::chars_format::fixed        ? "%.*f"
                             : format == std::chars_format::scientific ? "%.*e"
                                                                       : "%.*g";
    const int length = std::snprintf(nullptr, 0, conversion, precision, value);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), conversion, precision, value);
    text.pop_back();
    return Put(first, last, text);
}

std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return Shortest(first, last, value, std::chars_format::general);
}

std::to_chars_result FloatToChars(char* first, char* last, float value, std::chars_format format) {
    return Shortest(first, last, value, format);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}

}  // namespace portable
}  // namespace talvane
