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

// Draws the channel's scales inside its frame (`channel`, a view of `calibration`) in small dark
// grey type on white (so that drawing them again changes nothing): along the right edge a short
// tick at each value of SignalTicks, labelled with it (the topmost with the channel's units), and
// along the bottom edge a tick at each value of TimeTicks (ms from the record's first sample,
// `msPerSample` apart), labelled the same way where the label has room (the first with "ms").
// Nothing without a calibration or a sampling interval. Returns the rectangle drawn over.
QRect DrawChannelScales(QPainter& painter, const TChannel& calibration, const ChannelView& channel,
                        double msPerSample, char decimalSeparator);

}  // namespace talvane
