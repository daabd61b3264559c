#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

namespace talvane {

// One argument of FormatNumbers: a real for f and g conversions, an integer for d.
struct FormatArg {
    FormatArg(double v) : Real(v), IsInteger(false) {}  // NOLINT: implicit by design
    // Any integer type whose every value a long long holds.
    template <std::integral T>
    requires(!std::same_as<T, bool> && (std::signed_integral<T> || sizeof(T) < sizeof(long long)))
        FormatArg(T v)  // NOLINT
        : Real(static_cast<double>(v)), Integer(static_cast<long long>(v)), IsInteger(true) {}
    double Real = 0;
    long long Integer = 0;
    bool IsInteger = false;
};

// Every number the program shows, prints or writes goes through these functions.
//
// FormatNumbers expands a printf-style format with conversions %d, %f and %g (flags "-"
// and "0", width, precision) and "%%". Rules:
//  - f: P decimals ("%.f" = "%.0f"); magnitudes of 1e18 or more are written as g with 18
//    significant digits.
//  - g: P significant digits (P < 2 counts as 2; no precision means 15); fixed notation for
//    magnitudes from 0.0001 up to below 10^P, else one digit, the remaining digits, "E", a
//    minus sign only for a negative exponent, and at least three exponent digits
//    (5e-7 with "%.3g" is "5E-007"); trailing zeros and a bare separator are dropped.
//  - The decimal separator written is `decimalSeparator`.
//  - f without a precision writes 6 decimals; d with a real argument writes it rounded.
//  - NaN and infinities are written "NAN", "INF", "-INF"; zero of either sign is "0" in g,
//    while f keeps the sign of a negative value that rounds to zero ("-0.0"), as printf does.
//  - A conversion without an argument left writes nothing, extra arguments are ignored, and
//    a "%" that does not begin a d, f or g conversion is copied as it stands.
std::string FormatNumbers(std::string_view format, std::initializer_list<FormatArg> args,
                          char decimalSeparator);

// A real in the header-block form: 15 significant digits, trailing zeros dropped, fixed for
// 0.0001 <= |v| < 1e15, else scientific with the exponent written without leading zeros
// ("1E-5"); 0 is "0". Single 0.15 widened to double is "0.150000005960464".
std::string FormatHeaderReal(double value, char decimalSeparator);

// A whole number in decimal, "-" before a negative one: counts and indices in messages and
// integer header values.
std::string FormatInteger(long long value);

// A real for machine-read text (CSV): the shortest text that reads back as the same double,
// with "." as the decimal point and no exponent for ordinary magnitudes.
std::string FormatPlainReal(double value);

// A real computed from single-precision values for machine-read text (a sample count times
// the float sampling interval): rounded to the 7 significant digits such a value holds, then
// written as FormatPlainReal writes it. 1024 samples of 1e-5f s are "10.24" ms, not the
// "10.239999741315842" of the float interval's widening; 5120 are "51.2".
std::string FormatPlainSingle(double value);

// A single-precision value for machine-read text (CSV, JSON): the shortest text that reads
// back as the same float (0.13f is "0.13", not the widened 0.12999999523162842), fixed for
// 1e-5 <= |v| < 1e15, else scientific ("5e-07"), with `decimalSeparator` as the decimal
// separator. NaN and infinities are "NAN", "INF", "-INF"; a negative zero is "-0".
std::string FormatPlainFloat(float value, char decimalSeparator);

// A real with a fixed number of decimals, "." as the decimal point (CSV time columns).
std::string FormatPlainFixed(double value, int decimals);

// A unit of concentration with an SI prefix: a concentration of c M is c x PerMolar in it.
struct ConcentrationUnit {
    double PerMolar = 1;
    std::string_view Symbol = "M";  // "M", "mM", "\u00B5M" (micro sign), "nM", "pM"
};

// The unit a concentration of `molar` M reads best in: the largest of M, mM, µM, nM and pM in
// which its magnitude, rounded to three significant digits, is 0.1 or more (pM for anything
// smaller; M for 0, NaN and infinities). So 5e-7 is read in µM (0.5) and 5e-9 in nM (5).
ConcentrationUnit ConcentrationUnitOf(double molar);

// A concentration for people to read (the Measurements window, its plots, the lab report):
// `molar` M in ConcentrationUnitOf(molar) with three significant digits, trailing zeros
// dropped, and the unit: 5e-7 is "0.5 µM", 5.63e-7 "0.563 µM", 5e-9 "5 nM", 1.5e-3 "1.5 mM",
// 0 "0 M". Files for other programs keep molar numbers (FormatPlainFloat).
std::string MolarConcentrationText(double molar, char decimalSeparator);
// The number alone, in a unit chosen for several values (an axis, a range): 4.5e-7 in µM is
// "0.45".
std::string ConcentrationNumber(double molar, ConcentrationUnit unit, char decimalSeparator);

}  // namespace talvane
