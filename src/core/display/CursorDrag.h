#pragma once

#include <span>

#include "core/datafile/DataRecords.h"
#include "core/display/ChannelView.h"

namespace talvane {

// The lines the mouse drags over the trace display: the readout cursor and the t0 cursor
// (vertical, at a sample index of channel 0) and each channel's zero level (horizontal, at an
// ADC level). The cursors live in the view (ChannelView); the zero levels are the data file's
// (TChannel). This is what a drag needs between events.

// What a drag moves.
enum class CursorDragMode { ReadoutCursor, ZeroTimeCursor, ZeroLevel, Nothing };

// The pointer shape over the display: the arrow, or a resize arrow over a line it can move.
enum class CursorPointer { Arrow, ResizeHorizontal, ResizeVertical };

// A pointer closer than this (pixels) to a line takes hold of it.
inline constexpr int kCursorGrabDistance = 4;

struct CursorDragState {
    CursorDragMode Mode = CursorDragMode::Nothing;  // chosen by the last hover before a press
    int ZeroLevelChannel = 0;                       // the channel whose zero level Mode moves
};

// One step of a drag: the line that moved, from and to a sample index (cursors) or an ADC level
// (zero level). Line is Nothing when nothing moved.
struct CursorLineMove {
    CursorDragMode Line = CursorDragMode::Nothing;
    int Channel = 0;  // the zero level's channel
    int From = 0;
    int To = 0;
};

// The pointer at (x, y) in display pixels with no button held: picks the line a drag will move
// and returns the pointer shape. The readout cursor comes before the t0 cursor, and both before
// the zero levels, of which the last channel within reach wins. `views` are the channels laid
// out on the display, `channels` their calibration (zero levels); the cursors use channel 0's
// frame.
CursorPointer HoverCursorLines(CursorDragState& state, std::span<const ChannelView> views,
                               std::span<const TChannel> channels, int x, int y);

// One step of a drag to (x, y): the line chosen by the hover moves under the pointer, held
// within the displayed range (raised to trunc(min), lowered to trunc(max)); a range of zero
// width holds it at its minimum. A cursor moves in `views`; a zero level is the data file's, so
// the move only says where it goes (To) and the caller sets it in the experiment
// (Experiment::SetZeroLevel). A zero-level channel outside `views` or `channels` moves nothing.
CursorLineMove DragCursorLine(const CursorDragState& state, std::span<ChannelView> views,
                              std::span<const TChannel> channels, int x, int y);

}  // namespace talvane
