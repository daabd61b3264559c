/*
 * Places the ticks and label boxes of a channel's two scales, drawing nothing itself. Positions
 * come from SignalTicks and TimeTicks, text sizes from the caller's metrics. The signal scale has
 * to be finished first, because a time label is dropped when its box meets a signal label.
 */
#include "core/display/ChannelScales.h"

#include <algorithm>

#include "core/display/CalibrationBars.h"

namespace talvane {

namespace {

// `value` held within lo..hi; lo when the range is empty.
int Hold(int value, int lo, int hi) {
    return std::max(lo, std::min(value, hi));
}

// Edges are inclusive: a box with Left 0 and Width 10 ends at 9, so one starting at 10 is clear of
// it. A box without area overlaps nothing.
bool Overlap(const ScaleLabel& a, const ScaleLabel& b) {
    return a.Width > 0 && a.Height > 0 && b.Width > 0 && b.Height > 0 && a.Left <= b.Right() &&
           b.Left <= a.Right() && a.Top <= b.Bottom() && b.Top <= a.Bottom();
}

}  // namespace

ChannelScaleMarks LayOutChannelScales(const TChannel& calibration, const ChannelView& channel,
                                      double msPerSample, char decimalSeparator,
                                      const ScaleTextMetrics& metrics) {
    ChannelScaleMarks marks;
    const int textHeight = metrics.Height;
    const int frameWidth = channel.Right - channel.Left + 1;
    const int frameHeight = channel.Bottom - channel.Top + 1;
    // The negated test refuses NaN as well, and calling an empty Width would throw. Type 10 high
    // needs a frame of at least 40 x 30.
    if (!(msPerSample > 0) || !metrics.Width || frameWidth < 4 * textHeight ||
        frameHeight < 3 * textHeight)
        return marks;
    const std::vector<ScaleTick> signal = SignalTicks(calibration, channel, 2 * textHeight);
    const std::vector<ScaleTick> time =
        TimeTicks(channel, msPerSample, metrics.Width("000.0 ms") + textHeight);

    for (size_t i = 0; i < signal.size(); ++i) {
        const ScaleTick& tick = signal[i];
        std::string text = ScaleTickLabel(tick.Value, decimalSeparator);
        if (i + 1 == signal.size())
            text += " " + calibration.ChannelUnits;
        const int width = metrics.Width(text);
        // With Bottom 100 and type 10 high, a tick at 98 asks for top 93 and gets 91, so the box
        // ends on row 100.
        const int top =
            Hold(tick.At - textHeight / 2, channel.Top, channel.Bottom - textHeight + 1);
        marks.Signal.push_back({{channel.Right - kScaleTickLength, tick.At},
                                {channel.Right, tick.At},
                                ScaleLabel{channel.Right - kScaleTickLength - kScaleTickGap - width,
                                           top, width, textHeight, std::move(text)}});
    }
    std::optional<ScaleLabel> previous;  // the last label drawn
    for (const ScaleTick& tick : time) {
        // The tick is stored before its label is judged, so a crowded label still leaves its tick.
        ScaleMark& mark = marks.Time.emplace_back(
            ScaleMark{{tick.At, channel.Bottom - kScaleTickLength}, {tick.At, channel.Bottom}, {}});
        // The unit goes with the first label drawn: the last one often has no room beside
        // the signal scale.
        std::string text = ScaleTickLabel(tick.Value, decimalSeparator);
        if (!previous)
            text += " ms";
        const int width = metrics.Width(text);
        const ScaleLabel label{Hold(tick.At - width / 2, channel.Left, channel.Right - width + 1),
                               channel.Bottom - kScaleTickLength - kScaleTickGap - textHeight,
                               width, textHeight, std::move(text)};
        // Spacing counts from the last label kept: with its Right() at 50 and type 10 high, Left
        // 59 is crowded and 60 is not.
        const bool crowded =
            (previous && label.Left < previous->Right() + textHeight) ||
            std::any_of(marks.Signal.begin(), marks.Signal.end(),
                        [&label](const ScaleMark& m) { return Overlap(*m.Label, label); });
        if (crowded)
            continue;
        mark.Label = label;
        previous = label;
    }
    return marks;
}

}  // namespace talvane
