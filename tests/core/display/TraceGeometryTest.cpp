#include "core/display/TraceGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>

namespace talvane {
namespace {

ChannelView Ranges(float xMin, float xMax, float yMin, float yMax) {
    ChannelView channel;
    channel.xMin = xMin;
    channel.xMax = xMax;
    channel.yMin = yMin;
    channel.yMax = yMax;
    return channel;
}

TEST(TraceGeometryTest, ChannelsShareTheAreaFromTheTop) {
    ChannelViews channels{Ranges(0, 1023, -2048, 2047), Ranges(100, 500, -100, 100)};
    // 305 div 2 = 152 rows each; the odd row at the bottom stays unused.
    LayoutChannels(channels, 2, 473, 305);
    EXPECT_EQ(channels[0].Left, 0);
    EXPECT_EQ(channels[0].Right, 473);
    EXPECT_EQ(channels[0].Top, 0);
    EXPECT_EQ(channels[0].Bottom, 152);
    EXPECT_EQ(channels[1].Top, 152);
    EXPECT_EQ(channels[1].Bottom, 304);
    EXPECT_EQ(channels[0].xScale, static_cast<float>(473.0 / 1023));
    EXPECT_EQ(channels[1].xScale, static_cast<float>(473.0 / 400));
    EXPECT_EQ(channels[1].yScale, static_cast<float>(152.0 / 200));

    // A range of zero width leaves its scale at 0; no channel leaves the table alone.
    channels[0] = Ranges(50, 50, 7, 7);
    LayoutChannels(channels, 1, 473, 305);
    EXPECT_EQ(channels[0].xScale, 0.0f);
    EXPECT_EQ(channels[0].yScale, 0.0f);
    EXPECT_EQ(channels[0].Bottom, 305);
    LayoutChannels(channels, 0, 10, 10);
    EXPECT_EQ(channels[0].Bottom, 305);
}

TEST(TraceGeometryTest, PixelsOfSamplesAndLevels) {
    ChannelViews channels{Ranges(10, 483, -152, 153), Ranges(0, 0, 0, 0)};
    LayoutChannels(channels, 1, 473, 305);  // unit scales
    const ChannelView& channel = channels[0];
    EXPECT_EQ(ChannelColumn(channel, 128), 118);
    EXPECT_EQ(ChannelRow(channel, 0), 153);
    EXPECT_EQ(LevelRow(channel, 50), 103);
    // Beyond the int range a pixel saturates; NaN gives 0.
    EXPECT_EQ(TruncToInt(1e12), INT_MAX);
    EXPECT_EQ(TruncToInt(-1e12), INT_MIN);
    EXPECT_EQ(TruncToInt(std::nan("")), 0);
    EXPECT_EQ(TruncToInt(-2.7), -2);
}

TEST(TraceGeometryTest, BaselineOnlyWhereZeroIsShown) {
    struct Case {
        float yMin, yMax;
        std::optional<int> row;
    };
    // A 305-row display: full scale puts 0 at 305 - trunc(2048 x 305 / 4095) = 153.
    const Case cases[] = {
        {-2048, 2047, 153},      {-152, 153, 153},          {-305, 0, 0},
        {10, 315, std::nullopt}, {-315, -10, std::nullopt},
    };
    for (const Case& c : cases) {
        ChannelViews channels{Ranges(0, 1023, c.yMin, c.yMax), Ranges(0, 0, 0, 0)};
        LayoutChannels(channels, 1, 473, 305);
        EXPECT_EQ(BaselineRow(channels[0]), c.row) << c.yMin << ".." << c.yMax;
    }
}

// The printed zero line: at the channel's zero level where that lies in the plotted range,
// otherwise left out (zoomed below 0 mV it used to cross the heading above the plot).
TEST(TraceGeometryTest, ALevelLineOnlyWithinThePlot) {
    struct Case {
        float yMin, yMax;
        int level;
        std::optional<int> row;
    };
    const Case cases[] = {
        {-2048, 2047, 0, 152},  // 305 - 2048 x 305 / 4095 = 152.46
        {-305, 0, 0, 0},
        {-305, 0, -305, 305},
        {-315, -10, 0, std::nullopt},
        {10, 315, 0, std::nullopt},
        {10, 315, 315, 0},
        {-200, 100, 50, 50},
    };
    for (const Case& c : cases) {
        ChannelViews channels{Ranges(0, 1023, c.yMin, c.yMax), Ranges(0, 0, 0, 0)};
        LayoutChannels(channels, 1, 473, 305);
        EXPECT_EQ(PlottedLevelRow(channels[0], c.level), c.row)
            << c.level << " in " << c.yMin << ".." << c.yMax;
    }
}

}  // namespace
}  // namespace talvane
