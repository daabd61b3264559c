/*
 * Pins down how lines of key, value and CR LF are appended to a fixed-size header block and read
 * back out of it. The first zero byte marks where the next append starts, so a block is zeroed
 * before its first line is written. Lookups scan the bytes for a key and return what follows it up
 * to a CR, and the ReadKey functions convert that into a field the caller has already given a
 * default. Both directions take kHeaderTextSize as their bound, and BlockOf and TextOf turn
 * strings into blocks and back for the comparisons.
 */
#include "core/datafile/HeaderCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace talvane {
namespace {

// A block holding `bytes` from byte 0 (zero bytes included), zero after them.
HeaderBlock BlockOf(std::string_view bytes) {
    // Zeroing first is what ends the text after a short copy; input longer than the block is cut
    // at its size.
    HeaderBlock block{};
    std::memcpy(block.data(), bytes.data(), std::min(bytes.size(), block.size()));
    return block;
}

// The block's text: its bytes up to the first zero byte.
std::string TextOf(const HeaderBlock& block) {
    // strnlen stops at the block's size, so a block without a zero byte is not read past its end.
    return std::string(block.data(), strnlen(block.data(), block.size()));
}

// The usable size is 511, and text has to end below it so that a zero byte still follows. From 508
// bytes, "ABC" would end at 511 and is refused, while "AB" ends at 510 and is taken.
TEST(HeaderCodecAppendTest, TextMustEndBelowTheLastUsableByte) {
    const HeaderBlock start = BlockOf(std::string(508, 'x'));

    HeaderBlock block = start;
    EXPECT_FALSE(AppendHeaderText(block, kHeaderTextSize, "ABC"));
    EXPECT_EQ(block, start);

    EXPECT_TRUE(AppendHeaderText(block, kHeaderTextSize, "AB"));
    EXPECT_EQ(TextOf(block), std::string(508, 'x') + "AB");
    EXPECT_EQ(block[510], 0);
    EXPECT_EQ(block[511], 0);

    // One more byte would end at 511. Empty text does not move the end, so it succeeds even when
    // the block is full.
    EXPECT_FALSE(AppendHeaderText(block, kHeaderTextSize, "C"));
    EXPECT_TRUE(AppendHeaderText(block, kHeaderTextSize, ""));
}

// With no zero byte there is no end of text to append at, so the call fails and changes nothing.
TEST(HeaderCodecAppendTest, BlockWithoutZeroByteTakesNothing) {
    HeaderBlock block{};
    block.fill('x');
    const HeaderBlock start = block;
    EXPECT_FALSE(AppendHeaderText(block, kHeaderTextSize, "A"));
    EXPECT_EQ(block, start);
}

// An empty value still gets its line. 0.15f widened to double shows its float error at 15
// significant digits, while the double 0.01 stays short. The last argument is the decimal
// separator to write.
TEST(HeaderCodecAppendTest, KeyLinesAreKeyValueCrLf) {
    HeaderBlock block{};
    EXPECT_TRUE(AppendKeyInt(block, kHeaderTextSize, "NR=", -12));
    EXPECT_TRUE(AppendKeyText(block, kHeaderTextSize, "YU0=", "mV"));
    EXPECT_TRUE(AppendKeyText(block, kHeaderTextSize, "ID=", ""));
    EXPECT_TRUE(AppendKeyFloat(block, kHeaderTextSize, "AD=", double{0.15f}, '.'));
    EXPECT_TRUE(AppendKeyFloat(block, kHeaderTextSize, "DT=", 0.01, ','));
    EXPECT_EQ(TextOf(block), "NR=-12\r\nYU0=mV\r\nID=\r\nAD=0.150000005960464\r\nDT=0,01\r\n");
}

// Key, value and CR LF are separate appends, and a piece that does not fit is skipped without
// stopping the later ones. False therefore does not mean that the block is unchanged.
TEST(HeaderCodecAppendTest, LineThatDoesNotFitKeepsThePiecesThatDo) {
    // 505 bytes of text: the key ends at 508, the value would end at 513, CR LF ends at 510.
    HeaderBlock block = BlockOf(std::string(505, 'x'));
    EXPECT_FALSE(AppendKeyInt(block, kHeaderTextSize, "NR=", 12345));
    EXPECT_EQ(TextOf(block), std::string(505, 'x') + "NR=\r\n");

    // From 509, the key and the CR LF would each end past the limit and are dropped; only the
    // one-byte value fits, ending at 510.
    block = BlockOf(std::string(509, 'x'));
    EXPECT_FALSE(AppendKeyText(block, kHeaderTextSize, "ID=", "a"));
    EXPECT_EQ(TextOf(block), std::string(509, 'x') + "a");
}

struct FindCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of characters
    // GoogleTest accepts there.
    const char* name;
    std::string_view bytes;
    std::string_view key;
    std::string_view value;
};

class HeaderCodecFindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(HeaderCodecFindTest, FindsTheEarliestByteMatch) {
    const FindCase& c = GetParam();
    EXPECT_EQ(FindKeyValue(BlockOf(c.bytes), kHeaderTextSize, c.key), c.value);
}

using namespace std::string_view_literals;

// The search knows nothing of line starts, so "NR=" inside the ID line wins over the line that
// begins with it later. The "=" at the end of a key keeps "YO1=" from matching "YO10=". An absent
// key, an empty value and an empty key all give empty text, so the result alone cannot tell them
// apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderCodecFindTest,
    ::testing::Values(FindCase{"EarlierLineWins", "NR=12\r\nID=x NR=99\r\n", "NR=", "12"},
                      FindCase{"MatchInsideALine", "ID=x NR=99\r\nNR=12\r\n", "NR=", "99"},
                      FindCase{"GainKeyIsNotAVoltsKey", "YAG0=1\r\n", "YG0=", ""},
                      FindCase{"TwoDigitChannelIsNotOneDigit", "YO10=5\r\n", "YO1=", ""},
                      FindCase{"OneDigitChannelAfterTwoDigits", "YO10=5\r\nYO1=3\r\n", "YO1=", "3"},
                      FindCase{"EmptyValue", "NR=\r\nNC=1\r\n", "NR=", ""},
                      FindCase{"CaseSensitive", "nr=5\r\n", "NR=", ""},
                      FindCase{"ValueUpToCrOnly", "ID=a\nb\r\n", "ID=", "a\nb"},
                      FindCase{"EmptyKey", "NR=1\r\n", "", ""}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(HeaderCodecFindValueTest, ValueWithoutCrRunsToTheLastUsableByte) {
    const HeaderBlock block = BlockOf("NC=1\r\nID=");
    // The key ends at byte 9 and no CR follows, so the value is the remaining 502 usable bytes,
    // all zero, rather than empty text.
    const std::string value = FindKeyValue(block, kHeaderTextSize, "ID=");
    EXPECT_EQ(value, std::string(kHeaderTextSize - 9, '\0'));

    // Zero bytes count as a value, so the default is overwritten here.
    std::string field = "old";
    ReadKeyText(block, kHeaderTextSize, "ID=", field);
    EXPECT_EQ(field, value);
}

TEST(HeaderCodecFindValueTest, KeyReachingPastTheUsableSizeIsNotFound) {
    HeaderBlock block{};
    // The key covers bytes 509 to 511, and its last byte lies outside the usable 511.
    std::memcpy(block.data() + 509, "NR=", 3);
    EXPECT_EQ(FindKeyValue(block, kHeaderTextSize, "NR="), "");

    block = HeaderBlock{};
    // The key covers bytes 507 to 509, leaving byte 510, the last usable one, for the value.
    std::memcpy(block.data() + 507, "NR=7", 4);
    EXPECT_EQ(FindKeyValue(block, kHeaderTextSize, "NR="), "7");
}

TEST(HeaderCodecReadTest, AbsentOrEmptyValueLeavesTheField) {
    const HeaderBlock block = BlockOf("NR=\r\nAD=\r\nID=\r\n");
    int32_t number = 42;
    float real = 2.5f;
    std::string text = "kept";
    ReadKeyInt(block, kHeaderTextSize, "NR=", number, '.');
    ReadKeyInt(block, kHeaderTextSize, "NZ=", number, '.');
    ReadKeyFloat(block, kHeaderTextSize, "AD=", real, '.');
    ReadKeyFloat(block, kHeaderTextSize, "DT=", real, '.');
    ReadKeyText(block, kHeaderTextSize, "ID=", text);
    ReadKeyText(block, kHeaderTextSize, "YU0=", text);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(real, 2.5f);
    EXPECT_EQ(text, "kept");
}

// Unlike a missing value, one that does not parse overwrites the default, with 1. As an integer,
// 2.5 is not cut to 2 but also reads as 1.
TEST(HeaderCodecReadTest, ValuesThatDoNotParseReadAsOne) {
    const HeaderBlock block = BlockOf("NR=many\r\nNZ=2.5\r\nAD=wide\r\n");
    int32_t records = 42;
    int32_t nz = 42;
    float range = 2.5f;
    ReadKeyInt(block, kHeaderTextSize, "NR=", records, '.');
    ReadKeyInt(block, kHeaderTextSize, "NZ=", nz, '.');
    ReadKeyFloat(block, kHeaderTextSize, "AD=", range, '.');
    EXPECT_EQ(records, 1);
    EXPECT_EQ(nz, 1);
    EXPECT_EQ(range, 1.0f);
}

// Each text is read under both separators, so a file written with a comma reads the same where a
// point is expected, and the reverse. The 15 digits lead back to the exact float.
TEST(HeaderCodecReadTest, RealsReadWithEitherSeparator) {
    const HeaderBlock block = BlockOf("AD=0,150000005960464\r\nDT=0.00999999974737875\r\n");
    for (char separator : {'.', ','}) {
        float range = 0;
        float interval = 0;
        ReadKeyFloat(block, kHeaderTextSize, "AD=", range, separator);
        ReadKeyFloat(block, kHeaderTextSize, "DT=", interval, separator);
        EXPECT_EQ(range, 0.15f) << separator;
        EXPECT_EQ(interval, 0.01f) << separator;
    }
}

// Spaces around an integer are ignored, but a text keeps its trailing space.
TEST(HeaderCodecReadTest, IntegersAndTextsAsWritten) {
    const HeaderBlock block = BlockOf("NR=-7\r\nYZ0= 12 \r\nYU0=mV \r\n");
    int32_t records = 0;
    int32_t zero = 0;
    std::string units;
    ReadKeyInt(block, kHeaderTextSize, "NR=", records, '.');
    ReadKeyInt(block, kHeaderTextSize, "YZ0=", zero, '.');
    ReadKeyText(block, kHeaderTextSize, "YU0=", units);
    EXPECT_EQ(records, -7);
    EXPECT_EQ(zero, 12);
    EXPECT_EQ(units, "mV ");
}

TEST(HeaderCodecReadTest, RealsBeyondTheFloatRangeRoundLikeFloats) {
    const HeaderBlock block =
        BlockOf("AD=1e300\r\nDT=-1e300\r\nYG0=1e-300\r\nYAG0=3.4028235e38\r\n");
    float range = 0;
    float interval = 0;
    // Starts away from zero so that the underflow to 0 is seen to be written.
    float tiny = 1;
    float largest = 0;
    ReadKeyFloat(block, kHeaderTextSize, "AD=", range, '.');
    ReadKeyFloat(block, kHeaderTextSize, "DT=", interval, '.');
    ReadKeyFloat(block, kHeaderTextSize, "YG0=", tiny, '.');
    ReadKeyFloat(block, kHeaderTextSize, "YAG0=", largest, '.');
    EXPECT_EQ(range, INFINITY);
    EXPECT_EQ(interval, -INFINITY);
    EXPECT_EQ(tiny, 0.0f);
    // Above the largest float but nearer to it than to the next power of two.
    EXPECT_EQ(largest, std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace talvane
