#include "core/display/TracePoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/display/ZoomBox.h"
#include "support/NoisyRecord.h"

namespace talvane {
namespace {

using Runs = std::vector<std::vector<PixelPoint>>;

// A frame of unit scales: column = Left + sample index, row = Bottom - level, clipped to
// columns 0..width and rows 0..height.
TraceFrame UnitFrame(int width, int height, PixelRounding rounding = PixelRounding::Distances) {
    TraceFrame frame;
    frame.Left = 0;
    frame.Bottom = height;
    frame.xScale = 1;
    frame.yScale = 1;
    frame.Rounding = rounding;
    frame.ClipRight = width;
    frame.ClipBottom = height;
    return frame;
}

ChannelSamples OneChannel(const std::vector<int16_t>& samples) {
    return {samples, 1, 0, static_cast<long long>(samples.size())};
}

TEST(TracePointsTest, ChannelSampleIsLocatedByItsOffsetInEachGroup) {
    // Two channels interleaved: channel A's levels are 10, 11, 12, channel B's 20, 21, 22.
    // The file names each channel's position in a group; nothing else decides it.
    const std::vector<int16_t> interleaved{10, 20, 11, 21, 12, 22};
    const TraceFrame frame = UnitFrame(100, 100);
    for (const auto& [offset, first] : {std::pair{0, 10}, std::pair{1, 20}}) {
        const Runs runs = TraceRuns(frame, {interleaved, 2, offset, 3}, TraceDetail::EverySample);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0],
                  (std::vector<PixelPoint>{{0, 100 - first}, {1, 99 - first}, {2, 98 - first}}))
            << "offset " << offset;
    }
}

TEST(TracePointsTest, AvailableSamplesStopWhereTheSamplesEnd) {
    const std::vector<int16_t> five(5, 0);
    struct Case {
        int channels, offset;
        long long numSamples, expected;
    };
    const Case cases[] = {
        {1, 0, 5, 5}, {1, 0, 3, 3},  {1, 0, 1 << 20, 5},  // a damaged header's length
        {2, 0, 9, 3}, {2, 1, 9, 2},                       // elements 0, 2, 4 and 1, 3
        {2, 2, 9, 0}, {2, -1, 9, 0},                      // no position within a group
        {0, 0, 5, 0}, {1, 0, -4, 0}, {6, 5, 1, 0},        // no channel, no sample
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AvailableSamples({five, c.channels, c.offset, c.numSamples}), c.expected)
            << c.channels << " channels, offset " << c.offset << ", " << c.numSamples;
    }
    // Nothing is read past the span, whatever the header says.
    EXPECT_EQ(TraceRuns(UnitFrame(10, 10), {five, 1, 0, 1 << 20}, TraceDetail::PerColumn)[0].size(),
              2u);  // merged: one horizontal line
}

TEST(TracePointsTest, RoundingTruncatesDistancesOrWholeCoordinates) {
    // The magnification preview of 1024 samples: frame columns 5..276, rows 3..166, scales
    // 271 / 1024 and 163 / 4095. Level 0 lies 2048 x 163 / 4095 = 81.52 rows above the bottom.
    ChannelView channel;
    channel.xMax = 1023;
    channel.yMin = -2048;
    channel.yMax = 2047;
    const ChannelView zoom = MakeZoomChannel(channel, 1024, 281, 169);
    const TraceFrame page = ZoomTraceFrame(zoom, 281, 169);
    TraceFrame display = page;
    display.Rounding = PixelRounding::Distances;
    EXPECT_EQ(TracePixel(page, 0, 0), (PixelPoint{5, 84}));     // trunc(166 - 81.52)
    EXPECT_EQ(TracePixel(display, 0, 0), (PixelPoint{5, 85}));  // 166 - trunc(81.52)
    EXPECT_EQ(TracePixel(page, 1024, -2048), (PixelPoint{276, 166}));
    EXPECT_EQ(TracePixel(page, 512, -2048), (PixelPoint{140, 166}));  // 5 + 135.5
    // Before xMin: trunc(5 - 0.26) = 4, but 5 + trunc(-0.26) = 5.
    EXPECT_EQ(TracePixel(page, -1, -2048).x, 4);
    EXPECT_EQ(TracePixel(display, -1, -2048).x, 5);
    // The top level falls one row above the plot frame: the preview's trace is held inside
    // the preview, not the frame, so it is drawn where it falls.
    EXPECT_EQ(TracePixel(page, 0, 2047).y, 2);
    EXPECT_EQ(page.ClipTop, 0);
    EXPECT_EQ(page.ClipBottom, 168);

    // The display of 473 x 305 pixels at full scale (xScale 473 / 1023, yScale 305 / 4095):
    // level 500 is row 305 - trunc(2548 x 305 / 4095) = 116, level -1000 row
    // 305 - trunc(1048 x 305 / 4095) = 227; samples 511 and 512 fall on column 236.
    ChannelView shown;
    shown.xMax = 1023;
    shown.yMin = -2048;
    shown.yMax = 2047;
    ChannelViews table{shown, shown};
    LayoutChannels(table, 1, 473, 305);
    const TraceFrame onDisplay = ChannelTraceFrame(table[0], PixelRounding::Distances);
    EXPECT_EQ(TracePixel(onDisplay, 511, 500), (PixelPoint{236, 116}));
    EXPECT_EQ(TracePixel(onDisplay, 512, -1000), (PixelPoint{236, 227}));
    EXPECT_EQ(TracePixel(onDisplay, 513, -1000).x, 237);
    // The live sweep places its points by the same rule.
    for (int level : {-2048, -1000, 0, 500, 2047})
        EXPECT_EQ(TracePixel(onDisplay, 700, level), ChannelPoint(table[0], 700, level));
    // Beyond the int range the pixel saturates instead of overflowing.
    TraceFrame huge = page;
    huge.yScale = 1e30f;
    EXPECT_EQ(TracePixel(huge, 0, 2047).y, std::numeric_limits<int>::min());
}

