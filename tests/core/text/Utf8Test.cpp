/*
 * Checks the decoding of UTF-8 text and the length a reader sees, as opposed to the number of
 * bytes. One table runs good and broken texts through decoding, counting and encoding back; the
 * other tests cover cutting a text and recognising characters that do not show.
 */
#include "core/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace talvane {
namespace {

struct Utf8Case {
    std::string Text;
    bool WellFormed;
    size_t Visible;  // VisibleLength
};

TEST(Utf8, DecodesWellFormedTextOnlyAndCountsWhatShows) {
    const Utf8Case cases[] = {
        {"", true, 0},
        {"Drug X", true, 6},
        {"L\u00F6sung B", true, 8},
        {"Lo\u0308sung B", true, 8},     // o and a combining diaeresis: one character shown
        {"\u85AC\U0001F9EA", true, 2},   // three and four bytes
        {"L\xF6sung", false, 6},         // Latin-1, not UTF-8: its bytes are counted
        {"\xC3", false, 1},              // cut short
        {"\xC0\xAF", false, 2},          // overlong "/"
        {"\xED\xA0\x80", false, 3},      // a surrogate
        {"\xF4\x90\x80\x80", false, 4},  // beyond U+10FFFF
        {"\x80", false, 1},              // a continuation byte alone
    };
    for (const Utf8Case& c : cases) {
        const auto points = DecodeUtf8(c.Text);
        EXPECT_EQ(points.has_value(), c.WellFormed) << c.Text;
        EXPECT_EQ(VisibleLength(c.Text), c.Visible) << c.Text;
        // Encoding the decoded points again must give the same bytes, so nothing was lost or
        // changed on the way.
        if (points) {
            std::string again;
            for (char32_t p : *points)
                again += EncodeUtf8(p);
            EXPECT_EQ(again, c.Text);
        }
    }
}

TEST(Utf8, APrefixNeverCutsACharacterOrItsMarks) {
    // The limit counts characters shown, not bytes: "Lö" is two characters but three bytes, and
    // with a separate combining mark four.
    EXPECT_EQ(VisiblePrefix("L\u00F6sung", 2), "L\u00F6");
    EXPECT_EQ(VisiblePrefix("Lo\u0308sung", 2), "Lo\u0308");
    EXPECT_EQ(VisiblePrefix("\U0001F9EA\U0001F9EA", 1), "\U0001F9EA");
    EXPECT_EQ(VisiblePrefix("ab", 5), "ab");
}

TEST(Utf8, ControlsAndInvisibleFormatCharactersAreNamed) {
    // Tab is in this list too, so code that accepts tabs has to allow them before asking.
    for (char32_t c : {U'\t', U'\x1B', U'\x7F', U'\x85', U'\u00AD', U'\u200B', U'\u202E', U'\u2066',
                       U'\uFEFF', U'\u2028'}) {
        EXPECT_TRUE(IsControlOrFormat(c)) << static_cast<unsigned>(c);
    }
    for (char32_t c : {U' ', U'A', U'\u00F6', U'\u0308', U'\u85AC', U'\U0001F9EA'})
        EXPECT_FALSE(IsControlOrFormat(c)) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace talvane
