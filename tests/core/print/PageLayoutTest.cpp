#include "core/print/PageLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace talvane {
namespace {

// 8.5 x 11 inches at 600 dpi with the printable area of the worked example: 4800 units and
// 203 mm across.
const PageGeometry kLetter600{4800, 6600, 203.0, 279.4, 600};

TEST(PageLayoutTest, CentimetresToPrinterUnits) {
    struct Case {
        char direction;
        double cm;
        int units;
    };
    const Case cases[] = {
        {'H', 2.5, 591},   // 4800 x 25 / 203 = 591.1
        {'h', 2.5, 591},   // lower case is across too
        {'V', 2.5, 590},   // 6600 x 25 / 279.4 = 590.55
        {'x', 5.0, 1181},  // any other letter is down
        {'H', -0.01, -2},  // -2.36 truncates toward zero
    };
    const PageGeometry noSize{4800, 6600, 0, 0, 600};
    for (const Case& c : cases) {
        EXPECT_EQ(CmToPrinterUnits(c.direction, c.cm, kLetter600), c.units)
            << c.direction << " " << c.cm;
        // A page without a size in mm saturates instead of dividing by zero.
        EXPECT_EQ(CmToPrinterUnits(c.direction, c.cm, noSize), c.cm < 0 ? INT_MIN : INT_MAX);
    }
}

TEST(PageLayoutTest, PenWidthFromTheThicknessText) {
    struct Case {
        const char* text;
        int dpi;
        int width;
    };
    const Case cases[] = {
        {" 2 pts", 600, 16},   // 2 x 600 / 72 = 16.67
        {" 2 pts", 1200, 33},  // 33.3
        {"2.9 pts", 600, 16},  // the fraction of a point dropped
        {"abc", 600, 8},       // no number is 1 point
        {"25", 72, 25},        // unclamped without Enter
        {"-3", 600, 0},        // the thinnest line
    };
    for (const Case& c : cases) {
        PageGeometry page = kLetter600;
        page.DotsPerInchX = c.dpi;
        EXPECT_EQ(PenWidthFromText(c.text, '.', page), c.width) << c.text << " at " << c.dpi;
    }
}

TEST(PageLayoutTest, EnterInTheMarginAndThicknessBoxes) {
    struct Case {
        const char* typed;
        char separator;
        const char* shown;
    };
    const Case margins[] = {
        {"12 cm", '.', "  8.0 cm"}, {"0.1", '.', "  0.5 cm"},    {"abc", '.', "  2.5 cm"},
        {"3.5", '.', "  3.5 cm"},   {"1,5 cm", '.', "  1.5 cm"}, {"4.0", ',', "  4,0 cm"},
    };
    for (const Case& c : margins)
        EXPECT_EQ(MarginEnterText(c.typed, c.separator), c.shown) << c.typed;
    const Case thicknesses[] = {
        {" 0 pts", '.', "1 pts"}, {"25", '.', "10 pts"}, {"2.5", '.', "1 pts"},  // not whole
        {" 2 pts", '.', "2 pts"}, {"", '.', "1 pts"},
    };
    for (const Case& c : thicknesses)
        EXPECT_EQ(ThicknessEnterText(c.typed, c.separator), c.shown) << c.typed;
}

TEST(PageLayoutTest, PlotsShareTheBandBetweenTheMargins) {
    // The default margins on the page: 2.5 cm at the sides and the top, 5 cm at the bottom.
    const PageMargins margins =
        MarginsFromTexts("2.5 cm", "2.5 cm", "2.5 cm", "5.0 cm", '.', kLetter600);
    EXPECT_EQ(margins.Left, 591);
    EXPECT_EQ(margins.Top, 590);
    EXPECT_EQ(margins.Right, 591);
    EXPECT_EQ(margins.Bottom, 1181);

    ChannelView channel;
    channel.xMin = 0;
    channel.xMax = 1023;
    channel.yMin = -2048;
    channel.yMax = 2047;
    ChannelViews channels{channel, channel};
    // Two plots below a heading of two 115-unit lines: (6600 - 820 - 1181) div 2 = 2299 each.
    LayoutPrintedChannels(channels, 2, margins, 820, kLetter600);
    EXPECT_EQ(channels[0].Left, 591);
    EXPECT_EQ(channels[0].Right, 4800 - 591);
    EXPECT_EQ(channels[0].Top, 820);
    EXPECT_EQ(channels[0].Bottom, 820 + 2299);
    EXPECT_EQ(channels[1].Top, 820 + 2299);
    EXPECT_EQ(channels[1].Bottom, 820 + 2 * 2299);
    EXPECT_EQ(channels[0].xScale, static_cast<float>(3618.0 / 1023));
    EXPECT_EQ(channels[0].yScale, static_cast<float>(2299.0 / 4095));

    // A range of zero width gives a scale of 0.
    channels[0].xMax = channels[0].xMin;
    LayoutPrintedChannels(channels, 1, margins, 820, kLetter600);
    EXPECT_EQ(channels[0].xScale, 0.0f);
    EXPECT_EQ(channels[0].Bottom, 6600 - 1181);
}

}  // namespace
}  // namespace talvane