// A plot 0..100 both ways, 10 units per sample, 1 unit per level from level 0 at the bottom,
// as the printed page maps it.
TEST(TracePointsTest, LeavingTheFrameDrawsToTheEdgeAndLiftsThePen) {
    TraceFrame frame = UnitFrame(100, 100, PixelRounding::Coordinates);
    frame.xScale = 10;
    struct Case {
        const char* name;
        std::vector<int16_t> levels;
        Runs runs;
    };
    const Case cases[] = {
        {"inside", {10, 20}, {{{0, 90}, {10, 80}}}},
        // Up to the edge at the first sample above; the second lifts the pen, which comes
        // down again from the edge at the last one.
        {"run above the top", {50, 150, 160, 170, 50}, {{{0, 50}, {10, 0}}, {{30, 0}, {40, 50}}}},
        {"one sample above", {50, 150, 50}, {{{0, 50}, {10, 0}, {20, 50}}}},
        {"starts below the bottom", {-5, -6, 40}, {{{10, 100}, {20, 60}}}},
        {"past the right edge",
         std::vector<int16_t>(12, 0),
         {{{0, 100},
           {10, 100},
           {20, 100},
           {30, 100},
           {40, 100},
           {50, 100},
           {60, 100},
           {70, 100},
           {80, 100},
           {90, 100},
           {100, 100},
           {100, 100}}}},
        {"never inside", {200, 300, 400}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TraceRuns(frame, OneChannel(c.levels), TraceDetail::EverySample), c.runs)
            << c.name;
    }

    // A frame with no inside has every point outside: nothing is drawn.
    frame.ClipRight = -1;
    EXPECT_TRUE(TraceRuns(frame, OneChannel({10, 20, 30}), TraceDetail::EverySample).empty());
}

TEST(TracePointsTest, ExcursionsOnTheDisplay) {
    // Unit scales on a 473 x 305 frame with level 0 on row 153; samples 100..109 and 200 lie
    // far above the top.
    TraceFrame frame = UnitFrame(473, 305);
    frame.yMin = -152;
    std::vector<int16_t> levels(473, 0);
    std::fill(levels.begin() + 100, levels.begin() + 110, int16_t{1000});
    levels[200] = 1000;
    for (TraceDetail detail : {TraceDetail::EverySample, TraceDetail::PerColumn}) {
        const Runs runs = TraceRuns(frame, OneChannel(levels), detail);
        ASSERT_EQ(runs.size(), 2u);
        // To the edge above sample 100; nothing along the edge; down from above sample 109.
        EXPECT_EQ(runs[0].front(), (PixelPoint{0, 153}));
        EXPECT_EQ(runs[0].back(), (PixelPoint{100, 0}));
        EXPECT_EQ(runs[0][runs[0].size() - 2], (PixelPoint{99, 153}));
        EXPECT_EQ(runs[1][0], (PixelPoint{109, 0}));
        EXPECT_EQ(runs[1][1], (PixelPoint{110, 153}));
        // A single sample outside goes to the edge and back within the run.
        const auto at200 = std::find(runs[1].begin(), runs[1].end(), PixelPoint{200, 0});
        ASSERT_NE(at200, runs[1].end());
        EXPECT_EQ(*std::prev(at200), (PixelPoint{199, 153}));
        EXPECT_EQ(*std::next(at200), (PixelPoint{201, 153}));
        EXPECT_EQ(runs[1].back(), (PixelPoint{472, 153}));
    }
}

