/*
 * Pins down how free text typed by a user or read from a field becomes numbers. One reader takes
 * the first run of number characters and yields an optional double; two field readers turn the
 * same kind of text into a plain double or int, with a fallback in place of failure; a fourth
 * collects several unsigned values into a caller's buffer. A run is judged whole, so a malformed
 * first run means no number even when a good one follows. Text and expected value travel together
 * in case tables wherever one check fits many inputs.
 */
#include "core/numbers/NumberParse.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace talvane {
namespace {

struct FirstNumberCase {
    const char* text;
    char separator;
    // Empty when the text must be rejected, which is different from an expected 0.0.
    std::optional<double> expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the failing case; without
// it a failure would show the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const FirstNumberCase& c) {
    return os << '"' << c.text << "\" with '" << c.separator << '\'';
}

class ExtractFirstNumberTest : public ::testing::TestWithParam<FirstNumberCase> {};

TEST_P(ExtractFirstNumberTest, ReadsTheFirstRunAsALiteral) {
    const FirstNumberCase& c = GetParam();
    const std::optional<double> result = ExtractFirstNumber(c.text, c.separator);
    // Fatal on purpose: the dereference below needs both optionals to hold a value.
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (c.expected) {
        // Exact comparison, without tolerance, because the reader must give the same double as the
        // compiler gives for the literal. It can't tell -0.0 from 0.0, so the sign of zero has its
        // own test.
        EXPECT_EQ(*result, *c.expected);
    }
}

// An exponent without digits is ignored, so "1e+" reads as 1, and a lone point counts as zero.
// Letters such as "x" and "y" end a run: "x1.5y2" gives 1.5 and the 2 is never reached.
INSTANTIATE_TEST_SUITE_P(
    PointSeparator, ExtractFirstNumberTest,
    ::testing::Values(FirstNumberCase{"2.5 cm", '.', 2.5}, FirstNumberCase{" 12,5", '.', 12.5},
                      FirstNumberCase{"1,5", '.', 1.5}, FirstNumberCase{"1e-3", '.', 0.001},
                      FirstNumberCase{"abc 7", '.', 7.0},
                      FirstNumberCase{" -3.5e2 nA", '.', -350.0},
                      FirstNumberCase{" 10 - 20 ", '.', 10.0}, FirstNumberCase{"+4", '.', 4.0},
                      FirstNumberCase{"1e", '.', 1.0}, FirstNumberCase{"1e+", '.', 1.0},
                      FirstNumberCase{"1E-", '.', 1.0}, FirstNumberCase{".", '.', 0.0},
                      FirstNumberCase{"-.", '.', 0.0}, FirstNumberCase{".5", '.', 0.5},
                      FirstNumberCase{"5.", '.', 5.0}, FirstNumberCase{"2.5E-007", '.', 2.5e-7},
                      FirstNumberCase{"007", '.', 7.0}, FirstNumberCase{"1e+2", '.', 100.0},
                      FirstNumberCase{"0.1", '.', 0.1}, FirstNumberCase{"  20 ms", '.', 20.0},
                      FirstNumberCase{"x1.5y2", '.', 1.5}, FirstNumberCase{".e1", '.', 0.0}));

// Point and comma are both accepted as the decimal mark under either setting, but one number may
// hold only one of them. "1,234.5" is therefore rejected, not read as a thousands group.
INSTANTIATE_TEST_SUITE_P(CommaSeparator, ExtractFirstNumberTest,
                         ::testing::Values(FirstNumberCase{"2.5", ',', 2.5},
                                           FirstNumberCase{"2,5 mM", ',', 2.5},
                                           FirstNumberCase{"1,234.5", ',', std::nullopt},
                                           FirstNumberCase{"1.2,5", ',', std::nullopt},
                                           FirstNumberCase{",", ',', 0.0},
                                           FirstNumberCase{"-3,5e2", ',', -350.0}));

// A sign inside a run doesn't split it: "5-3" is one malformed run, whereas the blanks in "10 -
// 20" end the run after 10.
INSTANTIATE_TEST_SUITE_P(
    NoNumber, ExtractFirstNumberTest,
    ::testing::Values(
        FirstNumberCase{"", '.', std::nullopt}, FirstNumberCase{"cm", '.', std::nullopt},
        FirstNumberCase{"1,234.5", '.', std::nullopt},
        // The "e" of "Value" starts the run, and the blank after it ends it.
        FirstNumberCase{"Value 7", '.', std::nullopt}, FirstNumberCase{"5-3", '.', std::nullopt},
        FirstNumberCase{"-", '.', std::nullopt}, FirstNumberCase{"+", '.', std::nullopt},
        FirstNumberCase{"1.2.3", '.', std::nullopt}, FirstNumberCase{"e", '.', std::nullopt},
        FirstNumberCase{"E5", '.', std::nullopt}, FirstNumberCase{"1e5e", '.', std::nullopt},
        FirstNumberCase{"--1", '.', std::nullopt}, FirstNumberCase{"1e--1", '.', std::nullopt},
        FirstNumberCase{"1,5,", '.', std::nullopt}));

TEST(ExtractFirstNumber, IsCorrectlyRounded) {
    // Halfway between 1 and the next double, plus a trailing 1 far beyond 17 digits.
    const std::string aboveHalf = "1.00000000000000011102230246251565404236316680908203126";
    EXPECT_EQ(ExtractFirstNumber(aboveHalf, '.'), std::nextafter(1.0, 2.0));
    const std::string exactHalf = "1.00000000000000011102230246251565404236316680908203125";
    EXPECT_EQ(ExtractFirstNumber(exactHalf, '.'), 1.0);  // tie goes to even
    EXPECT_EQ(ExtractFirstNumber("0.15", '.'), 0.15);
    EXPECT_EQ(ExtractFirstNumber("0,15", ','), 0.15);
}

TEST(ExtractFirstNumber, ReadsVeryLongDigitRuns) {
    // 1000 significant digits: only whether the tail is non-zero may still matter.
    std::string halfPlusTail = "1.00000000000000011102230246251565404236316680908203125";
    // Zeros leave the value exactly on the tie, so it still rounds to the even neighbour, 1.
    halfPlusTail.append(1000, '0');
    EXPECT_EQ(ExtractFirstNumber(halfPlusTail, '.'), 1.0);
    // A single non-zero digit a thousand places on breaks the tie upwards; a reader that simply
    // cut off the tail would still return 1.
    halfPlusTail.back() = '1';
    EXPECT_EQ(ExtractFirstNumber(halfPlusTail, '.'), std::nextafter(1.0, 2.0));

    std::string longInteger = "1" + std::string(400, '0');  // 1e400: beyond double
    EXPECT_EQ(ExtractFirstNumber(longInteger, '.'), std::nullopt);
    // The range is judged after the exponent is applied: 1e400 times 1e-400 is 1.
    EXPECT_EQ(ExtractFirstNumber(longInteger + "e-400", '.'), 1.0);
    // The 5 stands at decimal place 2001, so the value is 5e-2001 x 1e2003 = 500.
    std::string longFraction = "0." + std::string(2000, '0') + "5e2003";
    EXPECT_EQ(ExtractFirstNumber(longFraction, '.'), 500.0);
    EXPECT_EQ(ExtractFirstNumber("0." + std::string(5000, '0'), '.'), 0.0);
}

// Underflow is refused like overflow: 1e-400 gives no number instead of 0. The largest finite
// double and the smallest subnormal are still accepted, and an exponent too long for any integer
// type must not wrap round into range.
TEST(ExtractFirstNumber, RejectsValuesOutsideTheDoubleRange) {
    EXPECT_EQ(ExtractFirstNumber("1e309", '.'), std::nullopt);
    EXPECT_EQ(ExtractFirstNumber("-1e309", '.'), std::nullopt);
    EXPECT_EQ(ExtractFirstNumber("1e-400", '.'), std::nullopt);
    EXPECT_EQ(ExtractFirstNumber("1e99999999999999999999999", '.'), std::nullopt);
    EXPECT_EQ(ExtractFirstNumber("1.7976931348623157e308", '.'), DBL_MAX);
    EXPECT_EQ(ExtractFirstNumber("4.9406564584124654e-324", '.'), std::nextafter(0.0, 1.0));
    // A zero stays zero whatever its exponent.
    EXPECT_EQ(ExtractFirstNumber("0e99999999999999999999", '.'), 0.0);
}

TEST(ExtractFirstNumber, KeepsTheSignOfZero) {
    const std::optional<double> negativeZero = ExtractFirstNumber("-0", '.');
    ASSERT_TRUE(negativeZero.has_value());
    // -0.0 == 0.0 holds, so only the sign bit can show the difference.
    EXPECT_TRUE(std::signbit(*negativeZero));
}

// Each fallback differs from what a partial reading would give: "5-3" must yield 7, not 5.
TEST(ParseFloatField, GivesTheFallbackWithoutANumber) {
    EXPECT_EQ(ParseFloatField("", 2.5, '.'), 2.5);
    EXPECT_EQ(ParseFloatField("cm", 1.0, '.'), 1.0);
    EXPECT_EQ(ParseFloatField("1,234.5", 1.0, '.'), 1.0);
    EXPECT_EQ(ParseFloatField("5-3", 7.0, '.'), 7.0);
    EXPECT_EQ(ParseFloatField(" 3,0 cm", 2.5, '.'), 3.0);
    EXPECT_EQ(ParseFloatField("2.5", 1.0, ','), 2.5);
}

struct IntCase {
    const char* text;
    char separator;
    // Text that is no whole number in int range gives 1, so failure can't be told from a typed
    // "1".
    int expected;
};

std::ostream& operator<<(std::ostream& os, const IntCase& c) {
    return os << '"' << c.text << "\" with '" << c.separator << '\'';
}

class ParseIntFieldTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseIntFieldTest, ReadsTheFirstRunAsAnInteger) {
    EXPECT_EQ(ParseIntField(GetParam().text, GetParam().separator), GetParam().expected);
}

