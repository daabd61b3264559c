#pragma once

#include <QRect>
#include <QSize>

class QPainter;
class QPaintDevice;

#include "core/display/ChannelView.h"

namespace talvane {

class Experiment;

// The picture of the trace display, for reports: what the display shows, drawn anew at any
// size on any paint device.

// Where the traces go in a picture of `size` pixels drawn on `device`: the display's image of
// that size, pixel for pixel. A margin on its left holds the signal bars and a strip under it
// the time labels and the time bar. Empty when the size leaves no room for traces.
// `views` are the display's channel views (the ranges shown and the trace colour).
QRect DisplayPictureTraceArea(const QPaintDevice& device, QSize size, const Experiment& experiment,
                              const ChannelViews& views);

// Draws the display's picture on a white background filling (0, 0, size). On the trace area:
// the superimposed records in aqua, then the current record in blue, each clipped to its
// channel's frame as the display clips it, the channel names and the dotted 0 mV line. To the
// left of each channel, a signal bar of 10 units; under the traces, the times of the display's
// first and last sample ("%5.4g ms", without its padding blanks) and between them a time bar
// of 1 ms. A bar that would be taller or wider than its room, or shorter than a fortieth of its
// plot, stands for another value of the series 1, 2, 5, 10, ... instead (FitBarValue). Records
// are read into scratch copies: the experiment's sweep buffer, record header, file header and
// channel table are left as they were, and so are `views`. Records that cannot be read are
// left out.
void DrawDisplayPicture(QPainter& painter, QSize size, const Experiment& experiment,
                        const ChannelViews& views);

}  // namespace talvane
