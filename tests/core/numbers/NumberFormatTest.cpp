/*
 * Pins the exact text the number formatters write and reads some of it back as a second check.
 * FormatNumbers is driven by tables: each FormatCase passes through Format, which rebuilds the
 * argument list, and one parameterised test compares the result. FormatHeaderReal has a table of
 * its own, and the remaining formatters are tested directly. Round trips use ParseFloatField,
 * ExtractFirstNumber, ParseIntField and strtof, so a change in the program's parsers can also make
 * tests fail here.
 */
#include "core/numbers/NumberFormat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "core/numbers/NumberParse.h"

namespace talvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The arguments sit in a vector because an initializer_list member would point at a temporary
// array that is gone by the time the test runs.
struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    char separator;
    const char* expected;
};

// GoogleTest uses this operator to describe the parameter of a failing test; without it the struct
// would be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    os << '"' << c.format << "\" of";
    for (const FormatArg& a : c.args) {
        // Integer and Real belong to different kinds of argument, so only the one that IsInteger
        // selects is printed.
        if (a.IsInteger) {
            os << ' ' << a.Integer;
        } else {
            os << ' ' << a.Real;
        }
    }
    return os << " with '" << c.separator << '\'';
}

// GoogleTest ties a fixture to one parameter type. The suites below share this one and differ only
// in prefix, which must stay unique for the fixture.
class FormatNumbersTest : public ::testing::TestWithParam<FormatCase> {};

// FormatNumbers takes an initializer list; the table holds up to two arguments.
std::string Format(const FormatCase& c) {
    // The length of an initializer list is fixed when the code is compiled, so each argument count
    // needs a call of its own.
    switch (c.args.size()) {
        case 0:
            return FormatNumbers(c.format, {}, c.separator);
        case 1:
            return FormatNumbers(c.format, {c.args[0]}, c.separator);
        case 2:
            return FormatNumbers(c.format, {c.args[0], c.args[1]}, c.separator);
        // This branch reads args[2], so it needs at least three arguments and passes on the first
        // three only.
        default:
            return FormatNumbers(c.format, {c.args[0], c.args[1], c.args[2]}, c.separator);
    }
}

TEST_P(FormatNumbersTest, WritesTheExpectedText) {
    EXPECT_EQ(Format(GetParam()), GetParam().expected);
}

// Exponents are written with a capital E, at least three digits and no plus sign, as in 5E-007. A
// width pads on the left, so 0 under "%5.4g" becomes four spaces and a 0. The 1e30f cases show the
// float's own rounding error once it is widened to double.
INSTANTIATE_TEST_SUITE_P(
    ProgramFormats, FormatNumbersTest,
    ::testing::Values(
        FormatCase{"%.3g", {5e-7}, '.', "5E-007"}, FormatCase{"%5.4g ms", {0.0}, '.', "    0 ms"},
        FormatCase{"%5.4g ms", {10.23}, '.', "10.23 ms"},
        FormatCase{"%5.4g ms", {256 * 4e-5 * 1000}, '.', "10.24 ms"},
        FormatCase{"%.0f /%.0f", {0.0, double(1e30f)}, '.', "0 /1.00000001504746622E030"},
        FormatCase{"%.0f /%.0f", {3.0, 7.0}, '.', "3 /7"},
        FormatCase{"%.f - %.f", {3.0, 7.0}, '.', "3 - 7"},
        FormatCase{"%.4gM", {2.5e-7}, '.', "2.5E-007M"},
        FormatCase{"Tub= %.4gM", {5e-7}, '.', "Tub= 5E-007M"},
        FormatCase{"[Na]= %.1fM", {145.0}, '.', "[Na]= 145.0M"},
        FormatCase{"%.4g", {double(0.012f) * double(1000.0f)}, '.', "12"},
        FormatCase{"%.3g", {2.0}, '.', "2"}, FormatCase{"T= %5.2f ms", {1.28}, '.', "T=  1.28 ms"},
        FormatCase{"Vm= %5.2f mV", {-75.123}, '.', "Vm= -75.12 mV"},
        FormatCase{"%5.1f cm", {2.5}, '.', "  2.5 cm"}, FormatCase{"%d pts", {2}, '.', "2 pts"},
        FormatCase{" %.1f mM", {145.0}, '.', " 145.0 mM"},
        FormatCase{" %.1f mV ", {63.0}, '.', " 63.0 mV "},
        FormatCase{"%.1f ms", {1.0}, '.', "1.0 ms"}, FormatCase{"%5.4g ", {10.0}, '.', "   10 "}));

