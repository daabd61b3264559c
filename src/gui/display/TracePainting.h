#pragma once

#include <QPainter>
#include <QPolygon>

#include "core/display/TracePoints.h"

namespace talvane {

// Draws one pen-down run of a trace as a polyline with the painter's pen. `buffer` holds the
// run's points for the painter and is reused from one run to the next.
void DrawTraceRun(QPainter& painter, TraceRun run, QPolygon& buffer);

}  // namespace talvane
