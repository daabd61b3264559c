/*
 * Picks and moves the display's draggable lines in two steps that share a CursorDragState. The
 * hover compares the pointer with the column or row of each line and records its choice; the drag
 * reads that choice and maps the pointer back to a sample index or ADC level. A hover therefore
 * has to come before a drag, and the views need their frames and scales laid out by then.
 */
#include "core/display/CursorDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/display/TraceGeometry.h"

namespace talvane {

namespace {

// The difference is taken in 64 bits because a line's position can saturate at the int limits. A
// distance of 3 takes hold, 4 does not.
bool Near(int pointer, int line) {
    return std::llabs(static_cast<long long>(pointer) - line) < kCursorGrabDistance;
}

// The sample index (or ADC level) under a pointer `offset` pixels from the frame's origin
// edge, held within lo..hi: raised to trunc(lo) below lo, lowered to trunc(hi) above hi. A zero
// scale (a range of zero width) puts everything at lo.
int DraggedPosition(double offset, double scale, float lo, float hi) {
    // Inverts the mapping of the plot: offset 100 at 0.5 pixels per sample with lo 10 gives 210.
    int position =
        (scale == 0 || !std::isfinite(scale)) ? TruncToInt(lo) : TruncToInt(offset / scale + lo);
    if (static_cast<double>(position) < lo)
        position = TruncToInt(lo);
    if (static_cast<double>(position) > hi)
        position = TruncToInt(hi);
    return position;
}

}  // namespace

CursorPointer HoverCursorLines(CursorDragState& state, std::span<const ChannelView> views,
                               std::span<const TChannel> channels, int x, int y) {
    // Cleared on every hover, so a pointer that has left the lines can't drag the one chosen
    // before. ZeroLevelChannel may keep an old value, which is read only in ZeroLevel mode.
    state.Mode = CursorDragMode::Nothing;
    if (views.empty())
        return CursorPointer::Arrow;
    const ChannelView& channel0 = views[0];
    if (Near(x, ChannelColumn(channel0, channel0.ReadoutCursor))) {
        state.Mode = CursorDragMode::ReadoutCursor;
        return CursorPointer::ResizeHorizontal;
    }
    if (Near(x, ChannelColumn(channel0, channel0.ZeroTimeCursor))) {
        state.Mode = CursorDragMode::ZeroTimeCursor;
        return CursorPointer::ResizeHorizontal;
    }
    CursorPointer pointer = CursorPointer::Arrow;
    const size_t lines = std::min(views.size(), channels.size());
    for (int ch = 0; ch < static_cast<int>(lines); ++ch) {
        if (Near(y, LevelRow(views[ch], channels[ch].ZeroLevel))) {
            state.ZeroLevelChannel = ch;
            state.Mode = CursorDragMode::ZeroLevel;
            pointer = CursorPointer::ResizeVertical;
        }
    }
    return pointer;
}

CursorLineMove DragCursorLine(const CursorDragState& state, std::span<ChannelView> views,
                              std::span<const TChannel> channels, int x, int y) {
    CursorLineMove move;
    switch (state.Mode) {
        case CursorDragMode::ReadoutCursor:
        case CursorDragMode::ZeroTimeCursor: {
            if (views.empty())
                break;
            ChannelView& channel0 = views[0];
            // A reference, so the assignment below moves the cursor in the caller's view; From has
            // to be read before it.
            int32_t& cursor = state.Mode == CursorDragMode::ReadoutCursor ? channel0.ReadoutCursor
                                                                          : channel0.ZeroTimeCursor;
            move.Line = state.Mode;
            move.From = cursor;
            cursor = DraggedPosition(static_cast<double>(x) - channel0.Left, channel0.xScale,
                                     channel0.xMin, channel0.xMax);
            move.To = cursor;
            break;
        }
        case CursorDragMode::ZeroLevel: {
            const int c = state.ZeroLevelChannel;
            // The channel was chosen by an earlier hover, and the spans passed now may be shorter.
            if (c < 0 || c >= static_cast<int>(views.size()) ||
                c >= static_cast<int>(channels.size()))
                break;
            const ChannelView& view = views[c];
            move.Line = CursorDragMode::ZeroLevel;
            move.Channel = c;
            move.From = channels[c].ZeroLevel;
            // Rows grow downward, so the offset is taken up from Bottom: Bottom 200, y 150, scale
            // 0.5 and yMin -100 give level 0.
            move.To = DraggedPosition(static_cast<double>(view.Bottom) - y, view.yScale, view.yMin,
                                      view.yMax);
            break;
        }
        case CursorDragMode::Nothing:
            break;
    }
    return move;
}

}  // namespace talvane
