/*
 * Checks a field that holds a low and a high number: text is parsed into the two ends, and the
 * ends are formatted back into text. RecordNumber supplies a field with limits set and both ends
 * still at zero; a test then calls ReadText or the setters and compares the ends or UpdateText.
 * Limits and scale take effect when text is read or a value is set, so they must be in place
 * before that call.
 */
#include "core/controls/RangeValue.h"

#include <gtest/gtest.h>

#include <limits>

namespace talvane {
namespace {

// The record-number field of the main window once records exist.
RangeValue RecordNumber(float loLimit = 1, float hiLimit = 7) {
    RangeValue field;
    field.SetNumberFormat("%.0f /%.0f");
    field.SetLoLimit(loLimit);
    field.SetHiLimit(hiLimit);
    return field;
}

TEST(RangeValue, StartsWithTheDefaultFormatAndLimits) {
    RangeValue field;
    EXPECT_EQ(field.LoValue(), 0.0f);
    EXPECT_EQ(field.HiValue(), 0.0f);
    EXPECT_EQ(field.LoLimit(), 0.0f);
    EXPECT_EQ(field.HiLimit(), 1e30f);
    EXPECT_EQ(field.UpdateText(), " 0 - 0 ");
}

TEST(RangeValue, BeforeTheFirstRecordTheUpperEndIsScientific) {
    RangeValue field = RecordNumber(0, 1e30f);
    // The single nearest 1e30 is 1000000015047466219876688855040. Despite the %.0f format it is
    // written with 18 significant digits and a three-digit exponent.
    field.SetHiValue(1e30f);
    EXPECT_EQ(field.UpdateText(), " 0 /1.00000001504746622E030 ");
}

struct RangeCase {
    const char* text;
    float lo;
    float hi;
};

// Lets the test framework name a failing case by its text; without it the struct would be printed
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const RangeCase& c) {
    return os << '"' << c.text << '"';
}

class RangeValueReadTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeValueReadTest, ReadsBothEnds) {
    RangeValue field = RecordNumber(0, 100);
    field.ReadText(GetParam().text);
    EXPECT_EQ(field.LoValue(), GetParam().lo);
    EXPECT_EQ(field.HiValue(), GetParam().hi);
}

// A minus sign separates the ends and does not negate: "-5" gives 5 twice, and "1e-3" gives 1 and
// 3. Ends typed in falling order are swapped, a lone number fills both ends and a third number is
// ignored.
INSTANTIATE_TEST_SUITE_P(Texts, RangeValueReadTest,
                         ::testing::Values(RangeCase{" 3 /7 ", 3, 7}, RangeCase{"5", 5, 5},
                                           RangeCase{"7-3", 3, 7}, RangeCase{"2 3 4", 2, 3},
                                           RangeCase{"-5", 5, 5}, RangeCase{"1e-3", 1, 3},
                                           RangeCase{"1,5 - 2,5", 1.5f, 2.5f},
                                           RangeCase{"1.2.3 4", 4, 4},
                                           RangeCase{"3 5 1 1 1 1 1 1 1 1 1 1 1 1 1", 3, 5},
                                           RangeCase{"9 8 7 6 5 4 3 2 1 0 1 2 3 4 5", 8, 9},
                                           // A number beyond the single range counts as no number.
                                           RangeCase{"1e39 4", 4, 4}, RangeCase{"abc", 0, 100}));

TEST(RangeValue, CommaSeparatorReadsAndWritesCommas) {
    RangeValue field(',');
    field.SetNumberFormat("%.1f - %.1f");
    field.ReadText("1.5 - 2,5");
    EXPECT_EQ(field.LoValue(), 1.5f);
    EXPECT_EQ(field.HiValue(), 2.5f);
    EXPECT_EQ(field.UpdateText(), " 1,5 - 2,5 ");
}

TEST(RangeValue, NoNumberGivesTheWholePermittedRange) {
    RangeValue field = RecordNumber();
    field.ReadText("abc");
    EXPECT_EQ(field.LoValue(), 1.0f);
    EXPECT_EQ(field.HiValue(), 7.0f);
    EXPECT_EQ(field.UpdateText(), " 1 /7 ");
}

