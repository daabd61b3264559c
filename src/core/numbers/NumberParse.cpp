#include "core/numbers/NumberParse.h"
#include "core/numbers/FloatChars.h"

#include <charconv>
#include <climits>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace talvane {
namespace {

bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Characters of a number in free text; the separators are both accepted.
bool IsSignedNumberChar(char c) noexcept {
    return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == ',' || c == 'E' || c == 'e';
}

bool IsUnsignedNumberChar(char c) noexcept {
    return IsDigit(c) || c == '.' || c == ',' || c == 'E' || c == 'e';
}

// The first run of characters for which `isNumberChar` holds; empty when there is none.
template <typename Predicate>
std::string_view FirstRun(std::string_view text, Predicate isNumberChar) noexcept {
    std::size_t begin = 0;
    while (begin < text.size() && !isNumberChar(text[begin])) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < text.size() && isNumberChar(text[end])) {
        ++end;
    }
    return text.substr(begin, end - begin);
}

// Significant digits handed to the converter. A double is decided by at most 767 significant
// digits; the digits beyond these only matter through whether any of them is non-zero.
constexpr std::size_t kMaxSignificantDigits = 780;
// Written exponents are held within this magnitude: beyond it the kept digits overflow or
// underflow whatever they are.
constexpr long long kExponentLimit = 100000;
// Typed exponents saturate here, far beyond any text length, so that the sum of the typed
// exponent and the shift of the decimal point stays exact and cannot overflow.
constexpr long long kTypedExponentLimit = 1'000'000'000'000'000;

long long Saturate(long long value, long long limit) noexcept {
    return value > limit ? limit : (value < -limit ? -limit : value);
}

// Converts a collected run as a decimal literal: optional sign, digits with at most one
// separator (at least one digit or the separator), then optionally "E"/"e", an optional sign
// and digits (none meaning exponent 0). The whole run must match. In the run the first
// occurrence of the separator that is not `separator` stands for `separator`.
std::optional<double> ConvertLiteral(std::string_view run, char separator) noexcept {
    if (run.empty()) {
        return std::nullopt;
    }
    const char other = separator == ',' ? '.' : ',';
    const std::size_t replaced = run.find(other);
    auto at = [&](std::size_t i) noexcept { return i == replaced ? separator : run[i]; };

    std::size_t i = 0;
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') {
        negative = at(i) == '-';
        ++i;
    }
    const std::size_t intBegin = i;
    while (i < run.size() && IsDigit(at(i))) {
        ++i;
    }
    const std::size_t intEnd = i;
    std::size_t fracBegin = i;
    std::size_t fracEnd = i;
    bool hasSeparator = false;
    if (i < run.size() && at(i) == separator) {
        hasSeparator = true;
        fracBegin = ++i;
        while (i < run.size() && IsDigit(at(i))) {
            ++i;
        }
        fracEnd = i;
    }
    if (!hasSeparator && intEnd == intBegin) {
        return std::nullopt;
    }
    long long exponent = 0;
    if (i < run.size() && (at(i) == 'E' || at(i) == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < run.size() && (at(i) == '+' || at(i) == '-')) {
            negativeExponent = at(i) == '-';
            ++i;
        }
        while (i < run.size() && IsDigit(at(i))) {
            exponent = Saturate(exponent * 10 + (at(i) - '0'), kTypedExponentLimit);
            ++i;
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    if (i != run.size()) {
        return std::nullopt;
    }

    // Lay the value out as <digits>e<exponent> for the correctly rounded converter. The
    // digits (integer part then fraction) contain no separator, so they are read from the
    // run directly.
    char buffer[kMaxSignificantDigits + 32];
    std::size_t length = 0;
    if (negative) {
        buffer[length++] = '-';
    }
    std::size_t kept = 0;
    bool droppedNonZero = false;
    long long shift = 0;  // decimal places the kept digits are to be moved left
    auto take = [&](std::size_t begin, std::size_t end, bool fraction) noexcept {
        for (std::size_t k = begin; k < end; ++k) {
            const char digit = run[k];
            if (kept == 0 && digit == '0') {
                if (fraction) {
                    ++shift;
                }
                continue;
            }
            if (kept < kMaxSignificantDigits) {
                buffer[length++] = digit;
                ++kept;
                if (fraction) {
                    ++shift;
                }
            } else {
                droppedNonZero = droppedNonZero || digit != '0';
                if (!fraction) {
                    --shift;
                }
            }
        }
    };
    take(intBegin, intEnd, false);
    take(fracBegin, fracEnd, true);
    if (kept == 0) {
        return negative ? -0.0 : 0.0;
    }
    if (droppedNonZero) {
        buffer[length++] = '1';
        ++shift;
    }
    buffer[length++] = 'e';
    const long long scaledExponent = Saturate(exponent - shift, kExponentLimit);
    const auto written = std::to_chars(buffer + length, buffer + sizeof buffer, scaledExponent);
    length = static_cast<std::size_t>(written.ptr - buffer);

    double value = 0;
    const auto result = FloatFromChars(buffer, buffer + length, value);
    if (result.ec != std::errc() || result.ptr != buffer + length) {
        return std::nullopt;  // beyond the double range
    }
    return value;
}

}  // namespace

std::optional<double> ExtractFirstNumber(std::string_view text, char decimalSeparator) noexcept {
    return ConvertLiteral(FirstRun(text, IsSignedNumberChar), decimalSeparator);
}

double ParseFloatField(std::string_view text, double fallback, char decimalSeparator) noexcept {
    return ExtractFirstNumber(text, decimalSeparator).value_or(fallback);
}

int ParseIntField(std::string_view text, char decimalSeparator) noexcept {
    const auto isNumberChar = [decimalSeparator](char c) noexcept {
        return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' ||
               c == decimalSeparator;
    };
    std::string_view run = FirstRun(text, isNumberChar);
    bool negative = false;
    if (!run.empty() && (run.front() == '+' || run.front() == '-')) {
        negative = run.front() == '-';
        run.remove_prefix(1);
    }
    if (run.empty() || !IsDigit(run.front())) {
        return 1;
    }
    unsigned long long magnitude = 0;
    const auto result = std::from_chars(run.data(), run.data() + run.size(), magnitude);
    if (result.ec != std::errc() || result.ptr != run.data() + run.size()) {
        return 1;
    }
    constexpr unsigned long long kMaxPositive = INT_MAX;
    constexpr unsigned long long kMaxNegative = kMaxPositive + 1;
    if (negative) {
        if (magnitude > kMaxNegative) {
            return 1;
        }
        return magnitude == kMaxNegative ? INT_MIN : -static_cast<int>(magnitude);
    }
    return magnitude > kMaxPositive ? 1 : static_cast<int>(magnitude);
}

int ExtractUnsignedNumbers(std::string_view text, char decimalSeparator, double* out,
                           int maxCount) noexcept {
    int count = 0;
    std::size_t i = 0;
    while (i < text.size() && count < maxCount) {
        if (!IsUnsignedNumberChar(text[i])) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        while (i < text.size() && IsUnsignedNumberChar(text[i])) {
            ++i;
        }
        if (const auto number = ConvertLiteral(text.substr(begin, i - begin), decimalSeparator)) {
            out[count++] = *number;
        }
    }
    return count;
}

}  // namespace talvane
