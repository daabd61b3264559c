#pragma once

#include <QPainter>
#include <QPolygon>
#include <QRect>

#include "core/datafile/DataRecords.h"
#include "core/display/TracePoints.h"

namespace talvane {

// Draws one pen-down run of a trace as a polyline with the painter's pen. `buffer` holds the
// run's points for the painter and is reused from one run to the next.
void DrawTraceRun(QPainter& painter, TraceRun run, QPolygon& buffer);

// Draws the channel's scales inside its frame (`channel`, a view of `calibration`) in 7-point
// Arial, dark grey on white (so that drawing them again changes nothing): the ticks and labels
// of LayOutChannelScales, measured in that type on the painter's device. Returns the
// rectangle drawn over (empty when nothing was drawn).
QRect DrawChannelScales(QPainter& painter, const TChannel& calibration, const ChannelView& channel,
                        double msPerSample, char decimalSeparator);

}  // namespace talvane