// Fixed notation runs from 0.0001 up to, but not including, ten to the precision. With "%.4g",
// 9999 stays fixed and 12340 becomes 1.234E004; 9999.5 rounds to 10000 first and so becomes 1E004.
// Trailing zeros are dropped. Without a precision 15 digits are kept, so a 16-digit whole number
// turns scientific.
INSTANTIATE_TEST_SUITE_P(
    GeneralNotation, FormatNumbersTest,
    ::testing::Values(
        FormatCase{"%.4g", {12340.0}, '.', "1.234E004"}, FormatCase{"%.4g", {12.0}, '.', "12"},
        FormatCase{"%.4g", {0.0001}, '.', "0.0001"},
        FormatCase{"%.4g", {0.00009999}, '.', "9.999E-005"},
        FormatCase{"%.4g", {9999.0}, '.', "9999"},
        // Fixed or scientific is decided after rounding to the precision.
        FormatCase{"%.4g", {9999.5}, '.', "1E004"},
        FormatCase{"%.4g", {0.000099996}, '.', "0.0001"},
        FormatCase{"%.4g", {-1234.5}, '.', "-1234"},  // a tie rounds to even
        FormatCase{"%.4g", {1.5}, '.', "1.5"}, FormatCase{"%.4g", {100.0}, '.', "100"},
        FormatCase{"%.4g", {0.5}, '.', "0.5"}, FormatCase{"%.4g", {-0.00123}, '.', "-0.00123"},
        FormatCase{"%g", {0.1}, '.', "0.1"}, FormatCase{"%g", {1.0 / 3}, '.', "0.333333333333333"},
        FormatCase{"%g", {123456789012345.0}, '.', "123456789012345"},
        FormatCase{"%g", {1234567890123456.0}, '.', "1.23456789012346E015"},
        // Precisions below 2 count as 2.
        FormatCase{"%.1g", {1.25}, '.', "1.2"}, FormatCase{"%.0g", {123.0}, '.', "1.2E002"},
        FormatCase{"%.g", {5.0}, '.', "5"}, FormatCase{"%.3g", {1e300}, '.', "1E300"},
        FormatCase{"%.3g", {-1.5e-310}, '.', "-1.5E-310"}, FormatCase{"%.3g", {1e10}, '.', "1E010"},
        FormatCase{"%.20g", {0.1}, '.', "0.10000000000000000555"}));

// Ties are judged on the stored binary value and go to the even digit: 0.5 gives 0, while 1.5 and
// 2.5 both give 2. 999999999999999872 is the largest double below 1e18 and therefore the last one
// written in full. Negative zero keeps its sign under "f" but loses it under "g".
INSTANTIATE_TEST_SUITE_P(
    FixedNotation, FormatNumbersTest,
    ::testing::Values(FormatCase{"%.2f", {2.675}, '.', "2.67"},  // 2.675 is stored below the tie
                      FormatCase{"%.0f", {0.5}, '.', "0"}, FormatCase{"%.0f", {1.5}, '.', "2"},
                      FormatCase{"%.0f", {2.5}, '.', "2"}, FormatCase{"%f", {1.5}, '.', "1.500000"},
                      FormatCase{"%.30f", {0.1}, '.', "0.100000000000000005551115123126"},
                      FormatCase{"%.0f", {999999999999999872.0}, '.', "999999999999999872"},
                      // From 1e18 on, fixed conversions are written with 18 significant digits.
                      FormatCase{"%.2f", {1e18}, '.', "1E018"},
                      FormatCase{"%.2f", {-1e18}, '.', "-1E018"},
                      FormatCase{"%.1f", {-0.04}, '.', "-0.0"},
                      FormatCase{"%.1f", {-0.0}, '.', "-0.0"},
                      FormatCase{"%.3g", {-0.0}, '.', "0"}));

// The separator replaces the decimal point in fixed and scientific texts alike. It does not group
// thousands: 1000 under "%d" stays 1000.
INSTANTIATE_TEST_SUITE_P(
    CommaSeparator, FormatNumbersTest,
    ::testing::Values(FormatCase{"%.1f", {2.5}, ',', "2,5"},
                      FormatCase{"%.4g", {2.5e-7}, ',', "2,5E-007"},
                      FormatCase{"%.4g", {0.0001}, ',', "0,0001"},
                      FormatCase{"%5.2f mV", {-1.5}, ',', "-1,50 mV"},
                      FormatCase{
                          "%.0f /%.0f", {0.0, double(1e30f)}, ',', "0 /1,00000001504746622E030"},
                      FormatCase{"%d", {1000}, ',', "1000"}));