// The separator decides where a run ends: with '.', "3,5" stops at the comma and gives 3, while
// "2.5" stays one run, is not whole and gives 1. The lowest int is written as -2147483647 - 1
// because 2147483648 doesn't fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIntFieldTest,
    ::testing::Values(IntCase{" 2 pts", '.', 2}, IntCase{"-3", '.', -3}, IntCase{"+12", '.', 12},
                      IntCase{"0 pts", '.', 0}, IntCase{"007", '.', 7}, IntCase{"2.5", '.', 1},
                      IntCase{"pts", '.', 1}, IntCase{"", '.', 1}, IntCase{"-", '.', 1},
                      IntCase{"1e3", '.', 1}, IntCase{"5-3", '.', 1}, IntCase{"+-5", '.', 1},
                      // "," is a number character only where it is the separator.
                      IntCase{"3,5", '.', 3}, IntCase{"3,5", ',', 1}, IntCase{"x,7", ',', 1},
                      IntCase{"2147483647", '.', 2147483647},
                      IntCase{"-2147483648", '.', -2147483647 - 1}, IntCase{"2147483648", '.', 1},
                      IntCase{"-2147483649", '.', 1}, IntCase{"99999999999999999999999", '.', 1}));

std::vector<double> Unsigned(const char* text, char separator = '.', int maxCount = 11) {
    // One spare slot past maxCount holds -1, a value no unsigned number can take, so a write
    // beyond the limit shows up. It also keeps the buffer non-empty when maxCount is 0.
    std::vector<double> out(static_cast<std::size_t>(maxCount) + 1, -1.0);
    const int count = ExtractUnsignedNumbers(text, separator, out.data(), maxCount);
    EXPECT_EQ(out[static_cast<std::size_t>(maxCount)], -1.0) << "wrote beyond maxCount";
    // Trimming to the returned count lets the callers compare count and values in one step.
    out.resize(static_cast<std::size_t>(count));
    return out;
}

