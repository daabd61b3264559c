#include "core/display/ZoomBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace talvane {

namespace {

float ZoomScale(int pixels, float from, float to) {
    double range = static_cast<double>(to) - from;
    return range == 0 ? 0.0f : static_cast<float>(pixels / range);
}

bool Usable(float scale) {
    return scale != 0 && std::isfinite(scale);
}

// Distances in 64 bits: box edges may be saturated ints.
long long Distance(long long a, long long b) {
    return std::llabs(a - b);
}

bool Between(long long low, long long value, long long high) {
    return low <= value && value <= high;
}

ZoomPointer PointerOf(int mode) {
    switch (mode) {
        case DragTopLeft:
        case DragBottomRight:
            return ZoomPointer::ResizeNwSe;
        case DragTopRight:
        case DragBottomLeft:
            return ZoomPointer::ResizeNeSw;
        case DragLeft:
        case DragRight:
            return ZoomPointer::ResizeHorizontal;
        case DragTop:
        case DragBottom:
            return ZoomPointer::ResizeVertical;
        case DragWholeBox:
            return ZoomPointer::Move;
        default:
            return ZoomPointer::Default;
    }
}

bool MovesTop(int mode) {
    return mode == DragTopLeft || mode == DragTopRight || mode == DragTop;
}
bool MovesBottom(int mode) {
    return mode == DragBottomLeft || mode == DragBottomRight || mode == DragBottom;
}
bool MovesLeft(int mode) {
    return mode == DragTopLeft || mode == DragBottomLeft || mode == DragLeft;
}
bool MovesRight(int mode) {
    return mode == DragTopRight || mode == DragBottomRight || mode == DragRight;
}

// Moves [low, high] by `delta` keeping its length, stopping where it meets the frame. The
// result is confined to the frame, as every edge is after a drag step.
void Shift(int& low, int& high, long long delta, int frameLow, int frameHigh) {
    const long long size = static_cast<long long>(high) - low;
    const long long newHigh =
        std::min(std::max(low + delta, static_cast<long long>(frameLow)) + size,
                 static_cast<long long>(frameHigh));
    auto confine = [frameLow, frameHigh](long long value) {
        return static_cast<int>(
            std::clamp(value, static_cast<long long>(frameLow), static_cast<long long>(frameHigh)));
    };
    high = confine(newHigh);
    low = confine(newHigh - size);
}

}  // namespace

ChannelView MakeZoomChannel(const ChannelView& channel0, int numSamples, int width, int height) {
    ChannelView zoom = channel0;
    zoom.xMin = 0;
    zoom.xMax = static_cast<float>(numSamples);
    zoom.yMin = kAdcMinLevel;
    zoom.yMax = kAdcMaxLevel;
    zoom.Left = width / 50;
    zoom.Right = width - width / 50;
    zoom.Top = height / 50;
    zoom.Bottom = height - height / 50;
    ComputeZoomScales(zoom);
    return zoom;
}

void ComputeZoomScales(ChannelView& zoomChannel) {
    zoomChannel.xScale =
        ZoomScale(zoomChannel.Right - zoomChannel.Left, zoomChannel.xMin, zoomChannel.xMax);
    zoomChannel.yScale =
        ZoomScale(zoomChannel.Bottom - zoomChannel.Top, zoomChannel.yMin, zoomChannel.yMax);
}

ZoomRect ZoomBoxFromRanges(const ChannelView& zoomChannel, const ChannelView& shown) {
    return {ChannelColumn(zoomChannel, shown.xMin), ChannelRow(zoomChannel, shown.yMax),
            ChannelColumn(zoomChannel, shown.xMax), ChannelRow(zoomChannel, shown.yMin)};
}

TraceFrame ZoomTraceFrame(const ChannelView& zoomChannel, int width, int height) {
    TraceFrame frame = ChannelTraceFrame(zoomChannel, PixelRounding::Coordinates);
    frame.ClipLeft = 0;
    frame.ClipTop = 0;
    frame.ClipRight = width - 1;
    frame.ClipBottom = height - 1;
    return frame;
}