// The pixels that a polyline covers, each line drawn with both its ends by Bresenham's
// rule: a reference independent of how the runs were merged.
class PixelSet {
  public:
    explicit PixelSet(const TraceFrame& frame)
        : m_left(frame.ClipLeft),
          m_top(frame.ClipTop),
          m_width(frame.ClipRight - frame.ClipLeft + 1),
          m_pixels(static_cast<size_t>(m_width) * (frame.ClipBottom - frame.ClipTop + 1), 0) {}

    void Draw(const Runs& runs) {
        for (const auto& run : runs) {
            for (size_t i = 1; i < run.size(); ++i)
                line(run[i - 1], run[i]);
        }
    }
    friend bool operator==(const PixelSet&, const PixelSet&) = default;
    long long Count() const { return std::count(m_pixels.begin(), m_pixels.end(), 1); }

  private:
    void line(PixelPoint from, PixelPoint to) {
        const int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
        const int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
        int error = dx + dy;
        for (PixelPoint p = from;;) {
            m_pixels.at(static_cast<size_t>(p.y - m_top) * m_width + (p.x - m_left)) = 1;
            if (p == to)
                break;
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                p.x += sx;
            }
            if (twice <= dx) {
                error += dx;
                p.y += sy;
            }
        }
    }

    int m_left, m_top, m_width;
    std::vector<uint8_t> m_pixels;
};

struct DecimationCase {
    const char* name;
    int numSamples, width, height;
    float xMin, xMax, yMin, yMax;
};

// The display's frame of width x height pixels showing xMin..xMax and yMin..yMax.
TraceFrame DisplayFrame(const DecimationCase& c) {
    ChannelView channel;
    channel.xMin = c.xMin;
    channel.xMax = c.xMax;
    channel.yMin = c.yMin;
    channel.yMax = c.yMax;
    ChannelViews table{channel, channel};
    LayoutChannels(table, 1, c.width, c.height);
    return ChannelTraceFrame(table[0], PixelRounding::Distances);
}

TEST(TracePointsTest, MergedColumnsCoverThePixelsOfEverySample) {
    const DecimationCase cases[] = {
        {"16128 samples, maximised window", 16128, 1700, 800, 0, 16127, -2048, 2047},
        {"16128 samples, default window", 16128, 473, 305, 0, 16127, -2048, 2047},
        {"16128 samples, magnified", 16128, 1700, 800, 1000, 9000, -1500, 500},
        {"16128 samples, range reversed", 16128, 1700, 800, 16127, 0, 2047, -2048},
        {"beyond the int range", 16128, 1700, 800, 0, 16127, -1149, -1148.9998f},
        {"time range of zero width", 16128, 1700, 800, 500, 500, -2048, 2047},
        {"1024 samples, default window", 1024, 473, 305, 0, 1023, -2048, 2047},
        {"1024 samples, maximised window", 1024, 1700, 800, 0, 1023, -2048, 2047},
        {"1024 samples, magnified", 1024, 1700, 800, 100, 500, -1500, 500},
    };
    TracePoints reused;  // one object across frames, as the display keeps it
    for (const DecimationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> record = testing::NoisyRecord(c.numSamples);
        const TraceFrame frame = DisplayFrame(c);
        const Runs every = TraceRuns(frame, OneChannel(record), TraceDetail::EverySample);
        Runs merged;
        reused.Trace(frame, OneChannel(record), TraceDetail::PerColumn,
                     [&merged](TraceRun run) { merged.emplace_back(run.begin(), run.end()); });
        EXPECT_EQ(merged, TraceRuns(frame, OneChannel(record), TraceDetail::PerColumn));

        // The same runs, from the same first to the same last point, over the same pixels.
        ASSERT_EQ(merged.size(), every.size());
        for (size_t r = 0; r < every.size(); ++r) {
            EXPECT_EQ(merged[r].front(), every[r].front());
            EXPECT_EQ(merged[r].back(), every[r].back());
            // At most the first, top, bottom and last points of each column, and a repeated
            // point at each end.
            EXPECT_LE(merged[r].size(), 4 * static_cast<size_t>(c.width + 1) + 2);
        }
        PixelSet everyPixel(frame), mergedPixel(frame);
        everyPixel.Draw(every);
        mergedPixel.Draw(merged);
        EXPECT_GE(everyPixel.Count(), c.height);
        EXPECT_TRUE(mergedPixel == everyPixel);
    }
}

}  // namespace
}  // namespace talvane
