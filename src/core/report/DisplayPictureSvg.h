#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/display/ChannelView.h"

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

}  // namespace talvane
