/*
 * Tests the box that selects a magnified range in a small preview of the record. MakeZoomChannel
 * lays out the preview's frame and scales, ZoomBoxFromRanges turns a channel's ranges into box
 * edges in pixels, and ApplyZoomBox turns the edges back into ranges. Between those two,
 * HoverZoomBox picks the part of the box to move and DragZoomBox moves it. Both work on a
 * ZoomState, whose ZoomDragMode and ZoomLastMousePos carry the choice from hover to drag, so a
 * whole-box drag needs a recorded pointer position first.
 */
#include "core/display/ZoomBox.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace talvane {
namespace {

// The expected pixels below depend on this size. A fiftieth of 281 x 169, truncated, gives margins
// of 5 and 3, hence a frame of columns 5..276 and rows 3..166, which is 271 columns and 163 rows.
constexpr int kPreviewWidth = 281;
constexpr int kPreviewHeight = 169;

// The last sample's index is the right end, so 0 samples give xMax = -1, a reversed range that the
// zero-width test relies on.
ChannelView FullRangeChannel(int numSamples) {
    ChannelView channel;
    channel.xMin = 0;
    channel.xMax = static_cast<float>(numSamples - 1);
    channel.yMin = -2048;
    channel.yMax = 2047;
    channel.Color = kBlue;
    return channel;
}

// A dialog state with the box at the given edges in the 281 x 169 preview of 1024 samples.
ZoomState StateWithBox(ZoomRect box, int mode = DragTopLeft) {
    ZoomState state;
    state.ZoomChannel =
        MakeZoomChannel(FullRangeChannel(1024), 1024, kPreviewWidth, kPreviewHeight);
    // The box is set directly rather than computed from ranges, so a test can start from edges
    // that match no channel.
    state.ZoomBox = box;
    state.ZoomDragMode = mode;
    return state;
}

// Channel 0 is given a narrowed range first, to show that the preview ignores it: the frame still
// spans 0..1024 and -2048..2047, and the colour is taken over.
TEST(ZoomBoxTest, ZoomChannelIsFullScaleInsideAFiftiethMargin) {
    ChannelView channel0 = FullRangeChannel(1024);
    channel0.xMin = 100;
    channel0.yMax = 500;
    ChannelView zoom = MakeZoomChannel(channel0, 1024, kPreviewWidth, kPreviewHeight);
    EXPECT_EQ(zoom.Left, 5);
    EXPECT_EQ(zoom.Right, 276);
    EXPECT_EQ(zoom.Top, 3);
    EXPECT_EQ(zoom.Bottom, 166);
    EXPECT_EQ(zoom.xMin, 0.0f);
    EXPECT_EQ(zoom.xMax, 1024.0f);  // one sample beyond "Zoom Out"'s last
    EXPECT_EQ(zoom.yMin, -2048.0f);
    EXPECT_EQ(zoom.yMax, 2047.0f);
    EXPECT_EQ(zoom.xScale, 271.0f / 1024.0f);
    EXPECT_EQ(zoom.yScale, static_cast<float>(163.0 / 4095.0));
    EXPECT_EQ(zoom.Color, kBlue);
}

TEST(ZoomBoxTest, BoxAfterZoomOutEndsOneColumnInsideTheFrame) {
    ChannelView zoom = MakeZoomChannel(FullRangeChannel(1024), 1024, kPreviewWidth, kPreviewHeight);
    // trunc(1023 x 271 / 1024) + 5 = 275; the full level range spans the frame's rows.
    EXPECT_EQ(ZoomBoxFromRanges(zoom, FullRangeChannel(1024)), (ZoomRect{5, 3, 275, 166}));

    ChannelView magnified = FullRangeChannel(1024);
    magnified.xMin = 256;
    magnified.xMax = 512;
    magnified.yMin = 0;
    magnified.yMax = 1000;
    // Columns 5 + trunc(67.75), 5 + trunc(135.5); rows 166 - trunc(2048 x yScale) and
    // 166 - trunc(3048 x yScale).
    EXPECT_EQ(ZoomBoxFromRanges(zoom, magnified), (ZoomRect{72, 45, 140, 85}));
}

// Converting to pixels truncates, so the round trip loses a fraction of a column. xMax 1023 falls
// on column 275, and (275 - 5) x 1024 / 271 gives 1020.2 back. One column is about 3.8 samples,
// which bounds the loss.
TEST(ZoomBoxTest, OkWithoutMovingShrinksTheRangeByUpToOnePixel) {
    ChannelViews channels{FullRangeChannel(1024), FullRangeChannel(1024)};
    channels[1].yMin = -100;
    channels[1].yMax = 100;
    ChannelView zoom = MakeZoomChannel(channels[0], 1024, kPreviewWidth, kPreviewHeight);
    ZoomRect box = ZoomBoxFromRanges(zoom, channels[0]);

    ApplyZoomBox(zoom, box, channels, 2);

    EXPECT_EQ(channels[0].xMin, 0.0f);
    EXPECT_NEAR(channels[0].xMax, 270.0 / (271.0 / 1024.0), 1e-3);  // 1020.2
    EXPECT_EQ(channels[0].yMin, -2048.0f);
    EXPECT_NEAR(channels[0].yMax, 2047.0, 1e-3);
    // The time axis is shared; the level range belongs to channel 0 alone.
    EXPECT_EQ(channels[1].xMin, channels[0].xMin);
    EXPECT_EQ(channels[1].xMax, channels[0].xMax);
    EXPECT_EQ(channels[1].yMin, -100.0f);
    EXPECT_EQ(channels[1].yMax, 100.0f);
}

// The edges lie on the frame itself, so the time range ends at 1024 rather than at the last
// sample, 1023. The count of 1 must keep channel 1 untouched although the table has room for it.
TEST(ZoomBoxTest, ApplyingTheWholeFrameGivesTheFullScaleAndOnlyCountedChannels) {
    ChannelViews channels{FullRangeChannel(1024), FullRangeChannel(1024)};
    ChannelView zoom = MakeZoomChannel(channels[0], 1024, kPreviewWidth, kPreviewHeight);

    ApplyZoomBox(zoom, {5, 3, 276, 166}, channels, 1);
    EXPECT_EQ(channels[0].xMin, 0.0f);
    EXPECT_EQ(channels[0].xMax, 1024.0f);
    EXPECT_EQ(channels[0].yMin, -2048.0f);
    EXPECT_NEAR(channels[0].yMax, 2047.0, 1e-3);
    EXPECT_EQ(channels[1].xMax, 1023.0f);  // not a recorded channel

    // Rows grow downwards, so the bottom edge gives yMin and the top edge yMax. Bottom 85 is 166 -
    // 85 = 81 rows above the frame's bottom, about level -13; top 45 is 121 rows above it, about
    // level 992.
    ApplyZoomBox(zoom, {72, 45, 140, 85}, channels, 1);
    EXPECT_NEAR(channels[0].xMin, 67.0 * 1024 / 271, 1e-3);
    EXPECT_NEAR(channels[0].xMax, 135.0 * 1024 / 271, 1e-3);
    EXPECT_NEAR(channels[0].yMin, 81.0 * 4095 / 163 - 2048, 1e-2);
    EXPECT_NEAR(channels[0].yMax, 121.0 * 4095 / 163 - 2048, 1e-2);
}

TEST(ZoomBoxTest, ZeroWidthRangesNeitherDivideByZeroNorChangeTheChannels) {
    // No record yet: NumSamples 0 gives a full time range of zero width.
    ChannelView zoom = MakeZoomChannel(FullRangeChannel(0), 0, kPreviewWidth, kPreviewHeight);
    EXPECT_EQ(zoom.xScale, 0.0f);
    EXPECT_EQ(ZoomBoxFromRanges(zoom, FullRangeChannel(0)).Left, 5);
    EXPECT_EQ(TracePixel(ZoomTraceFrame(zoom, kPreviewWidth, kPreviewHeight), 0, 0).x, 5);

    ChannelViews channels{FullRangeChannel(0), FullRangeChannel(0)};
    // With xScale 0 a column cannot be turned back into a sample, so the time range must keep its
    // old 0..-1 although the box spans columns 20..40.
    ApplyZoomBox(zoom, {20, 3, 40, 166}, channels, 1);
    EXPECT_EQ(channels[0].xMin, 0.0f);
    EXPECT_EQ(channels[0].xMax, -1.0f);
    EXPECT_EQ(channels[0].yMin, -2048.0f);  // the level axis still applies

    // A level range of zero width and a preview without pixels.
    zoom.yMin = zoom.yMax = 0;
    // The scales are stored in the channel, so they must be computed again after its range is
    // changed by hand.
    ComputeZoomScales(zoom);
    EXPECT_EQ(zoom.yScale, 0.0f);
    // A marker value: had the level axis been applied, yMin would no longer be -5.
    channels[0].yMin = -5;
    ApplyZoomBox(zoom, {20, 3, 40, 166}, channels, 1);
    EXPECT_EQ(channels[0].yMin, -5.0f);
    ChannelView empty = MakeZoomChannel(FullRangeChannel(1024), 1024, 0, 0);
    EXPECT_EQ(empty.xScale, 0.0f);
    EXPECT_EQ(empty.yScale, 0.0f);
}

TEST(ZoomBoxTest, ExtremeRangesSaturateInsteadOfOverflowing) {
    ChannelView zoom = MakeZoomChannel(FullRangeChannel(1024), 1024, kPreviewWidth, kPreviewHeight);
    ChannelView wild = FullRangeChannel(1024);
    wild.xMin = -std::numeric_limits<float>::max();
    wild.xMax = std::numeric_limits<float>::infinity();
    wild.yMin = std::numeric_limits<float>::quiet_NaN();
    ZoomRect box = ZoomBoxFromRanges(zoom, wild);
    // The distance saturates at the lowest int before the frame's left column, 5, is added. On the
    // right the same addition would overflow, so the sum itself has to stay at the highest int.
    // The NaN level counts as a distance of 0 and leaves Bottom on the frame's last row, 166.
    EXPECT_EQ(box.Left, std::numeric_limits<int>::min() + 5);
    EXPECT_EQ(box.Right, std::numeric_limits<int>::max());
    EXPECT_EQ(box.Bottom, 166);

    // The box is now 4294967290 columns wide, more than an int holds, so moving it must not
    // compute that width in int. After one step its edges have to lie within the frame again.
    ZoomState state = StateWithBox(box, DragWholeBox);
    HoverZoomBox(state, 100, 80);
    DragZoomBox(state, 120, 90);
    EXPECT_GE(state.ZoomBox.Left, 5);
    EXPECT_LE(state.ZoomBox.Right, 276);
}

struct HoverCase {
    const char* what;
    ZoomRect box;
    int x, y;
    int mode;  // expected ZoomDragMode; the state starts in DragRight
    ZoomPointer pointer;
};

// A corner is caught at a city-block distance below 10, an edge at a distance below 10 while the
// pointer lies within the edge's extent. At (45, 35) the corner is 5 + 5 = 10 away and the pointer
// is beyond the ends of both edges, so nothing is caught. Where both side edges are in reach, the
// left one wins.
TEST(ZoomBoxTest, HoverPicksCornersBeforeEdgesBeforeTheInside) {
    const ZoomRect box{50, 40, 150, 120};
    const ZoomRect narrow{100, 40, 108, 120};
    const std::vector<HoverCase> cases = {
        {"on the top-left corner", box, 50, 40, DragTopLeft, ZoomPointer::ResizeNwSe},
        {"on the top-right corner", box, 150, 40, DragTopRight, ZoomPointer::ResizeNeSw},
        {"on the bottom-left corner", box, 50, 120, DragBottomLeft, ZoomPointer::ResizeNeSw},
        {"on the bottom-right corner", box, 150, 120, DragBottomRight, ZoomPointer::ResizeNwSe},
        {"9 city-block pixels from a corner", box, 55, 44, DragTopLeft, ZoomPointer::ResizeNwSe},
        {"10 from the corner, on the left edge", box, 55, 45, DragLeft,
         ZoomPointer::ResizeHorizontal},
        {"outside, beside the left edge", box, 41, 80, DragLeft, ZoomPointer::ResizeHorizontal},
        {"right edge", box, 159, 80, DragRight, ZoomPointer::ResizeHorizontal},
        {"top edge", box, 100, 31, DragTop, ZoomPointer::ResizeVertical},
        {"bottom edge", box, 100, 129, DragBottom, ZoomPointer::ResizeVertical},
        {"inside", box, 100, 80, DragWholeBox, ZoomPointer::Move},
        {"narrow box, within reach of both edges", narrow, 104, 80, DragLeft,
         ZoomPointer::ResizeHorizontal},
        {"10 beyond the right edge", box, 160, 80, DragRight, ZoomPointer::Default},
        {"above the left edge, left of the top edge", box, 45, 35, DragRight, ZoomPointer::Default},
        {"far outside", box, 270, 10, DragRight, ZoomPointer::Default},
    };
    for (const HoverCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting in DragRight shows that a hover which catches nothing leaves the mode alone.
        ZoomState state = StateWithBox(c.box, DragRight);
        state.ZoomLastMousePos = {-1, -1};
        EXPECT_EQ(HoverZoomBox(state, c.x, c.y), c.pointer);
        EXPECT_EQ(state.ZoomDragMode, c.mode);
        // Only hovering inside the box records the pointer for a whole-box drag.
        PixelPoint expectedLast =
            c.pointer == ZoomPointer::Move ? PixelPoint{c.x, c.y} : PixelPoint{-1, -1};
        EXPECT_EQ(state.ZoomLastMousePos, expectedLast);
        EXPECT_EQ(state.ZoomBox, c.box);
    }
}

struct DragCase {
    const char* what;
    int mode;
    int x, y;
    ZoomRect expected;  // from the box {50, 40, 150, 120}
};

// A side may move only if the box stays more than 10 pixels across, and each axis is judged by
// itself, so a corner can move along one axis and stay on the other. Edges go to the pointer's
// position, held to the frame.
TEST(ZoomBoxTest, DragStepMovesTheHeldPartKeepingTheBoxWideAndInsideTheFrame) {
    const std::vector<DragCase> cases = {
        {"bottom-right corner", DragBottomRight, 200, 150, {50, 40, 200, 150}},
        {"bottom-right corner beyond the frame", DragBottomRight, 400, 300, {50, 40, 276, 166}},
        {"top-left corner beyond the frame", DragTopLeft, -20, -30, {5, 3, 150, 120}},
        {"top-right corner: too narrow, only the top moves",
         DragTopRight,
         55,
         20,
         {50, 20, 150, 120}},
        {"bottom-left corner: too low, only the left moves",
         DragBottomLeft,
         20,
         45,
         {20, 40, 150, 120}},
        {"right edge to 10 pixels wide stays", DragRight, 60, 80, {50, 40, 150, 120}},
        {"right edge to 11 pixels wide", DragRight, 61, 80, {50, 40, 61, 120}},
        {"left edge to 10 pixels wide stays", DragLeft, 140, 80, {50, 40, 150, 120}},
        {"left edge to 11 pixels wide", DragLeft, 139, 80, {139, 40, 150, 120}},
        {"left edge across the right edge stays", DragLeft, 300, 80, {50, 40, 150, 120}},
        {"top edge to 10 pixels high stays", DragTop, 100, 110, {50, 40, 150, 120}},
        {"top edge to 11 pixels high", DragTop, 100, 109, {50, 109, 150, 120}},
        {"bottom edge to 10 pixels high stays", DragBottom, 100, 50, {50, 40, 150, 120}},
        {"bottom edge to 11 pixels high", DragBottom, 100, 51, {50, 40, 150, 51}},
        {"left edge ignores the vertical position", DragLeft, 30, 500, {30, 40, 150, 120}},
        {"whole box", DragWholeBox, 130, 90, {80, 50, 180, 130}},
        {"whole box against the bottom-right of the frame",
         DragWholeBox,
         1000,
         1000,
         {176, 86, 276, 166}},
        {"whole box against the top-left of the frame",
         DragWholeBox,
         -1000,
         -1000,
         {5, 3, 105, 83}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.what);
        ZoomState state = StateWithBox({50, 40, 150, 120}, c.mode);
        // Matters to the whole-box cases alone, which move by the step from here: (130, 90) is a
        // step of (30, 10). At the frame the box stops without shrinking, so its left edge ends at
        // 276 - 100 = 176.
        state.ZoomLastMousePos = {100, 80};
        DragZoomBox(state, c.x, c.y);
        EXPECT_EQ(state.ZoomBox, c.expected);
        EXPECT_EQ(state.ZoomDragMode, c.mode);
    }
}

TEST(ZoomBoxTest, WholeBoxDragFollowsThePointerStepByStep) {
    // The state starts in DragTopLeft, so the hover has to select the whole box and record (100,
    // 80) before the first drag step.
    ZoomState state = StateWithBox({50, 40, 150, 120});
    ASSERT_EQ(HoverZoomBox(state, 100, 80), ZoomPointer::Move);
    DragZoomBox(state, 110, 85);
    DragZoomBox(state, 400, 85);  // stops at the frame
    EXPECT_EQ(state.ZoomBox, (ZoomRect{176, 45, 276, 125}));
    // The recorded position went on to column 400 although the box stopped at the frame. The step
    // is therefore 390 - 400 = -10, and the box leaves the frame's edge as soon as the pointer
    // turns back.
    DragZoomBox(state, 390, 80);  // moves back by the pointer's step, not from the frame
    EXPECT_EQ(state.ZoomBox, (ZoomRect{166, 40, 266, 120}));
    EXPECT_EQ(state.ZoomLastMousePos, (PixelPoint{390, 80}));
}

TEST(ZoomBoxTest, DragStartedOutsideMovesThePartLastHoveredOver) {
    ZoomState state = StateWithBox({50, 40, 150, 120});
    ASSERT_EQ(HoverZoomBox(state, 150, 120), ZoomPointer::ResizeNwSe);
    // Leaving the box resets the pointer shape but keeps the mode, so the following drag still
    // holds the bottom-right corner.
    ASSERT_EQ(HoverZoomBox(state, 250, 10), ZoomPointer::Default);
    EXPECT_EQ(state.ZoomDragMode, DragBottomRight);
    DragZoomBox(state, 240, 20);  // too close to the top: only the right edge moves
    EXPECT_EQ(state.ZoomBox, (ZoomRect{50, 40, 240, 120}));
}

}  // namespace
}  // namespace talvane
