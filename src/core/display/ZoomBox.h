#pragma once

#include "core/datafile/DataRecords.h"
#include "core/display/TraceGeometry.h"
#include "core/display/TracePoints.h"

namespace talvane {

// The magnification box in preview pixels; each edge is the row or column the outline sits on.
struct ZoomRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const ZoomRect&, const ZoomRect&) = default;
};

// The part of the box a drag moves.
enum ZoomDragModes : int {
    DragTopLeft = 0,
    DragTopRight = 1,
    DragBottomLeft = 2,
    DragBottomRight = 3,
    DragLeft = 4,
    DragRight = 5,
    DragTop = 6,
    DragBottom = 7,
    DragWholeBox = 8,
};

// Pointer shape shown while hovering over the preview.
enum class ZoomPointer {
    Default,
    ResizeNwSe,  // diagonal, north-west to south-east
    ResizeNeSw,  // diagonal, north-east to south-west
    ResizeHorizontal,
    ResizeVertical,
    Move,  // four-way
};

// A drag never makes the box this many pixels wide or high, or fewer.
inline constexpr int kMinZoomBoxSize = 10;
// Distance (pixels; city-block at a corner) within which the pointer takes hold of a corner or
// an edge.
inline constexpr int kZoomGrip = 10;

// The magnification dialog's state between events.
struct ZoomState {
    ChannelView ZoomChannel;  // full-scale copy of channel 0 in the preview's plot frame
    ZoomRect ZoomBox;
    int ZoomDragMode = DragTopLeft;  // kept from one use of the dialog to the next
    bool ZoomButtonDown = false;
    PixelPoint ZoomLastMousePos;  // pointer at the previous step of a whole-box drag
};

// Channel 0 at full scale (samples 0..numSamples, ADC levels -2048..2047) in the plot frame of
// a width x height preview: a margin of a fiftieth of each dimension. Scales are computed.
ChannelView MakeZoomChannel(const ChannelView& channel0, int numSamples, int width, int height);

// xScale, yScale from the frame and the ranges; a range of zero width gives a scale of 0.
void ComputeZoomScales(ChannelView& zoomChannel);

// The box around the ranges that `shown` displays, in the pixels of `zoomChannel`.
ZoomRect ZoomBoxFromRanges(const ChannelView& zoomChannel, const ChannelView& shown);

// Where channel 0's trace goes in a width x height preview: the zoom channel's mapping with
// the whole coordinate truncated, held inside the preview rather than the plot frame, as the
// top level (2047) falls one row above the frame.
TraceFrame ZoomTraceFrame(const ChannelView& zoomChannel, int width, int height);

// The pointer at (x, y) with no button held: picks the part of the box a drag will move
// (corners before edges before the inside) and returns the pointer shape. Outside every part
// the drag mode is left as it was.
ZoomPointer HoverZoomBox(ZoomState& state, int x, int y);

// One step of a drag to (x, y): moves the part of the box selected by ZoomDragMode, keeping
// the box more than kMinZoomBoxSize pixels wide and high and inside the plot frame.
void DragZoomBox(ZoomState& state, int x, int y);

// Makes the part inside `box` the display range: the time range of the first `numChannels`
// channels and the level range of channel 0. An axis whose scale is 0 is left unchanged.
void ApplyZoomBox(const ChannelView& zoomChannel, const ZoomRect& box, ChannelViews& channels,
                  int numChannels);

}  // namespace talvane