// Zero padding goes between the sign and the digits, and the sign counts towards the width: -42
// under "%05d" is -0042. A width that is too small cuts nothing off. A real number under "%d" is
// rounded with ties to even, 2.5 to 2 and 3.5 to 4, and an integer under "%.1f" gains its decimal.
// The bar in some formats makes trailing spaces visible.
INSTANTIATE_TEST_SUITE_P(
    FlagsAndWidths, FormatNumbersTest,
    ::testing::Values(FormatCase{"%-5d|", {42}, '.', "42   |"},
                      FormatCase{"%05d", {-42}, '.', "-0042"}, FormatCase{"%.3d", {5}, '.', "005"},
                      FormatCase{"%05.3d", {5}, '.', "  005"},  // a precision disables "0"
                      FormatCase{"%05.1f", {2.5}, '.', "002.5"},
                      FormatCase{"%-6.2f|", {1.5}, '.', "1.50  |"},
                      FormatCase{"%08.3g", {-1.5}, '.', "-00001.5"},
                      FormatCase{"%3d", {12345}, '.', "12345"},
                      FormatCase{"%d", {INT_MIN}, '.', "-2147483648"},
                      FormatCase{"%d", {2.5}, '.', "2"}, FormatCase{"%d", {3.5}, '.', "4"},
                      FormatCase{"%.1f", {3}, '.', "3.0"}, FormatCase{"100%%", {}, '.', "100%"},
                      FormatCase{"%d%%", {5}, '.', "5%"}, FormatCase{"abc", {}, '.', "abc"}));

// The zero flag is ignored here, since zeros before INF would make no sense, and padding falls
// back to spaces. "%d" must also catch an infinity before any conversion to an integer, which C++
// leaves undefined for it.
INSTANTIATE_TEST_SUITE_P(NonFinite, FormatNumbersTest,
                         ::testing::Values(FormatCase{"%.2f", {kNaN}, '.', "NAN"},
                                           FormatCase{"%5.1f", {kInf}, '.', "  INF"},
                                           FormatCase{"%05.1f", {kInf}, '.', "  INF"},
                                           FormatCase{"%g", {-kInf}, '.', "-INF"},
                                           FormatCase{"%.3g", {kNaN}, '.', "NAN"},
                                           FormatCase{"%d", {-kInf}, '.', "-INF"}));

// A conversion without an argument writes nothing, not even its width, and surplus arguments are
// ignored. An unknown or unfinished conversion is copied as it stands and uses up no argument,
// which is why "%s %d" with 7 gives "%s 7".
INSTANTIATE_TEST_SUITE_P(
    MismatchedArguments, FormatNumbersTest,
    ::testing::Values(FormatCase{"%.1f and %.1f", {1.0}, '.', "1.0 and "},
                      FormatCase{"x%5dy", {}, '.', "xy"}, FormatCase{"%d", {1, 2}, '.', "1"},
                      FormatCase{"%5.2x", {1.0}, '.', "%5.2x"},
                      FormatCase{"%s %d", {7}, '.', "%s 7"}, FormatCase{"%", {1}, '.', "%"},
                      FormatCase{"50%", {}, '.', "50%"}, FormatCase{"%-0", {1}, '.', "%-0"}));

struct RealCase {
    double value;
    char separator;
    const char* expected;
};

// The stream's default of six digits shows 999999999999999.0 and 1e15 both as 1e+15, so tell such
// cases apart by the expected text.
std::ostream& operator<<(std::ostream& os, const RealCase& c) {
    return os << c.value << " with '" << c.separator << '\'';
}

class FormatHeaderRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(FormatHeaderRealTest, WritesFifteenSignificantDigits) {
    EXPECT_EQ(FormatHeaderReal(GetParam().value, GetParam().separator), GetParam().expected);
}

