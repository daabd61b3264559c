#include "core/controls/EntryFields.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace talvane {
namespace {

struct CountCase {
    const char* typed;
    int count;         // sweeps run
    const char* text;  // the field's text after Enter
};

// Typed texts against the count a teacher would expect from the entry-field rules: the first
// number is picked out of the text, whole numbers shown, the range 1 to 1000 enforced.
TEST(SweepCount, ReadsTheFirstNumberAndKeepsItWithinOneToAThousand) {
    const CountCase cases[] = {
        {"3", 3, " 3 "},
        {"2.5", 2, " 2 "},  // not 25: nothing typed is dropped; ties go to the even count
        {"3.5", 4, " 4 "},
        {"2,5", 2, " 2 "},
        {"5000", 1000, " 1000 "},  // not 500
        {"1e3", 1000, " 1000 "},
        {"0", 1, " 1 "},
        {"-3", 1, " 1 "},
        {"12 sweeps", 12, " 12 "},
        {"about 7", 7, " 7 "},
        {"", 1, " 1 "},  // no number: the count stays as it was
        {"many", 1, " 1 "},
    };
    for (const CountCase& c : cases) {
        ValidatedValue field;
        SetUpSweepCount(field);
        EXPECT_EQ(field.UpdateText(), " 1 ");
        EXPECT_EQ(SweepCountOf(field.ReadText(c.typed)), c.count) << '"' << c.typed << '"';
        const std::string shown = field.ApplyText(c.typed);
        EXPECT_EQ(shown, c.text) << '"' << c.typed << '"';
        // What is shown is what runs.
        EXPECT_EQ(SweepCountOf(field.ReadText(shown)), c.count) << '"' << c.typed << '"';
    }
}

TEST(SweepCount, TextWithoutANumberKeepsThePreviousCount) {
    ValidatedValue field(',');
    SetUpSweepCount(field);
    EXPECT_EQ(field.ApplyText("20"), " 20 ");
    EXPECT_EQ(field.ApplyText("lots"), " 20 ");
    EXPECT_EQ(SweepCountOf(field.Value()), 20);
    EXPECT_EQ(field.ApplyText("7,5"), " 8 ");
}

TEST(SweepCount, ValuesOutsideTheFieldsRangeStillGiveACount) {
    EXPECT_EQ(SweepCountOf(0.4f), 1);
    EXPECT_EQ(SweepCountOf(1e30f), 1000);
    EXPECT_EQ(SweepCountOf(std::numeric_limits<float>::infinity()), 1000);
    EXPECT_EQ(SweepCountOf(std::numeric_limits<float>::quiet_NaN()), 1);
}

TEST(SweepCount, TheTooltipStatesTheRange) {
    EXPECT_EQ(SweepCountHint(), "Sweeps run by one click of \"Do Sweep\" (1 to 1000)");
}

}  // namespace
}  // namespace talvane
