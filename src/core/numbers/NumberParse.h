#pragma once

#include <optional>
#include <string_view>

namespace talvane {

// Number parsing shared by the header codec, the entry fields and the dialogs.
// `decimalSeparator` is the user's ('.' or ','); both are accepted in the text: the first
// occurrence of the other one is taken as the separator.

// The first number in a free text: the first run of the characters "+-.,0123456789Ee",
// converted as a decimal literal (optional sign, digits with at most one separator,
// optional exponent whose missing digits count as 0; "1e" is 1, "." is 0).
// Empty when the text holds no run or the run does not convert.
std::optional<double> ExtractFirstNumber(std::string_view text, char decimalSeparator) noexcept;

// The first number of a text, or `fallback` when there is none.
double ParseFloatField(std::string_view text, double fallback, char decimalSeparator) noexcept;

// The first run of "+-.0123456789Ee" (and the separator) converted as a decimal integer
// with an optional sign; 1 when empty, not an integer, or outside the 32-bit range.
int ParseIntField(std::string_view text, char decimalSeparator) noexcept;

// Every number of a text in order, at most `maxCount`, where "+" and "-" only separate
// numbers (so no number is negative). Pieces that do not convert are dropped.
int ExtractUnsignedNumbers(std::string_view text, char decimalSeparator, double* out,
                           int maxCount) noexcept;

}  // namespace talvane