// Exponents carry no padding here: 1E-5, where FormatNumbers writes 1E-005. Notation is again
// chosen after rounding, to 15 digits: 999999999999999 stays fixed, but 999999999999999.9 rounds
// up to 1E15. Negative zero is written as plain 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatHeaderRealTest,
    ::testing::Values(
        RealCase{7.0, '.', "7"}, RealCase{double(0.15f), '.', "0.150000005960464"},
        RealCase{1e-5, '.', "1E-5"}, RealCase{double(1e-5f) * 1000, '.', "0.00999999974737875"},
        RealCase{double(0.001f) * 1000, '.', "1.00000004749745"}, RealCase{0.0, '.', "0"},
        RealCase{-0.0, '.', "0"}, RealCase{-2.5, '.', "-2.5"}, RealCase{0.0001, '.', "0.0001"},
        RealCase{0.0732421875, '.', "0.0732421875"},
        RealCase{999999999999999.0, '.', "999999999999999"}, RealCase{1e15, '.', "1E15"},
        RealCase{999999999999999.9, '.', "1E15"}, RealCase{1.23e-7, '.', "1.23E-7"},
        RealCase{-1e100, '.', "-1E100"}, RealCase{1e-300, '.', "1E-300"},
        RealCase{123456.789, '.', "123456.789"}, RealCase{2.5, ',', "2,5"},
        RealCase{1.5e-7, ',', "1,5E-7"}, RealCase{kNaN, '.', "NAN"}, RealCase{-kInf, '.', "-INF"}));

TEST(FormatHeaderReal, ReadsBackThroughParseFloatField) {
    for (double v : {double(0.15f), 1e-5, -3.25e22, 0.0732421875, 12345.678}) {
        for (char separator : {'.', ','}) {
            const std::string text = FormatHeaderReal(v, separator);
            // Should the NaN passed in come back as the result, the check below fails, because no
            // comparison with NaN holds.
            const double back = ParseFloatField(text, kNaN, separator);
            // Rounding to 15 digits moves a value by at most 5e-15 of its size, so 1e-14 leaves
            // room for that and still catches a wrong digit.
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << text;
        }
    }
}

TEST(FormatPlainReal, WritesTheShortestRoundTrip) {
    EXPECT_EQ(FormatPlainReal(0.1), "0.1");
    EXPECT_EQ(FormatPlainReal(-2.5), "-2.5");
    EXPECT_EQ(FormatPlainReal(0.0), "0");
    // Small numbers stay fixed for longer than in the shortest to_chars text, which would be 1e-05
    // here; by 1e-7 the exponent form has taken over.
    EXPECT_EQ(FormatPlainReal(1e-5), "0.00001");
    EXPECT_EQ(FormatPlainReal(123456.75), "123456.75");
    EXPECT_EQ(FormatPlainReal(100.0), "100");
    // The widened float needs 17 digits as a double. FormatPlainFloat below is the one that finds
    // the short text.
    EXPECT_EQ(FormatPlainReal(double(0.15f)), "0.15000000596046448");
    EXPECT_EQ(FormatPlainReal(1e20), "1e+20");
    EXPECT_EQ(FormatPlainReal(1e-7), "1e-07");
    for (double v : {0.1, double(0.15f), 1.0 / 3, -75.0732421875, 1e-5, 9.87654321e14, 1e300,
                     4.9e-324, DBL_MAX}) {
        // The comparison is exact, unlike the header test, because a shortest round-trip text must
        // give back the same double, from the smallest subnormal to DBL_MAX.
        EXPECT_EQ(ExtractFirstNumber(FormatPlainReal(v), '.'), v) << FormatPlainReal(v);
    }
}

TEST(FormatPlainFloat, WritesTheShortestTextOfTheFloat) {
    // The widened values CSV files used to carry, and the program's typical values.
    EXPECT_EQ(FormatPlainFloat(1.59f, '.'), "1.59");
    EXPECT_EQ(FormatPlainFloat(0.13f, '.'), "0.13");
    // The exact value is -84.1552734375, but seven digits already single out this float among its
    // neighbours.
    EXPECT_EQ(FormatPlainFloat(-84.1552734375f, '.'), "-84.15527");
    EXPECT_EQ(FormatPlainFloat(0.0732421875f, '.'), "0.07324219");
    EXPECT_EQ(FormatPlainFloat(150.0f, '.'), "150");
    EXPECT_EQ(FormatPlainFloat(1e-5f, '.'), "0.00001");
    EXPECT_EQ(FormatPlainFloat(5e-7f, '.'), "5e-07");
    EXPECT_EQ(FormatPlainFloat(1e15f, '.'), "1e+15");
    // The sign of zero is kept here, whereas FormatHeaderReal drops it.
    EXPECT_EQ(FormatPlainFloat(-0.0f, '.'), "-0");
    EXPECT_EQ(FormatPlainFloat(2.5f, ','), "2,5");
    EXPECT_EQ(FormatPlainFloat(std::numeric_limits<float>::quiet_NaN(), '.'), "NAN");
    EXPECT_EQ(FormatPlainFloat(-std::numeric_limits<float>::infinity(), '.'), "-INF");
}