ZoomPointer HoverZoomBox(ZoomState& state, int x, int y) {
    const ZoomRect& b = state.ZoomBox;
    auto nearCorner = [x, y](int cornerX, int cornerY) {
        return Distance(x, cornerX) + Distance(y, cornerY) < kZoomGrip;
    };
    int mode = -1;
    if (nearCorner(b.Left, b.Top)) {
        mode = DragTopLeft;
    } else if (nearCorner(b.Right, b.Top)) {
        mode = DragTopRight;
    } else if (nearCorner(b.Left, b.Bottom)) {
        mode = DragBottomLeft;
    } else if (nearCorner(b.Right, b.Bottom)) {
        mode = DragBottomRight;
    } else if (Distance(x, b.Left) < kZoomGrip && Between(b.Top, y, b.Bottom)) {
        mode = DragLeft;
    } else if (Distance(x, b.Right) < kZoomGrip && Between(b.Top, y, b.Bottom)) {
        mode = DragRight;
    } else if (Distance(y, b.Top) < kZoomGrip && Between(b.Left, x, b.Right)) {
        mode = DragTop;
    } else if (Distance(y, b.Bottom) < kZoomGrip && Between(b.Left, x, b.Right)) {
        mode = DragBottom;
    } else if (b.Top < y && y < b.Bottom && b.Left < x && x < b.Right) {
        mode = DragWholeBox;
        state.ZoomLastMousePos = {x, y};
    }
    if (mode < 0)
        return ZoomPointer::Default;
    state.ZoomDragMode = mode;
    return PointerOf(mode);
}

void DragZoomBox(ZoomState& state, int x, int y) {
    ZoomRect& b = state.ZoomBox;
    const ChannelView& z = state.ZoomChannel;
    const int mode = state.ZoomDragMode;
    // The vertical edge of a corner moves first, then the horizontal one; each edge depends
    // only on the one opposite it.
    if (MovesLeft(mode) && static_cast<long long>(b.Right) - x > kMinZoomBoxSize)
        b.Left = x;
    if (MovesRight(mode) && static_cast<long long>(x) - b.Left > kMinZoomBoxSize)
        b.Right = x;
    if (MovesTop(mode) && static_cast<long long>(b.Bottom) - y > kMinZoomBoxSize)
        b.Top = y;
    if (MovesBottom(mode) && static_cast<long long>(y) - b.Top > kMinZoomBoxSize)
        b.Bottom = y;
    // The frame's bounds in order, so that a malformed frame cannot invert a clamp.
    const int frameLeft = std::min(z.Left, z.Right), frameRight = std::max(z.Left, z.Right);
    const int frameTop = std::min(z.Top, z.Bottom), frameBottom = std::max(z.Top, z.Bottom);
    if (mode == DragWholeBox) {
        Shift(b.Left, b.Right, static_cast<long long>(x) - state.ZoomLastMousePos.x, frameLeft,
              frameRight);
        Shift(b.Top, b.Bottom, static_cast<long long>(y) - state.ZoomLastMousePos.y, frameTop,
              frameBottom);
        state.ZoomLastMousePos = {x, y};
    }
    b.Left = std::clamp(b.Left, frameLeft, frameRight);
    b.Right = std::clamp(b.Right, frameLeft, frameRight);
    b.Top = std::clamp(b.Top, frameTop, frameBottom);
    b.Bottom = std::clamp(b.Bottom, frameTop, frameBottom);
}

void ApplyZoomBox(const ChannelView& zoomChannel, const ZoomRect& box, ChannelViews& channels,
                  int numChannels) {
    const ChannelView& z = zoomChannel;
    // Pixel offsets in double: a box built from extreme ranges may hold saturated edges.
    auto sample = [&z](int column) {
        return static_cast<float>((static_cast<double>(column) - z.Left) / z.xScale + z.xMin);
    };
    auto level = [&z](int row) {
        return static_cast<float>((static_cast<double>(z.Bottom) - row) / z.yScale + z.yMin);
    };
    if (Usable(z.xScale)) {
        const float xMin = sample(box.Left);
        const float xMax = sample(box.Right);
        for (int c = 0; c < std::clamp(numChannels, 0, kMaxChannels); ++c) {
            channels[c].xMin = xMin;
            channels[c].xMax = xMax;
        }
    }
    if (Usable(z.yScale)) {
        channels[0].yMin = level(box.Bottom);
        channels[0].yMax = level(box.Top);
    }
}

}  // namespace talvane
