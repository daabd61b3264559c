#pragma once

#include <optional>

#include "core/display/ChannelView.h"

namespace talvane {

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// Truncation toward zero that is defined for every double: values beyond the int range
// saturate and NaN gives 0. Device coordinates come from user-set ranges and file values,
// so a plain cast could be undefined.
int TruncToInt(double value);

// Column of sample index x: trunc((x - xMin) x xScale) + Left.
int ChannelColumn(const ChannelView& channel, double x);
// Row of ADC level v as a trace point: Bottom - trunc((v - yMin) x yScale).
int ChannelRow(const ChannelView& channel, double v);
inline PixelPoint ChannelPoint(const ChannelView& channel, double x, double v) {
    return {ChannelColumn(channel, x), ChannelRow(channel, v)};
}
// Row of a horizontal line at ADC level `level` (zero level, 0 mV): trunc(Bottom - (level -
// yMin) x yScale).
int LevelRow(const ChannelView& channel, double level);

// LevelRow when `level` lies within the plotted range yMin..yMax, held within Top..Bottom;
// empty when the level is outside the plot, so that a line at it is left out.
std::optional<int> PlottedLevelRow(const ChannelView& channel, double level);

// Row of the display's dotted line at ADC level 0 (0 mV): Bottom - trunc(-yMin x yScale), the
// product taken in single precision. Empty when 0 lies outside yMin..yMax.
std::optional<int> BaselineRow(const ChannelView& channel);

// Lays out `count` channel frames one above the other in an area of width x height pixels and
// computes their scales. A range of zero width leaves that scale at 0 instead of dividing by
// zero.
void LayoutChannels(ChannelViews& channels, int count, int width, int height);

}  // namespace talvane
