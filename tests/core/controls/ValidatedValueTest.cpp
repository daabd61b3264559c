/*
 * Checks a one-number field whose stored value and shown text differ by a scale and a units text.
 * ReadText looks for a number, divides it by the scale, clamps, stores and returns it; UpdateText
 * multiplies the stored value back and appends the units. Text without a usable number keeps the
 * stored value, so two of the helpers give the field a start value that a test can recognise
 * afterwards. Limits bind when a value is read or set, not when they are assigned.
 */
#include "core/controls/ValidatedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace talvane {
namespace {

// The display-duration field of the main window: seconds shown as milliseconds.
ValidatedValue DisplayDuration() {
    ValidatedValue field;
    field.SetUnits("ms");
    field.SetScale(1000);
    field.SetNumberFormat("%.4g");
    field.SetLoLimit(-1e29f);
    field.SetHiLimit(1e29f);
    // 0.012 s times the scale of 1000 is shown as "12 ms", and typed milliseconds are divided by
    // 1000 on the way in.
    field.SetValue(0.012f);
    return field;
}

// The drug concentration field: molar, only an upper limit.
ValidatedValue Concentration() {
    ValidatedValue field;
    field.SetUnits("M");
    field.SetScale(1);
    field.SetNumberFormat("%.3g");
    field.SetHiLimit(1);
    return field;
}

// The start value 2 doubles as a marker: where a case expects 2, the text gave no number to take.
ValidatedValue Amplitude(char separator = '.') {
    ValidatedValue field(separator);
    field.SetUnits("nA");
    field.SetNumberFormat("%.3g");
    field.SetLoLimit(-1e29f);
    field.SetHiLimit(1e29f);
    field.SetValue(2);
    return field;
}

TEST(ValidatedValue, StartsAtZeroWithTheDefaultFormat) {
    ValidatedValue field;
    EXPECT_EQ(field.Value(), 0.0f);
    EXPECT_EQ(field.UpdateText(), " 0 ");
}

TEST(ValidatedValue, DisplayDurationShowsMillisecondsAndReadsThemBack) {
    ValidatedValue field = DisplayDuration();
    EXPECT_EQ(field.UpdateText(), " 12 ms");
    EXPECT_EQ(field.ReadText("20"), 0.02f);
    EXPECT_EQ(field.Value(), 0.02f);
    EXPECT_EQ(field.UpdateText(), " 20 ms");
    // The units text is never interpreted.
    EXPECT_EQ(field.ReadText(" 15 s"), 0.015f);
}

TEST(ValidatedValue, TextWithoutANumberKeepsTheValue) {
    for (const char* text : {"", "ms", "Value 7", "1,234.5", "-", "1e5e", "1.2.3"}) {
        ValidatedValue field = DisplayDuration();
        EXPECT_EQ(field.ReadText(text), 0.012f) << '"' << text << '"';
        EXPECT_EQ(field.UpdateText(), " 12 ms") << '"' << text << '"';
    }
}

struct ReadCase {
    const char* text;
    float expected;
};

class ValidatedValueReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ValidatedValueReadTest, ReadsTheFirstNumber) {
    ValidatedValue field = Amplitude();
    EXPECT_EQ(field.ReadText(GetParam().text), GetParam().expected) << GetParam().text;
}

// "Value 7" and "1,234.5" keep the start value 2 although they contain digits, while "abc 7" reads
// 7, an unfinished "1e" reads 1 and a lone "." reads 0.
INSTANTIATE_TEST_SUITE_P(Texts, ValidatedValueReadTest,
                         ::testing::Values(ReadCase{"1,5", 1.5f}, ReadCase{"abc 7", 7.0f},
                                           ReadCase{" -3.5e2 nA", -350.0f},
                                           ReadCase{" 10 - 20 ", 10.0f}, ReadCase{"1e", 1.0f},
                                           ReadCase{".", 0.0f}, ReadCase{"Value 7", 2.0f},
                                           ReadCase{"1,234.5", 2.0f}, ReadCase{"", 2.0f}));

TEST(ValidatedValue, CommaSeparatorReadsAndWritesCommas) {
    ValidatedValue field = Amplitude(',');
    EXPECT_EQ(field.ReadText("2.5"), 2.5f);
    EXPECT_EQ(field.UpdateText(), " 2,5 nA");
    EXPECT_EQ(field.ReadText("0,75 nA"), 0.75f);
    EXPECT_EQ(field.UpdateText(), " 0,75 nA");
}

TEST(ValidatedValue, OnlyAssignedLimitsAreEnforced) {
    ValidatedValue field = Concentration();
    EXPECT_EQ(field.ReadText("5"), 1.0f);
    EXPECT_EQ(field.UpdateText(), " 1 M");
    EXPECT_EQ(field.ReadText("-2"), -2.0f);
    // -1e30 passes unchanged too: a side without an assigned limit has no hidden bound at that
    // size.
    EXPECT_EQ(field.ReadText("-1e30"), -1e30f);

    ValidatedValue low;
    low.SetLoLimit(0);
    EXPECT_EQ(low.ReadText("-5"), 0.0f);
    EXPECT_EQ(low.ReadText("1e30"), 1e30f);
}

