#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/datafile/DataRecords.h"
#include "core/display/ChannelView.h"
#include "core/display/TraceGeometry.h"

namespace talvane {

// The scales the trace display draws inside each channel's frame, laid out without a painter:
// the window, its picture and the browser edition draw the same marks, each with its own type.

// Length of a scale's tick and the gap between a tick and its label, device units.
inline constexpr int kScaleTickLength = 4;
inline constexpr int kScaleTickGap = 2;
// The scales' colour: dark grey.
inline constexpr Rgb kScaleColour{80, 80, 80};

// The size of text in the scales' type, in device units.
struct ScaleTextMetrics {
    int Height = 0;                                // a line's height
    std::function<int(const std::string&)> Width;  // a text's advance
};

// A label on white in a box of its text's width and the type's height: right-aligned in it on
// the signal scale, centred on the time scale.
struct ScaleLabel {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::string Text;
    int Right() const { return Left + Width - 1; }
    int Bottom() const { return Top + Height - 1; }
    friend bool operator==(const ScaleLabel&, const ScaleLabel&) = default;
};

// A tick (a line, both ends drawn) and its label, if it has room.
struct ScaleMark {
    PixelPoint From, To;
    std::optional<ScaleLabel> Label;
    friend bool operator==(const ScaleMark&, const ScaleMark&) = default;
};

// Drawn in this order, each tick before its label: a label's white box may cover a tick drawn
// before it.
struct ChannelScaleMarks {
    std::vector<ScaleMark> Signal;
    std::vector<ScaleMark> Time;
};

// The channel's scales in its frame (`channel`, a view of `calibration`): along the right edge
// a tick kScaleTickLength long at each value of SignalTicks (at least two lines of type apart),
// each labelled with ScaleTickLabel, the topmost with the channel's units after a blank, the label
// clamped into the frame; along the bottom edge a tick at each value of TimeTicks (ms from the
// record's first sample, `msPerSample` apart; at least the width of "000.0 ms" and a line
// apart), its label centred over it within the frame, left out where it would come within a
// line's height of the label before or over a signal label; the first label drawn carries
// " ms". Nothing without a sampling interval, or in a frame narrower than four lines of type
// or lower than three.
ChannelScaleMarks LayOutChannelScales(const TChannel& calibration, const ChannelView& channel,
                                      double msPerSample, char decimalSeparator,
                                      const ScaleTextMetrics& metrics);

}  // namespace talvane
