/*
 * Paints trace runs and channel scales on the QPainter the caller hands in. Where the scale marks
 * and labels go is decided by LayOutChannelScales, which measures text through a callback, and the
 * code here draws the marks it returns. DrawTraceRun uses the pen as the caller set it, while
 * DrawChannelScales sets its own pen and font and puts the painter's state back.
 */
#include "gui/display/TracePainting.h"

#include <algorithm>
#include <string>

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include "core/display/ChannelScales.h"

namespace talvane {

void DrawTraceRun(QPainter& painter, TraceRun run, QPolygon& buffer) {
    // Sized to this run exactly, so points left from a longer earlier run are not drawn.
    buffer.resize(static_cast<qsizetype>(run.size()));
    std::transform(run.begin(), run.end(), buffer.begin(),
                   [](PixelPoint point) { return QPoint(point.x, point.y); });
    painter.drawPolyline(buffer);
}

QRect DrawChannelScales(QPainter& painter, const TChannel& calibration, const ChannelView& channel,
                        double msPerSample, char decimalSeparator) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(7);
    const QFontMetrics metrics(font, painter.device());
    const ScaleTextMetrics textMetrics{
        metrics.height(), [&metrics](const std::string& text) {
            return metrics.horizontalAdvance(QString::fromStdString(text));
        }};
    const ChannelScaleMarks marks =
        LayOutChannelScales(calibration, channel, msPerSample, decimalSeparator, textMetrics);
    // Leaves before save(), so no restore() is owed.
    if (marks.Signal.empty() && marks.Time.empty())
        return {};

    painter.save();
    painter.setFont(font);
    QPen pen(QColor(kScaleColour.Red, kScaleColour.Green, kScaleColour.Blue), 1);
    // A cosmetic pen keeps its width whatever scaling the painter applies.
    pen.setCosmetic(true);
    painter.setPen(pen);
    // Starts null, so the first union yields just the first mark's rectangle.
    QRect drawn;
    const auto draw = [&](const ScaleMark& mark, Qt::Alignment alignment) {
        const QPoint from(mark.From.x, mark.From.y), to(mark.To.x, mark.To.y);
        painter.drawLine(from, to);
        drawn |= QRect(from, to).normalized();
        if (!mark.Label)
            return;
        const ScaleLabel& label = *mark.Label;
        const QRect box(label.Left, label.Top, label.Width, label.Height);
        // On white, as the channel's name: drawn again, a label looks the same.
        painter.fillRect(box, Qt::white);
        painter.drawText(box, alignment | Qt::TextSingleLine, QString::fromStdString(label.Text));
        drawn |= box;
    };
    for (const ScaleMark& mark : marks.Signal)
        draw(mark, Qt::AlignRight | Qt::AlignVCenter);
    for (const ScaleMark& mark : marks.Time)
        draw(mark, Qt::AlignCenter);
    painter.restore();
    return drawn;
}

}  // namespace talvane
