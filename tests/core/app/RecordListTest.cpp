/*
 * Checks the parsing of record lists such as "1-5,8" against a highest record number, and their
 * expansion into single records. Parsing yields inclusive ranges or a problem text, and expansion
 * turns ranges into the sequence of records to visit. The tables pair each input with its exact
 * result, so the wording of the messages is checked too.
 */
#include "core/app/RecordList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvane {
namespace {

using Ranges = std::vector<std::pair<int, int>>;

// Ranges are neither sorted nor merged: "8,3" stays 8 then 3, and a single number becomes a range
// with equal ends.
TEST(RecordListTest, ListsAndRangesInTheOrderGiven) {
    const struct {
        const char* Text;
        Ranges Expected;
    } cases[] = {
        {"1-5,8", {{1, 5}, {8, 8}}},
        {"8,3", {{8, 8}, {3, 3}}},
        {"4-4", {{4, 4}}},
        {"10", {{10, 10}}},
    };
    for (const auto& c : cases) {
        const RecordListResult result = ParseRecordRanges(c.Text, 10);
        EXPECT_TRUE(result.ok()) << c.Text << ": " << result.Problem;
        EXPECT_EQ(result.Ranges, c.Expected) << c.Text;
    }
}

// A failed parse leaves no ranges behind, even when earlier items were good, as in "1,". A dash
// always splits an item, so "-1" is reported as an empty first number, not as a negative one.
TEST(RecordListTest, BadListsSayWhatIsWrong) {
    const struct {
        const char* Text;
        const char* Problem;
    } cases[] = {
        {"", "no record given"},
        {"0", "record 0 is not in 1..10"},
        {"11", "record 11 is not in 1..10"},
        {"3-12", "record 12 is not in 1..10"},
        {"5-2", "range 5-2 runs backwards"},
        {"1,", "a record number is missing after \",\""},
        {"1,,2", "\"\" is not a whole number"},
        {"a-3", "\"a\" is not a whole number"},
        {"1-", "\"\" is not a whole number"},
        {"-1", "\"\" is not a whole number"},
        {"2.5", "\"2.5\" is not a whole number"},
        {"99999999999999999999", "\"99999999999999999999\" is not a whole number"},
    };
    for (const auto& c : cases) {
        const RecordListResult result = ParseRecordRanges(c.Text, 10);
        EXPECT_FALSE(result.ok()) << c.Text;
        EXPECT_TRUE(result.Ranges.empty()) << c.Text;
        EXPECT_EQ(result.Problem, c.Problem) << c.Text;
    }
    // With no records at all, even 1 is out of range.
    EXPECT_EQ(ParseRecordRanges("1", 0).Problem, "record 1 is not in 1..0");
}

// As typed into a dialog: blanks after commas or around a dash are ignored, and a list of
// blanks alone is as empty as no list.
TEST(RecordListTest, TypedListsIgnoreBlanks) {
    const RecordListResult typed = ParseTypedRecordRanges(" 1 - 5, 8 ", 10);
    EXPECT_TRUE(typed.ok()) << typed.Problem;
    EXPECT_EQ(typed.Ranges, (Ranges{{1, 5}, {8, 8}}));
    EXPECT_EQ(ParseTypedRecordRanges("   ", 10).Problem, "no record given");
    EXPECT_EQ(ParseTypedRecordRanges("1, 12", 10).Problem, "record 12 is not in 1..10");
}

// Ranges may overlap: 4-6 comes after 3-5, so 4 and 5 are dropped as already listed and only 6 is
// added.
TEST(RecordListTest, ExpandingKeepsEachRecordOnceWhereFirstListed) {
    EXPECT_EQ(ExpandRecordRanges({{3, 5}, {1, 1}, {4, 6}}), (std::vector<int>{3, 4, 5, 1, 6}));
    EXPECT_TRUE(ExpandRecordRanges({}).empty());
}

}  // namespace
}  // namespace talvane
