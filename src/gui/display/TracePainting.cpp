#include "gui/display/TracePainting.h"

#include <algorithm>

namespace talvane {

void DrawTraceRun(QPainter& painter, TraceRun run, QPolygon& buffer) {
    buffer.resize(static_cast<qsizetype>(run.size()));
    std::transform(run.begin(), run.end(), buffer.begin(),
                   [](PixelPoint point) { return QPoint(point.x, point.y); });
    painter.drawPolyline(buffer);
}

}  // namespace talvane