TEST(RangeValue, ValuesBeyondTheLimitsAreSetToTheLimits) {
    RangeValue field = RecordNumber();
    field.ReadText("0 / 99");
    EXPECT_EQ(field.UpdateText(), " 1 /7 ");
    field.ReadText("9");
    EXPECT_EQ(field.LoValue(), 7.0f);
    EXPECT_EQ(field.HiValue(), 7.0f);
}

TEST(RangeValue, LimitsChangeNothingUntilTheNextReadOrWrite) {
    RangeValue field = RecordNumber();
    field.SetLoValue(3);
    field.SetHiValue(7);
    // The stored 7 outlives the new limit of 5 and is still shown; reading the same text back
    // clamps it to 5.
    field.SetHiLimit(5);
    EXPECT_EQ(field.HiValue(), 7.0f);
    EXPECT_EQ(field.UpdateText(), " 3 /7 ");
    field.ReadText(" 3 /7 ");
    EXPECT_EQ(field.LoValue(), 3.0f);
    EXPECT_EQ(field.HiValue(), 5.0f);
    field.SetLoValue(6);
    EXPECT_EQ(field.LoValue(), 5.0f);
}

TEST(RangeValue, WritingOneEndDoesNotOrderTheEnds) {
    RangeValue field = RecordNumber();
    field.SetHiValue(2);
    field.SetLoValue(6);
    EXPECT_EQ(field.UpdateText(), " 6 /2 ");
    // Reading puts in order what the setters left crossed: 6 and 2 come back as 2 and 6.
    field.ReadText(field.UpdateText());
    EXPECT_EQ(field.LoValue(), 2.0f);
    EXPECT_EQ(field.HiValue(), 6.0f);
}

TEST(RangeValue, ScaleDividesTheTypedNumbersAndTheLimits) {
    RangeValue field = RecordNumber(1, 7);
    field.SetNumberFormat("%.f - %.f");
    field.SetScale(2);
    field.ReadText("4 - 10");
    EXPECT_EQ(field.LoValue(), 2.0f);
    EXPECT_EQ(field.HiValue(), 5.0f);
    EXPECT_EQ(field.UpdateText(), " 4 - 10 ");
    // Without a number the limits are divided by the scale, then clamped.
    field.ReadText("");
    // 1 / 2 = 0.5 is raised to the low limit 1; 7 / 2 = 3.5 lies inside the limits and stays.
    EXPECT_EQ(field.LoValue(), 1.0f);
    EXPECT_EQ(field.HiValue(), 3.5f);
}

TEST(RangeValue, AZeroScaleDoesNotDivide) {
    RangeValue field = RecordNumber(0, 100);
    field.SetScale(0);
    field.ReadText("5 - 6");
    EXPECT_EQ(field.LoValue(), 5.0f);
    EXPECT_EQ(field.HiValue(), 6.0f);
}

TEST(RangeValue, AQuotientBeyondTheSingleRangeIsClamped) {
    RangeValue field = RecordNumber(0, 1e30f);
    field.SetScale(1e-10f);
    // 1e30 / 1e-10 is 1e40, beyond the largest single of about 3.4e38, and ends at the high limit.
    field.ReadText("1e30");
    EXPECT_EQ(field.LoValue(), 1e30f);
    EXPECT_EQ(field.HiValue(), 1e30f);
}

TEST(RangeValue, NotANumberTakesTheLowLimit) {
    RangeValue field = RecordNumber();
    EXPECT_EQ(field.ClampToLimits(std::numeric_limits<float>::quiet_NaN()), 1.0f);
    // The low limit 8 lifts 3 to 8, then the high limit 7, applied second, brings it down to 7.
    field.SetLoLimit(8);
    EXPECT_EQ(field.ClampToLimits(3), 7.0f);  // the high limit wins when they cross
}

}  // namespace
}  // namespace talvane