TEST(FormatPlainFloat, ReadsBackAsTheSameFloatWithNoDigitToSpare) {
    // Against printf: the fewest significant digits with which "%.*g" reads back the same.
    uint32_t bits = 0x3f800000u;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps at 2^32 by definition. With this multiplier and an odd
        // increment the sequence has full period, so the 20000 bit patterns are all different and
        // the same on each run.
        bits = bits * 1664525u + 1013904223u;
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        // Patterns whose exponent bits are all ones are infinities or NaNs and have no digits to
        // count.
        if (!std::isfinite(v))
            continue;
        const std::string text = FormatPlainFloat(v, '.');
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
        int fewest = 1;
        char reference[64];
        // The loop needs no upper limit: nine significant digits are enough to read any finite
        // float back.
        for (;; ++fewest) {
            std::snprintf(reference, sizeof reference, "%.*g", fewest, static_cast<double>(v));
            if (std::strtof(reference, nullptr) == v)
                break;
        }
        // The significant digits: those of the mantissa without leading and trailing zeros.
        std::string digits;
        // When there is no 'e', find returns npos and substr keeps the whole text. The sign, the
        // point and leading zeros are skipped, so "0.07324219" leaves 7324219.
        for (char c : text.substr(0, text.find('e'))) {
            if ((c >= '1' && c <= '9') || (c == '0' && !digits.empty()))
                digits += c;
        }
        // Zeros at the end only give the magnitude: "150" counts as the two digits 15.
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        // At most, and not equal: printf offers only the nearest decimal of each length, and
        // beside a power of two a slightly farther one can read back with fewer digits.
        EXPECT_LE(static_cast<int>(digits.size()), fewest) << text << " against " << reference;
    }
}

