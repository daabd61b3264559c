#include "core/display/ChannelScales.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "core/display/TraceGeometry.h"

namespace talvane {
namespace {

// Type of `charWidth` pixels a character and 10 pixels a line.
ScaleTextMetrics FixedType(int charWidth) {
    return {10, [charWidth](const std::string& text) {
                return charWidth * static_cast<int>(text.size());
            }};
}

struct ScalesCase {
    int Width, Height;
    int CharWidth;
};

class ChannelScalesTest : public ::testing::TestWithParam<ScalesCase> {
  protected:
    // The program's channel: 0.0732 mV a level, zero at level 0, the full 12-bit range of a
    // 1024-sample record on a frame of the case's size.
    TChannel channel;
    ChannelViews views{};

    void SetUp() override {
        channel.UnitsPerLevel = 0.0732421875f;
        channel.ChannelUnits = "mV";
    }

    ChannelView Frame(int width, int height) {
        views[0] = DefaultChannelView(1024);
        LayoutChannels(views, 1, width, height);
        return views[0];
    }
};

bool Overlap(const ScaleLabel& a, const ScaleLabel& b) {
    return a.Left <= b.Right() && b.Left <= a.Right() && a.Top <= b.Bottom() && b.Top <= a.Bottom();
}

TEST_P(ChannelScalesTest, LabelsStayInTheFrameApartAndNameTheirUnits) {
    const ScalesCase c = GetParam();
    const ChannelView frame = Frame(c.Width, c.Height);
    const ChannelScaleMarks marks =
        LayOutChannelScales(channel, frame, 0.01, '.', FixedType(c.CharWidth));
    ASSERT_GE(marks.Signal.size(), 2u);
    ASSERT_GE(marks.Time.size(), 2u);
    std::vector<ScaleLabel> labels;
    for (const ScaleMark& mark : marks.Signal) {
        // Ticks on the right edge, labels ending beside them.
        EXPECT_EQ(mark.To.x, frame.Right);
        EXPECT_EQ(mark.From.x, frame.Right - kScaleTickLength);
        ASSERT_TRUE(mark.Label);
        EXPECT_EQ(mark.Label->Right(), frame.Right - kScaleTickLength - kScaleTickGap - 1);
        labels.push_back(*mark.Label);
    }
    // Ticks from the bottom up; the topmost label says the units.
    EXPECT_GT(marks.Signal.front().From.y, marks.Signal.back().From.y);
    EXPECT_TRUE(marks.Signal.back().Label->Text.ends_with(" mV"));
    // The record starts at 0 ms on the left edge: the first time label, with the unit.
    ASSERT_TRUE(marks.Time.front().Label);
    EXPECT_EQ(marks.Time.front().From, (PixelPoint{frame.Left, frame.Bottom - kScaleTickLength}));
    EXPECT_EQ(marks.Time.front().Label->Text, "0 ms");
    EXPECT_EQ(marks.Time.front().Label->Left, frame.Left);
    for (const ScaleMark& mark : marks.Time) {
        EXPECT_EQ(mark.To.y, frame.Bottom);
        if (mark.Label)
            labels.push_back(*mark.Label);
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        const ScaleLabel& a = labels[i];
        EXPECT_EQ(a.Width, c.CharWidth * static_cast<int>(a.Text.size()));
        EXPECT_GE(a.Left, frame.Left) << a.Text;
        EXPECT_LE(a.Right(), frame.Right) << a.Text;
        EXPECT_GE(a.Top, frame.Top) << a.Text;
        EXPECT_LE(a.Bottom(), frame.Bottom) << a.Text;
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(Overlap(a, labels[j])) << a.Text << " / " << labels[j].Text;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ChannelScalesTest,
                         ::testing::Values(ScalesCase{600, 400, 6}, ScalesCase{300, 120, 6},
                                           ScalesCase{600, 400, 14}, ScalesCase{1200, 60, 5}));

TEST_F(ChannelScalesTest, NothingWithoutAnIntervalOrRoomOrType) {
    const ChannelView frame = Frame(600, 400);
    EXPECT_TRUE(LayOutChannelScales(channel, frame, 0, '.', FixedType(6)).Signal.empty());
    ScaleTextMetrics noType{10, {}};
    EXPECT_TRUE(LayOutChannelScales(channel, frame, 0.01, '.', noType).Time.empty());
    // Four lines of type wide and three high is the least (a frame includes its edges: an
    // area of 39 x 29 pixels lays out a frame of 40 x 30).
    for (auto [width, height, any] :
         {std::tuple{38, 300, false}, {300, 28, false}, {39, 29, true}}) {
        const ChannelScaleMarks marks =
            LayOutChannelScales(channel, Frame(width, height), 0.01, '.', FixedType(6));
        EXPECT_EQ(!marks.Signal.empty() || !marks.Time.empty(), any) << width << "x" << height;
    }
}

TEST_F(ChannelScalesTest, LabelsUseTheDecimalSeparator) {
    // Magnified onto 1 ms: ticks every 0.1 ms or so carry decimals.
    views[0] = DefaultChannelView(1024);
    views[0].xMax = 100;
    LayoutChannels(views, 1, 600, 400);
    const ChannelScaleMarks marks = LayOutChannelScales(channel, views[0], 0.01, ',', FixedType(6));
    bool comma = false;
    for (const ScaleMark& mark : marks.Time)
        comma = comma || (mark.Label && mark.Label->Text.find(',') != std::string::npos);
    EXPECT_TRUE(comma);
}

}  // namespace
}  // namespace talvane
