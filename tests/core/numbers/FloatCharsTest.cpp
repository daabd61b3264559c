/*
 * Checks conversions between floating-point numbers and text in two ways: against std::to_chars
 * and std::from_chars where the library has them, and against fixed texts in every build.
 * HardValues supplies the inputs for the comparisons, which give the same value or text to the
 * portable form and to the library and require the same outcome, error codes and end positions
 * included. The last test calls FloatToChars without the portable qualifier, so it exercises
 * whichever form that name selects in the build.
 */
#include "core/numbers/FloatChars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace talvane {
namespace {

// Where the standard library has floating-point to_chars and from_chars, the portable forms
// (those of the WebAssembly build) must write and read exactly as it does. Under a build
// without them this compares the portable forms with themselves and only the fixed texts
// below carry weight.
#if defined(__cpp_lib_to_chars)

// Values where shortest digits are hard: powers of two (whose lower neighbour is nearer),
// powers of ten, ties, the ends of the ranges, the program's own constants, and many values
// drawn at random over the whole bit range and over ordinary decimals.
template <typename T>
std::vector<T> HardValues() {
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    // Zero is listed with both signs because the two have different texts. The limits at the end
    // cover the smallest normal value, the largest finite one and the smallest subnormal.
    std::vector<T> values = {0,
                             T(0.1),
                             T(0.15),
                             T(0.13),
                             T(1e-5),
                             T(5e-7),
                             T(9.5),
                             T(0.5),
                             T(1e15),
                             T(1e22),
                             T(1e23),
                             T(1e30),
                             T(12.8),
                             T(-0.0),
                             T(2.56e-5),
                             T(123456.789),
                             std::numeric_limits<T>::min(),
                             std::numeric_limits<T>::max(),
                             std::numeric_limits<T>::denorm_min(),
                             std::numeric_limits<T>::epsilon()};
    // Starting 20 below min_exponent reaches into the subnormals, 2^-1041 for double and 2^-145
    // for float. The bound is exclusive because 2^max_exponent is already infinite.
    for (int e = std::numeric_limits<T>::min_exponent - 20;
         e < std::numeric_limits<T>::max_exponent; ++e) {
        const T p = std::ldexp(T(1), e);
        // Both neighbours go in with the power itself, since for a normal power of two the gap
        // below is half the gap above and the range of texts that read back is lopsided.
        values.insert(values.end(), {p, std::nextafter(p, T(0)), std::nextafter(p, T(INFINITY))});
    }
    // 1e38 is the last power of ten a float can hold, and 1e-40 is subnormal there, so one range
    // of exponents serves both types.
    for (int e = -40; e <= 38; ++e)
        values.push_back(static_cast<T>(std::pow(10.0, e)));
    // A fixed seed gives the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(20260415);
    for (int i = 0; i < 3000; ++i) {
        // For float the cast keeps the low 32 bits. Random bits spread the values evenly over the
        // exponents, but some patterns are infinities or NaNs, which the next check drops.
        const T drawn = std::bit_cast<T>(static_cast<Bits>(random()));
        if (std::isfinite(drawn))
            values.push_back(drawn);
        // A whole number from -1000000 to 1000000, then scaled by a power of ten from -20 to 9:
        // 234567 with exponent -3 gives 234.567.
        const double decimal = static_cast<double>(random() % 2000001) - 1000000.0;
        values.push_back(
            static_cast<T>(decimal * std::pow(10.0, static_cast<int>(random() % 30) - 20)));
    }
    // The count is taken before the loop because each push_back makes the vector longer; testing
    // against values.size() would never end.
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(-values[i]);
    return values;
}

// to_chars writes no terminating zero, so the end of the text comes from result.ptr and not from
// the buffer.
std::string Text(std::to_chars_result result, char* buffer) {
    EXPECT_EQ(result.ec, std::errc());
    return std::string(buffer, result.ptr);
}

template <typename T>
void ExpectSameShortest() {
    // 512 characters are enough for the longest fixed text here: a tiny double takes over 300
    // zeros after the point before its up to 17 digits.
    static char a[512], b[512];
    for (T v : HardValues<T>()) {
        SCOPED_TRACE(std::to_string(v));
        // Without a format the conversion picks fixed or scientific itself, whichever is shorter.
        // The loop below then forces each of the two, so a wrong choice and wrong digits show up
        // separately.
        ASSERT_EQ(Text(portable::FloatToChars(a, a + sizeof a, v), a),
                  Text(std::to_chars(b, b + sizeof b, v), b));
        for (std::chars_format format : {std::chars_format::fixed, std::chars_format::scientific})
            ASSERT_EQ(Text(portable::FloatToChars(a, a + sizeof a, v, format), a),
                      Text(std::to_chars(b, b + sizeof b, v, format), b));
    }
}

TEST(FloatChars, ShortestTextIsTheStandardLibrarysForDoublesAndFloats) {
    // A failed ASSERT only leaves the helper, so the float run still takes place after a mismatch
    // in the doubles.
    ExpectSameShortest<double>();
    ExpectSameShortest<float>();
}

TEST(FloatChars, PrecisionTextIsTheStandardLibrarys) {
    // The longest text has a sign, 309 whole digits, a point and 1100 decimals, 1411 characters in
    // all.
    static char a[2048], b[2048];
    const std::vector<double> values = HardValues<double>();
    // A step of 5 shares no factor with the groups of three that HardValues adds for powers of
    // two, so the walk still meets the powers and both kinds of neighbour.
    for (std::size_t i = 0; i < values.size(); i += 5) {
        const double v = values[i];
        // 1100 is more than the 1074 decimals the smallest double needs, so the zeros written
        // after the last exact digit are compared too.
        for (int precision : {0, 1, 2, 5, 14, 17, 40, 1100}) {
            for (std::chars_format format :
                 {std::chars_format::fixed, std::chars_format::scientific}) {
                SCOPED_TRACE(std::to_string(v) + " precision " + std::to_string(precision));
                const auto mine = portable::FloatToChars(a, a + sizeof a, v, format, precision);
                const auto theirs = std::to_chars(b, b + sizeof b, v, format, precision);
                ASSERT_EQ(mine.ec, theirs.ec);
                // After an error the buffer contents mean nothing, so the texts are compared only
                // on success.
                if (mine.ec == std::errc()) {
                    ASSERT_EQ(std::string(a, mine.ptr), std::string(b, theirs.ptr));
                }
            }
        }
    }
}

template <typename T>
void ExpectSameReading(const std::string& text) {
    SCOPED_TRACE('"' + text + '"');
    T mine = 7, theirs = 7;
    const auto m = portable::FloatFromChars(text.data(), text.data() + text.size(), mine);
    const auto t = std::from_chars(text.data(), text.data() + text.size(), theirs);
    ASSERT_EQ(m.ec, t.ec);
    // Where reading stopped matters as much as the value: "12.8 ms" must end after 4 characters
    // and "1e+" after 1, because an exponent without digits is not part of the number.
    ASSERT_EQ(m.ptr - text.data(), t.ptr - text.data());
    if (m.ec == std::errc()) {
        // NaN is unequal to itself and needs its own test, while 0 equals -0 and needs the sign
        // compared as well.
        ASSERT_TRUE(std::isnan(theirs)
                        ? std::isnan(mine)
                        : mine == theirs && std::signbit(mine) == std::signbit(theirs));
    }
}

TEST(FloatChars, ReadingIsTheStandardLibrarys) {
    // Besides malformed and partly readable texts, the list holds values beside rounding limits.
    // 2.4703282292062328e-324 lies just above half the smallest double and 2.4703282292062327e-324
    // just below it; 9007199254740993 is 2^53 + 1, a tie between two doubles.
    std::vector<std::string> texts = {"",
                                      "-",
                                      "+1",
                                      ".",
                                      ".5",
                                      "5.",
                                      "-.5e3",
                                      "1e",
                                      "1e+",
                                      "1e-x",
                                      "1.2.3",
                                      "e5",
                                      "0x10",
                                      " 1",
                                      "1 ",
                                      "inf",
                                      "-Infinity",
                                      "INFINITYx",
                                      "infin",
                                      "nan",
                                      "-NaN(abc_1)",
                                      "nan(",
                                      "nan()",
                                      "1e400",
                                      "-1e400",
                                      "1e-400",
                                      "0e999999",
                                      "0.000e-99999",
                                      "4.9e-324",
                                      "2.4703282292062328e-324",
                                      "2.4703282292062327e-324",
                                      "1.7976931348623157e308",
                                      "1.7976931348623159e308",
                                      "3.4028235e38",
                                      "3.4028236e38",
                                      "1.4e-45",
                                      "7e-46",
                                      "00012.5e-0003x",
                                      "123456789012345678901234567890",
                                      "0.1000000000000000055511151231257827",
                                      "9007199254740993",
                                      "1,5",
                                      "12.8 ms"};
    char buffer[512];
    for (double v : HardValues<double>()) {
        texts.emplace_back(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
        // 25 decimals are more than a double needs to read back, so the reader has to round a long
        // text correctly.
        texts.emplace_back(buffer, std::to_chars(buffer, buffer + sizeof buffer, v,
                                                 std::chars_format::scientific, 25)
                                       .ptr);
    }
    for (const std::string& text : texts) {
        ExpectSameReading<double>(text);
        ExpectSameReading<float>(text);
    }
}

#endif

// Texts every build must write, the WebAssembly one included.
TEST(FloatChars, WritesTheseTexts) {
    // A precision of 0 or more is tested first, so single counts only for shortest texts. There,
    // general stands for the overload without a format.
    struct Case {
        double value;
        bool single;
        std::chars_format format;
        int precision;  // -1: shortest
        const char* expected;
    };
    const Case cases[] = {
        {0.1, false, std::chars_format::general, -1, "0.1"},
        {0.15, true, std::chars_format::general, -1, "0.15"},
        {1e-5, false, std::chars_format::general, -1, "1e-05"},
        {1e22, false, std::chars_format::general, -1, "1e+22"},
        {123456.0, false, std::chars_format::general, -1, "123456"},
        {1e23, false, std::chars_format::fixed, -1, "99999999999999991611392"},
        {-0.0, false, std::chars_format::general, -1, "-0"},
        {0x1p-1074, false, std::chars_format::general, -1, "5e-324"},
        {0x1p-149, true, std::chars_format::general, -1, "1e-45"},
        {5e-7, false, std::chars_format::scientific, -1, "5e-07"},
        {2.5, false, std::chars_format::fixed, 0, "2"},
        {0.125, false, std::chars_format::fixed, 2, "0.12"},
        {5e-7, false, std::chars_format::scientific, 2, "5.00e-07"},
        {0.1, false, std::chars_format::fixed, 20, "0.10000000000000000555"},
    };
    char buffer[128];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::to_chars_result result;
        if (c.precision >= 0)
            result = FloatToChars(buffer, buffer + sizeof buffer, c.value, c.format, c.precision);
        else if (c.single)
            result = c.format == std::chars_format::general
                         ? FloatToChars(buffer, buffer + sizeof buffer, static_cast<float>(c.value))
                         : FloatToChars(buffer, buffer + sizeof buffer, static_cast<float>(c.value),
                                        c.format);
        else
            result = c.format == std::chars_format::general
                         ? FloatToChars(buffer, buffer + sizeof buffer, c.value)
                         : FloatToChars(buffer, buffer + sizeof buffer, c.value, c.format);
        EXPECT_EQ(std::string(buffer, result.ptr), c.expected);
    }
    // "0.125" needs 5 characters and gets room for 3, which must be reported as an error.
    EXPECT_EQ(FloatToChars(buffer, buffer + 3, 0.125).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace talvane
