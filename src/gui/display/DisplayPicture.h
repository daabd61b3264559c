#pragma once

#include <QRect>
#include <QSize>

class QPainter;
class QPaintDevice;

namespace talvane {

class Experiment;

// The picture of the trace display, for reports: what the display shows, drawn anew at any
// size on any paint device.

// Where the traces go in a picture of `size` pixels drawn on `device`: the full width, above
// a strip that holds the time labels. Empty when the size leaves no room for traces.
QRect DisplayPictureTraceArea(const QPaintDevice& device, QSize size);

// Draws the display's picture on a white background filling (0, 0, size): the superimposed
// records in aqua, then the current record in blue, each clipped to its channel's frame as
// the display clips it, the channel names, the dotted 0 mV line and, under the traces, the
// times of the display's first and last sample ("%5.4g ms", without its padding blanks). Records
// are read into scratch copies: the experiment's sweep buffer, record header, file header and
// channel table are left as they were. Records that cannot be read are left out.
void DrawDisplayPicture(QPainter& painter, QSize size, const Experiment& experiment);

}  // namespace talvane
