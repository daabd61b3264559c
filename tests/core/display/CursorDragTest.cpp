#include "core/display/CursorDrag.h"

#include <gtest/gtest.h>

#include <span>

namespace talvane {
namespace {

// Two pixels per sample from sample 100 at column 0, four levels per pixel from level -600 at
// row 300: sample s is at column 2 (s - 100), level v at row trunc(300 - (v + 600) / 4). The
// readout cursor (sample 150) is at column 100, the t0 cursor (120) at column 40, the zero
// level (0) at row 150.
ChannelViews Views() {
    ChannelViews channels{};
    for (ChannelView& c : channels) {
        c.Left = 0;
        c.Right = 400;
        c.Top = 0;
        c.Bottom = 300;
        c.xMin = 100;
        c.xMax = 300;
        c.xScale = 2.0f;
        c.yMin = -600;
        c.yMax = 600;
        c.yScale = 0.25f;
        c.ReadoutCursor = 150;
        c.ZeroTimeCursor = 120;
    }
    return channels;
}

// Both zero levels at level 0.
const ChannelTable kCalibration{};

TEST(CursorDragTest, HoverPicksTheLineWithinReach) {
    struct Case {
        const char* Name;
        int X, Y;
        int ReadoutCursor;
        int LaidOut;  // channels on the display
        CursorDragMode Mode;
        CursorPointer Pointer;
        int ZeroLevelChannel;  // 7 when left as it was
    };
    using M = CursorDragMode;
    using P = CursorPointer;
    const Case cases[] = {
        {"3 right of the readout cursor", 103, 10, 150, 1, M::ReadoutCursor, P::ResizeHorizontal,
         7},
        {"3 left of the readout cursor", 97, 10, 150, 1, M::ReadoutCursor, P::ResizeHorizontal, 7},
        {"4 right of the readout cursor", 104, 10, 150, 1, M::Nothing, P::Arrow, 7},
        {"t0 cursor, over the zero level", 37, 150, 150, 1, M::ZeroTimeCursor, P::ResizeHorizontal,
         7},
        {"both cursors within reach: readout", 41, 10, 121, 1, M::ReadoutCursor,
         P::ResizeHorizontal, 7},
        {"3 above the zero level", 250, 147, 150, 1, M::ZeroLevel, P::ResizeVertical, 0},
        {"3 below the zero level", 250, 153, 150, 1, M::ZeroLevel, P::ResizeVertical, 0},
        {"4 above the zero level", 250, 146, 150, 1, M::Nothing, P::Arrow, 7},
        {"two zero levels on one row: the last", 250, 150, 150, 2, M::ZeroLevel, P::ResizeVertical,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ChannelViews channels = Views();
        channels[0].ReadoutCursor = c.ReadoutCursor;
        CursorDragState state{.Mode = CursorDragMode::ReadoutCursor, .ZeroLevelChannel = 7};
        const CursorPointer pointer =
            HoverCursorLines(state, std::span<const ChannelView>(channels.data(), c.LaidOut),
                             kCalibration, c.X, c.Y);
        EXPECT_EQ(state.Mode, c.Mode);
        EXPECT_EQ(pointer, c.Pointer);
        EXPECT_EQ(state.ZeroLevelChannel, c.ZeroLevelChannel);
    }
}

TEST(CursorDragTest, ADragMovesTheLineUnderThePointerWithinTheRange) {
    struct Case {
        const char* Name;
        CursorDragMode Mode;
        int X, Y;
        float Min;  // xMin or yMin
        int From, To;
    };
    using M = CursorDragMode;
    const Case cases[] = {
        {"readout cursor", M::ReadoutCursor, 200, 0, 100, 150, 200},
        {"readout cursor, half a sample on", M::ReadoutCursor, 201, 0, 100, 150, 200},
        {"readout cursor past the right end", M::ReadoutCursor, 1000, 0, 100, 150, 300},
        {"readout cursor past the left end", M::ReadoutCursor, -50, 0, 100, 150, 100},
        // Raised to trunc(xMin), which lies below xMin.
        {"past a left end between samples", M::ReadoutCursor, -50, 0, 100.7f, 150, 100},
        {"t0 cursor", M::ZeroTimeCursor, 300, 0, 100, 120, 250},
        {"zero level", M::ZeroLevel, 0, 100, -600, 0, 200},
        {"zero level past the top", M::ZeroLevel, 0, -10, -600, 0, 600},
        {"zero level past the bottom", M::ZeroLevel, 0, 400, -600, 0, -600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ChannelViews channels = Views();
        if (c.Mode == M::ZeroLevel)
            channels[1].yMin = c.Min;
        else
            channels[0].xMin = c.Min;
        const CursorDragState state{.Mode = c.Mode, .ZeroLevelChannel = 1};
        const CursorLineMove move = DragCursorLine(state, channels, kCalibration, c.X, c.Y);
        EXPECT_EQ(move.Line, c.Mode);
        EXPECT_EQ(move.From, c.From);
        EXPECT_EQ(move.To, c.To);
        if (c.Mode == M::ZeroLevel) {
            // The zero level is the file's: the move names it, the caller sets it.
            EXPECT_EQ(move.Channel, 1);
            EXPECT_EQ(channels[0].ReadoutCursor, 150);
            EXPECT_EQ(channels[0].ZeroTimeCursor, 120);
        } else {
            const int moved =
                c.Mode == M::ReadoutCursor ? channels[0].ReadoutCursor : channels[0].ZeroTimeCursor;
            EXPECT_EQ(moved, c.To);
        }
    }
}

TEST(CursorDragTest, NothingMovesWithoutALineOrOverARangeOfZeroWidth) {
    ChannelViews channels = Views();
    CursorLineMove move =
        DragCursorLine({.Mode = CursorDragMode::Nothing}, channels, kCalibration, 10, 10);
    EXPECT_EQ(move.Line, CursorDragMode::Nothing);
    move = DragCursorLine({.Mode = CursorDragMode::ZeroLevel, .ZeroLevelChannel = 2}, channels,
                          kCalibration, 10, 10);
    EXPECT_EQ(move.Line, CursorDragMode::Nothing);
    EXPECT_EQ(channels[0].ReadoutCursor, 150);

    // A range of zero width has no scale: the line stays at the range's minimum.
    channels[0].xMin = channels[0].xMax = 180;
    channels[0].xScale = 0;
    move = DragCursorLine({.Mode = CursorDragMode::ReadoutCursor}, channels, kCalibration, 350, 10);
    EXPECT_EQ(move.To, 180);
}

}  // namespace
}  // namespace talvane
