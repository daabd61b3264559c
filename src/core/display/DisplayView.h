#pragma once

#include "core/display/ChannelView.h"
#include "core/display/CursorDrag.h"

namespace talvane {

// What the trace display shows, as its owner keeps it between ticks: each channel's ranges,
// frame, cursors and readout, and the line the mouse drags. The display lays out the frames
// (InitDisplay); the sweep state machine sets the ranges on a new experiment and "Zoom Out",
// keeps the readout cursor on the range shown and computes the readout.
struct DisplayView {
    ChannelViews Channel;
    CursorDragState CursorDrag;
};

}  // namespace talvane
