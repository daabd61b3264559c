/*
 * Checks a JSON parser, its value type and its writer against exact texts, values and error
 * messages. ParseJson fills Value on success; on refusal Value is empty and Problem gives line,
 * column and reason. A number keeps its source text and is converted when asked for, giving an
 * empty optional if the requested type does not hold it. The refusal cases compare whole messages,
 * so rewording one in the parser breaks them.
 */
#include "core/datafile/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace talvane {
namespace {

TEST(Json, ReadsEveryKindAndKeepsTheOrderOfMembers) {
    const JsonParseResult parsed = ParseJson(
        " {\"b\": [1, -0.5e3, true, false, null], \"a\": "
        "\"x\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\","
        "\r\n\t\"c\": {}, \"d\": []} ");
    // Ends the test on failure, because the next line dereferences Value. The references below
    // point into parsed, which has to outlive them.
    ASSERT_TRUE(parsed.Value) << parsed.Problem;
    const JsonValue& v = *parsed.Value;
    // The members come in the order of the text, not sorted by name.
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"b", "a", "c", "d"}));
    const JsonValue& list = *v.find("b");
    ASSERT_EQ(list.items().size(), 5u);
    EXPECT_EQ(list.items()[0].asInteger(), 1);
    // The spelling survives parsing. The value is -500, yet asInteger refuses it because it is
    // written with a fraction and an exponent.
    EXPECT_EQ(list.items()[1].numberText(), "-0.5e3");
    EXPECT_EQ(list.items()[1].asFloat(), -500.0f);
    EXPECT_EQ(list.items()[1].asInteger(), std::nullopt);
    EXPECT_EQ(list.items()[2].asBool(), true);
    EXPECT_EQ(list.items()[3].asBool(), false);
    EXPECT_TRUE(list.items()[4].isNull());
    EXPECT_EQ(*v.find("a")->asString(), "x\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(v.find("c")->kind(), JsonValue::Kind::Object);
    EXPECT_EQ(v.find("d")->kind(), JsonValue::Kind::Array);
    // An absent member gives a null pointer, so a caller that is unsure of a name has to check
    // before dereferencing.
    EXPECT_EQ(v.find("e"), nullptr);

    // Written and read again, the value is the same.
    const JsonParseResult again = ParseJson(WriteJson(v));
    ASSERT_TRUE(again.Value) << again.Problem;
    EXPECT_EQ(*again.Value, v);
}

// A container goes on one line if it holds no other container, as row does. The outer object and
// list hold containers, so each of their entries gets its own line, two spaces deeper per level.
TEST(Json, WritesFlatContainersOnOneLineAndNestedOnesIndented) {
    JsonValue file = JsonValue::Object();
    file.set("name", JsonValue::String("a \"b\"\n\x01"));
    file.set("n", JsonValue::Integer(-3));
    // set and push return a reference to the stored value, so nested values are filled in place.
    // Row is finished before the next push to list.
    JsonValue& list = file.set("list", JsonValue::Array());
    JsonValue& row = list.push(JsonValue::Object());
    row.set("x", JsonValue::Float(0.13f));
    row.set("y", JsonValue::Float(5e-7f));
    // JSON has no infinity, so it is written as null and would not read back as a number.
    row.set("z", JsonValue::Float(std::numeric_limits<float>::infinity()));
    list.push(JsonValue());
    file.set("empty", JsonValue::Array());
    EXPECT_EQ(WriteJson(file),
              "{\n"
              "  \"name\": \"a \\\"b\\\"\\n\\u0001\",\n"
              "  \"n\": -3,\n"
              "  \"list\": [\n"
              "    {\"x\": 0.13, \"y\": 5e-07, \"z\": null},\n"
              "    null\n"
              "  ],\n"
              "  \"empty\": []\n"
              "}\n");
}

// A conversion yields nothing instead of rounding to a limit: 9223372036854775807 is the largest
// signed 64-bit integer, and one more gives nullopt. 2.0 is whole but not in integer form, and "2"
// is a string. Number applies the JSON grammar to its text, so the leading plus in "+1" gives
// null.
TEST(Json, NumbersReadBackOnlyInTheTypeThatHoldsThem) {
    EXPECT_EQ(ParseJson("0.13").Value->asFloat(), 0.13f);
    EXPECT_EQ(ParseJson("1e39").Value->asFloat(), std::nullopt);  // beyond the float range
    EXPECT_EQ(ParseJson("9223372036854775807").Value->asInteger(), 9223372036854775807LL);
    EXPECT_EQ(ParseJson("9223372036854775808").Value->asInteger(), std::nullopt);
    EXPECT_EQ(ParseJson("2.0").Value->asInteger(), std::nullopt);
    EXPECT_EQ(ParseJson("\"2\"").Value->asInteger(), std::nullopt);
    EXPECT_TRUE(JsonValue::Number("+1").isNull());
    EXPECT_EQ(JsonValue::Number("-0.5E+3").asFloat(), -500.0f);
}

struct Refused {
    const char* Text;
    const char* Problem;
};

class JsonRefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(JsonRefusalTest, SaysWhereAndWhy) {
    const JsonParseResult parsed = ParseJson(GetParam().Text);
    EXPECT_FALSE(parsed.Value);
    EXPECT_EQ(parsed.Problem, GetParam().Problem);
}

// Lines and columns count from 1, and a line feed starts a new line. A malformed number is
// reported at its first character, so "[1.]" gives column 2, and a text that stops early at the
// column after its last character, so the six characters of {"a":1 give column 7. The cases have
// no name generator, so GoogleTest numbers them by position and inserting one renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRefusalTest,
    ::testing::Values(
        Refused{"", "line 1, column 1: the text ends where a value was expected"},
        Refused{"\xEF\xBB\xBF{}", "line 1, column 1: the text begins with a byte-order mark"},
        Refused{"{} x", "line 1, column 4: text follows the value"},
        Refused{"[1,]", "line 1, column 4: a value was expected"},
        Refused{"{\"a\":1,}", "line 1, column 8: a member name in quotes was expected"},
        Refused{"{\"a\":1\n,\"a\":2}", "line 2, column 2: the member name \"a\" appears twice"},
        Refused{"{'a':1}", "line 1, column 2: a member name in quotes was expected"},
        Refused{"[01]", "line 1, column 2: a number has a leading zero"},
        Refused{"[1.]", "line 1, column 2: a number has no digits after its decimal point"},
        Refused{"[1e]", "line 1, column 2: a number has no digits in its exponent"},
        Refused{"[-]", "line 1, column 2: a number has no digits"},
        Refused{"[+1]", "line 1, column 2: a value was expected"},
        Refused{"[NaN]", "line 1, column 2: a value was expected"},
        Refused{"[tru]", "line 1, column 2: a value was expected"},
        Refused{"\"a\tb\"", "line 1, column 3: a string holds a control character"},
        Refused{"\"\\x\"", "line 1, column 3: an unknown escape"},
        Refused{"\"\\u12\"", "line 1, column 6: \\u is not followed by four hexadecimal digits"},
        Refused{"\"\\ud800\"",
                "line 1, column 8: a high surrogate escape without a low one after it"},
        Refused{"\"\\udc00\"",
                "line 1, column 8: a low surrogate escape without a high one before it"},
        Refused{"\"\xC3\"", "line 1, column 2: a string holds a byte that is not UTF-8"},
        Refused{"\"\xC0\xAF\"", "line 1, column 2: a string holds a byte that is not UTF-8"},
        Refused{"\"\xED\xA0\x80\"", "line 1, column 2: a string holds a byte that is not UTF-8"},
        Refused{"\"abc", "line 1, column 5: the text ends inside a string"},
        Refused{"[1 2]", "line 1, column 4: \",\" or \"]\" was expected"},
        Refused{"{\"a\" 1}", "line 1, column 6: \":\" was expected"},
        Refused{"{\"a\":1", "line 1, column 7: the text ends where \",\" or \"}\" was expected"}));

// Exactly kMaxJsonDepth levels are accepted. The message is matched with a literal 64, so changing
// the limit means changing this text too.
TEST(Json, RefusesNestingBeyondTheLimitWithoutExhaustingTheStack) {
    const std::string deepest(kMaxJsonDepth, '[');
    EXPECT_TRUE(ParseJson(deepest + std::string(kMaxJsonDepth, ']')).Value);
    // Deep enough that a parser recursing once per bracket without a limit could overflow the
    // stack.
    const JsonParseResult tooDeep = ParseJson(std::string(100000, '['));
    EXPECT_FALSE(tooDeep.Value);
    EXPECT_NE(tooDeep.Problem.find("nest deeper than 64 levels"), std::string::npos);
}

// A reader that knows how much it expects stops where the count passes its limit: every value
// counts, the outermost one, each element and each member's value.
TEST(Json, StopsWhereTheValuesPassTheLimit) {
    // The outer array, its three objects and the 1 make five values, which just meets the limit.
    // With a limit of 4, the 1 at column 13 is the value too many.
    EXPECT_TRUE(ParseJson("[{},{},{\"a\":1}]", 5).Value);
    const JsonParseResult tooMany = ParseJson("[{},{},{\"a\":1}]", 4);
    EXPECT_FALSE(tooMany.Value);
    EXPECT_TRUE(tooMany.TooManyValues);
    EXPECT_EQ(tooMany.Problem, "line 1, column 13: the text holds more than 4 values");
    // Many small values: refused at the limit, near the start of the text.
    std::string many = "[";
    // The outer array counts as one, so the 1000th element is value 1001. Element k starts at
    // column 3k - 1, which gives 2999.
    for (int i = 0; i < 100000; ++i)
        many += "{},";
    many += "{}]";
    const JsonParseResult stopped = ParseJson(many, 1000);
    EXPECT_TRUE(stopped.TooManyValues);
    EXPECT_EQ(stopped.Problem, "line 1, column 2999: the text holds more than 1000 values");
    // An ordinary syntax error leaves the flag unset, so a caller can tell malformed text from
    // text that is too large.
    EXPECT_FALSE(ParseJson("[1,]", 1000).TooManyValues);
}

}  // namespace
}  // namespace talvane