TEST(ExtractUnsignedNumbers, SignsOnlySeparate) {
    EXPECT_EQ(Unsigned(" 3 /7 "), (std::vector<double>{3, 7}));
    EXPECT_EQ(Unsigned("7-3"), (std::vector<double>{7, 3}));
    EXPECT_EQ(Unsigned("-5"), (std::vector<double>{5}));
    // The minus ends the run "1e", which reads as 1, and 3 follows as a second number; the
    // first-number reader takes the same text as 0.001.
    EXPECT_EQ(Unsigned("1e-3"), (std::vector<double>{1, 3}));
    EXPECT_EQ(Unsigned("1e+3"), (std::vector<double>{1, 3}));
    EXPECT_EQ(Unsigned("2 3 4"), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(Unsigned("12"), (std::vector<double>{12}));
}

TEST(ExtractUnsignedNumbers, FixesTheSeparatorPerNumber) {
    EXPECT_EQ(Unsigned("1,5 - 2,5"), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(Unsigned("1.5 - 2.5", ','), (std::vector<double>{1.5, 2.5}));
}

// A bad piece is skipped whole and reading goes on: "1.2.3 4" gives just 4, and the out-of-range
// 1e999 is dropped in the same way.
TEST(ExtractUnsignedNumbers, DropsPiecesThatDoNotConvert) {
    EXPECT_EQ(Unsigned("1.2.3 4"), (std::vector<double>{4}));
    EXPECT_EQ(Unsigned("Value 9 e 1e5e 8"), (std::vector<double>{9, 8}));
    EXPECT_EQ(Unsigned("1e999 2"), (std::vector<double>{2}));
    EXPECT_EQ(Unsigned("abc"), (std::vector<double>{}));
    EXPECT_EQ(Unsigned(""), (std::vector<double>{}));
}

TEST(ExtractUnsignedNumbers, StopsAtMaxCount) {
    const char* fifteen = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15";
    EXPECT_EQ(Unsigned(fifteen), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Unsigned(fifteen, '.', 2), (std::vector<double>{1, 2}));
    EXPECT_EQ(Unsigned(fifteen, '.', 0), (std::vector<double>{}));
}

}  // namespace
}  // namespace talvane
