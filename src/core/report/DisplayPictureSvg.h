#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/display/CalibrationBars.h"
#include "core/display/ChannelView.h"
#include "core/recording/RecordingConstants.h"

namespace talvane {

class Experiment;

// The picture of the trace display as SVG text, width x height pixels (1/96 inch each): what
// the window's picture of the display shows, for the browser edition, which has no font
// metrics of its own in its core. A white background; on the trace area the superimposed
// records in aqua, then the current record in blue, a polyline for every pen-down run of
// every sample (TracePoints, as the display places them), each channel's inside a clip path
// of its frame; the channel names; once a record is stored, the channel scales
// (LayOutChannelScales); the dotted 0 mV line in the colour of the last trace drawn. A margin
// on the left holds a signal bar of 10 units per channel, the strip under the traces the
// times of the first and last sample shown ("%5.4g ms", without its padding) and a time bar
// of 1 ms between them; bars are fitted to their plot as the window fits them (SignalBar,
// TimeBar), and labelled with SignalBarLabel and TimeBarLabel.
//
// Text widths are not measured: the margin and the room of the time bar are sized for a
// generous estimate of the type's width, and labels are anchored at their start, end or
// middle, so they stand right in any font. Outside text (channel names and units) is made
// printable and escaped (Printable, HtmlText): nothing read from a file becomes markup.
// `views` are the display's channel views (the ranges shown); they and the experiment are
// left as they were. Records that cannot be read are left out. A size that leaves no room for
// traces gives the white picture alone.
std::string DisplayPictureSvg(const Experiment& experiment, const ChannelViews& views, int width,
                              int height);

// The records a picture draws: `Others` in aqua, in order, then `Current` in blue (0: none).
struct PictureRecords {
    std::vector<int> Others;
    int Current = 0;
};
// The records the display superimposes, and the current one among them.
PictureRecords DisplayedPictureRecords(const Experiment& experiment);

// The picture of `records` (a lab report's, say) in `views`, named `name` for a screen
// reader; the display's picture is DisplayPictureSvg(experiment, views, width, height,
// DisplayedPictureRecords(experiment), "Membrane potential display").
std::string DisplayPictureSvg(const Experiment& experiment, const ChannelViews& views, int width,
                              int height, const PictureRecords& records, std::string_view name);

// What the window's picture and the SVG alike take from the experiment: the channels drawn
// (the file's count, 1 to kMaxChannels), the sampling interval of the time axis, s (the
// current record's, or the file's before a record was read), and the time of sample
// `sampleIndex` as the display's label gives it, without the blanks that pad it ("10.23 ms").
int PictureChannelCount(const Experiment& experiment);
float PictureInterval(const Experiment& experiment);
std::string PictureTimeLabel(const Experiment& experiment, double sampleIndex);

// The signal bars in a picture's left margin, as the window's picture and the SVG lay them out.
struct PictureSignalBars {
    int Margin = 0;  // the trace area's left edge: 0 when there are no bars
    std::array<std::optional<CalibrationBar>, kMaxChannels> Bars;
    // Each bar's SignalBarLabel, its runs of blanks made single and none at its ends.
    std::array<std::string, kMaxChannels> Labels;
};
// The bars of the first `channelCount` of `channels`, laid out over the picture's whole width
// and the traces' `height` (the bars follow the height alone), each fitted to its plot (SignalBar,
// at least ShortestPictureBar long), and the margin that holds the widest label (`textWidth`
// measures a label in the bars' type, pixels) beside its bar. A picture too narrow for that margin
// (half its width or more) has no bars.
PictureSignalBars LayOutPictureSignalBars(const Experiment& experiment,
                                          const ChannelViews& channels, int channelCount, int width,
                                          int height,
                                          const std::function<int(const std::string&)>& textWidth);

}  // namespace talvane