// Every sweep length a record can have, at the program's 10 us and at 20 us: the samples
// times the float interval, written as the decimal length, which integers give exactly.
TEST(FormatPlainSingle, WritesSweepLengthsWithoutTheFloatIntervalsNoise) {
    for (const int microseconds : {10, 20}) {
        const float interval = static_cast<float>(microseconds * 1e-6);
        // The step of 256 gives 64 lengths for each interval, the longest being 327.68 ms at 20
        // us.
        for (int samples = 256; samples <= 16384; samples += 256) {
            // samples x microseconds / 1000 ms, as "whole.fraction" with no trailing zeros.
            const long long hundredths = static_cast<long long>(samples) * microseconds / 10;
            // 256 samples at 10 us are 256 hundredths of a millisecond, giving "2.56". The
            // division by 10 above leaves no remainder, since both intervals are multiples of 10.
            std::string expected = std::to_string(hundredths / 100);
            if (hundredths % 100 != 0) {
                const int fraction = static_cast<int>(hundredths % 100);
                // A fraction ending in 0 loses that digit and one below 10 needs a leading zero:
                // 1280 gives "12.8", 2304 gives "23.04", and 6400 skips this block and gives "64".
                expected += fraction % 10 == 0
                                ? "." + std::to_string(fraction / 10)
                                : (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
            }
            // The float nearest to 1e-5 is slightly too small, so 256 samples come to about
            // 2.55999994 ms; rounding to seven digits restores 2.56.
            EXPECT_EQ(FormatPlainSingle(samples * static_cast<double>(interval) * 1000.0), expected)
                << samples << " samples of " << microseconds << " us";
        }
    }
    // Other magnitudes keep their 7 digits; what is not a number stays so.
    EXPECT_EQ(FormatPlainSingle(static_cast<double>(5e-7f)), "5e-07");
    EXPECT_EQ(FormatPlainSingle(static_cast<double>(1.2345678f)), "1.234568");
    EXPECT_EQ(FormatPlainSingle(-static_cast<double>(0.13f)), "-0.13");
    EXPECT_EQ(FormatPlainSingle(0), "0");
    EXPECT_EQ(FormatPlainSingle(std::nan("")), FormatPlainReal(std::nan("")));
}

TEST(FormatPlainFixed, WritesFixedDecimalsWithAPoint) {
    EXPECT_EQ(FormatPlainFixed(1.5, 3), "1.500");
    EXPECT_EQ(FormatPlainFixed(0.00001, 2), "0.00");
    EXPECT_EQ(FormatPlainFixed(-2.345, 1), "-2.3");
    EXPECT_EQ(FormatPlainFixed(123.0, 0), "123");
    // A negative number of decimals counts as 0, and the tie at 2.5 goes to the even 2.
    EXPECT_EQ(FormatPlainFixed(2.5, -1), "2");
    EXPECT_EQ(FormatPlainFixed(0.01, 5), "0.01000");
    // Large values are written out in full here, while FormatNumbers turns scientific from 1e18
    // on.
    EXPECT_EQ(FormatPlainFixed(1e20, 1), "100000000000000000000.0");
}

// Concentrations read in the SI-prefixed unit that writes them as 0.1 to 99.9 with three
// significant digits; a drug's single-precision value reads as the round number it was typed.
TEST(MolarConcentrationText, WritesThreeDigitsWithAnSiPrefix) {
    // Float literals such as 5e-7f widen to doubles slightly off the decimal value, and rounding
    // to three digits hides the difference. The unit changes at 100, not 1000: 5e-8 reads as 50
    // nM, but 5e-7 as 0.5 µM and not 500 nM.
    const struct {
        double Molar;
        char Separator;
        const char* Expected;
    } cases[] = {
        {0, '.', "0 M"},
        {1e-9, '.', "1 nM"},
        {5e-9, '.', "5 nM"},
        {5e-8, '.', "50 nM"},
        {9.9996e-8, '.', "0.1 \u00B5M"},  // rounded first: 0.1 µM, not 100 nM
        {5e-7, '.', "0.5 \u00B5M"},
        {5e-7f, '.', "0.5 \u00B5M"},
        {5.63e-7, '.', "0.563 \u00B5M"},
        {5.6349e-7, '.', "0.563 \u00B5M"},
        {1e-6, '.', "1 \u00B5M"},
        {2.5e-5, '.', "25 \u00B5M"},
        {1e-4f, '.', "0.1 mM"},
        {1e-3, '.', "1 mM"},
        {1.5e-3, '.', "1.5 mM"},
        {0.145, '.', "0.145 M"},
        {1, '.', "1 M"},
        {5e-13, '.', "0.5 pM"},
        {-5e-7, '.', "-0.5 \u00B5M"},
        {5.63e-7, ',', "0,563 \u00B5M"},
        {1.5e-3, ',', "1,5 mM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MolarConcentrationText(c.Molar, c.Separator), c.Expected) << c.Molar;
    }
    // The unit chosen for a range: the numbers of an axis in µM.
    const ConcentrationUnit micro = ConcentrationUnitOf(2e-6);
    // PerMolar is the factor from molar to the unit, so 4.5e-7 becomes 0.45. ConcentrationNumber
    // keeps the unit it is given: 2.5e-8 stays 0,025 in µM, although on its own it would read as
    // 25 nM.
    EXPECT_EQ(micro.PerMolar, 1e6);
    EXPECT_EQ(ConcentrationNumber(4.5e-7, micro, '.'), "0.45");
    EXPECT_EQ(ConcentrationNumber(2.5e-8, micro, ','), "0,025");
    EXPECT_EQ(ConcentrationUnitOf(kNaN).Symbol, "M");
}

// Whole numbers of any width read back through the integer parser (an independent route),
// and 64-bit counts are written whole by "%d".
TEST(FormatInteger, WritesWholeNumbersOfAnyWidth) {
    // LLONG_MIN has no positive counterpart in long long, so code that negated the number before
    // taking its digits would overflow here.
    EXPECT_EQ(FormatInteger(LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(FormatInteger(LLONG_MAX), "9223372036854775807");
    for (long long v : {0LL, 7LL, -1LL, 16383LL, -2147483647LL, 2147483647LL}) {
        EXPECT_EQ(ParseIntField(FormatInteger(v), '.'), v) << v;
    }
    // 2^40 does not fit in 32 bits, so narrowing the argument anywhere on the way would change the
    // text.
    const int64_t records = int64_t{1} << 40;
    EXPECT_EQ(FormatNumbers("%d records", {records}, ','), "1099511627776 records");
}

}  // namespace
}  // namespace talvane
