/*
 * Maps sample indices and ADC levels to pixels and lays out the frames that this mapping uses.
 * LayoutChannels derives the scales from the ranges already in the views, so it has to run again
 * after a range or the display's size changes. The row and column functions then only read those
 * fields, and pass their results through TruncToInt to stay within int.
 */
#include "core/display/TraceGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace talvane {

int TruncToInt(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

int ChannelColumn(const ChannelView& channel, double x) {
    // The distance is truncated before Left is added: -0.5 with Left 10 gives column 10, where
    // truncating the sum 9.5 would give 9. Adding in double keeps the sum from overflowing.
    return TruncToInt(TruncToInt((x - channel.xMin) * channel.xScale) +
                      static_cast<double>(channel.Left));
}

int ChannelRow(const ChannelView& channel, double v) {
    return TruncToInt(channel.Bottom -
                      static_cast<double>(TruncToInt((v - channel.yMin) * channel.yScale)));
}

int LevelRow(const ChannelView& channel, double level) {
    // Truncates after subtracting, unlike ChannelRow: a distance of 2.5 from Bottom 100 gives row
    // 97 here and 98 there.
    return TruncToInt(channel.Bottom - (level - channel.yMin) * channel.yScale);
}

std::optional<int> PlottedLevelRow(const ChannelView& channel, double level) {
    const double low = std::min<double>(channel.yMin, channel.yMax);
    const double high = std::max<double>(channel.yMin, channel.yMax);
    // Negated so that a NaN level counts as outside. The ordered low and high let an inverted
    // range work too.
    if (!(level >= low && level <= high))
        return std::nullopt;
    const int top = std::min(channel.Top, channel.Bottom);
    const int bottom = std::max(channel.Top, channel.Bottom);
    return std::clamp(LevelRow(channel, level), top, bottom);
}

std::optional<int> BaselineRow(const ChannelView& channel) {
    if (!(channel.yMin <= 0 && channel.yMax >= 0))
        return std::nullopt;
    const float distance = -channel.yMin * channel.yScale;
    return TruncToInt(channel.Bottom - static_cast<double>(TruncToInt(distance)));
}

namespace {

float Scale(int pixels, float from, float to) {
    double range = static_cast<double>(to) - from;
    return range == 0 ? 0.0f : static_cast<float>(pixels / range);
}

}  // namespace

void LayoutChannels(ChannelViews& channels, int count, int width, int height) {
    if (count < 1)
        return;
    // Integer division: 100 rows for 3 channels give 33 each and leave the remainder below the
    // last frame. One frame's Bottom is the next one's Top.
    int h = height / count;
    for (int c = 0; c < count && c < kMaxChannels; ++c) {
        ChannelView& channel = channels[c];
        channel.Left = 0;
        channel.Right = width;
        channel.Top = c * h;
        channel.Bottom = c * h + h;
        channel.xScale = Scale(channel.Right - channel.Left, channel.xMin, channel.xMax);
        channel.yScale = Scale(channel.Bottom - channel.Top, channel.yMin, channel.yMax);
    }
}

}  // namespace talvane