TEST(ValidatedValue, ALimitTakesEffectAtTheNextReadOrWrite) {
    ValidatedValue field;
    field.SetUnits("M");
    field.SetValue(5);
    field.SetHiLimit(1);
    EXPECT_EQ(field.Value(), 5.0f);
    EXPECT_EQ(field.UpdateText(), " 5 M");
    EXPECT_EQ(field.ReadText(" 5 M"), 1.0f);
    field.SetValue(3);
    EXPECT_EQ(field.Value(), 1.0f);
}

TEST(ValidatedValue, ConcentrationsUseScientificNotation) {
    ValidatedValue field = Concentration();
    field.SetValue(5e-7f);
    // The exponent is written with three digits, where printf on its own would use two.
    EXPECT_EQ(field.UpdateText(), " 5E-007 M");
    EXPECT_EQ(field.ReadText("2.5E-007"), 2.5e-7f);
    EXPECT_EQ(field.UpdateText(), " 2.5E-007 M");
}

TEST(ValidatedValue, EmptyUnitsLeaveATrailingBlank) {
    ValidatedValue field;
    field.SetValue(5);
    field.SetUnits("");
    EXPECT_EQ(field.UpdateText(), " 5 ");
}

TEST(ValidatedValue, LowLimitIsAppliedFirst) {
    ValidatedValue field;
    field.SetLoLimit(5);
    field.SetHiLimit(1);
    // 0 is raised to 5 and then lowered to 1; with the high limit applied first the result would
    // be 5.
    EXPECT_EQ(field.ClampToLimits(0), 1.0f);
    EXPECT_EQ(field.ClampToLimits(3), 1.0f);
}

TEST(ValidatedValue, NotANumberTakesTheLimitItIsComparedWith) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ValidatedValue both;
    both.SetLoLimit(-2);
    both.SetHiLimit(3);
    EXPECT_EQ(both.ClampToLimits(nan), -2.0f);

    ValidatedValue high;
    high.SetHiLimit(3);
    // With no low limit assigned, NaN falls to the high limit; with neither, it passes through and
    // is shown as NAN.
    EXPECT_EQ(high.ClampToLimits(nan), 3.0f);

    ValidatedValue none;
    EXPECT_TRUE(std::isnan(none.ClampToLimits(nan)));
    none.SetValue(nan);
    EXPECT_EQ(none.UpdateText(), " NAN ");
}

TEST(ValidatedValue, NumbersBeyondTheSingleRangeCountAsNoNumber) {
    ValidatedValue field = Amplitude();
    EXPECT_EQ(field.ReadText("1e39"), 2.0f);
    EXPECT_EQ(field.ReadText("-1e39"), 2.0f);
    EXPECT_EQ(field.ReadText("1e400"), 2.0f);
    EXPECT_EQ(field.ReadText("3.4e38"), 1e29f);  // representable, then clamped
}

TEST(ValidatedValue, AQuotientBeyondTheSingleRangeIsClamped) {
    ValidatedValue field = Amplitude();
    field.SetScale(1e-3f);
    // 1e38 / 1e-3 is 1e41, too large for a single, so the high limit replaces it; the field below
    // has no limits and returns infinity.
    EXPECT_EQ(field.ReadText("1e38"), 1e29f);
    EXPECT_EQ(field.ReadText("-1e38"), -1e29f);

    ValidatedValue unlimited;
    unlimited.SetScale(1e-3f);
    EXPECT_EQ(unlimited.ReadText("1e38"), std::numeric_limits<float>::infinity());
}

TEST(ValidatedValue, AValueWhoseDisplayedFormOverflowsIsKept) {
    ValidatedValue field;
    field.SetScale(1000);
    field.SetValue(1e37f);
    // The shown form, 1e37 times 1000, does not fit a single, so the value could not be recovered
    // from its own text. Without a typed number the stored value itself is kept, and it is still
    // clamped once a limit is assigned.
    EXPECT_EQ(field.ReadText("ms"), 1e37f);
    field.SetHiLimit(1e29f);
    EXPECT_EQ(field.ReadText("ms"), 1e29f);
}

TEST(ValidatedValue, AZeroScaleDoesNotDivide) {
    ValidatedValue field;
    field.SetScale(0);
    EXPECT_EQ(field.ReadText("5"), 5.0f);
    // A zero scale leaves out just the division: writing still multiplies, so the stored 5 is
    // shown as 0.
    EXPECT_EQ(field.UpdateText(), " 0 ");
}

}  // namespace
}  // namespace talvane
