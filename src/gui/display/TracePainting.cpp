#include "gui/display/TracePainting.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include "core/display/CalibrationBars.h"

namespace talvane {

void DrawTraceRun(QPainter& painter, TraceRun run, QPolygon& buffer) {
    buffer.resize(static_cast<qsizetype>(run.size()));
    std::transform(run.begin(), run.end(), buffer.begin(),
                   [](PixelPoint point) { return QPoint(point.x, point.y); });
    painter.drawPolyline(buffer);
}

namespace {

constexpr int kTickLength = 4;
constexpr int kTickGap = 2;
const QColor kScaleColour(80, 80, 80);

}  // namespace

QRect DrawChannelScales(QPainter& painter, const TChannel& calibration, const ChannelView& channel,
                        double msPerSample, char decimalSeparator) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(7);
    const QFontMetrics metrics(font, painter.device());
    const int textHeight = metrics.height();
    const QRect frame(QPoint(channel.Left, channel.Top), QPoint(channel.Right, channel.Bottom));
    if (!(msPerSample > 0) || frame.width() < 4 * textHeight || frame.height() < 3 * textHeight)
        return {};
    const std::vector<ScaleTick> signal = SignalTicks(calibration, channel, 2 * textHeight);
    const std::vector<ScaleTick> time = TimeTicks(
        channel, msPerSample, metrics.horizontalAdvance(QStringLiteral("000.0 ms")) + textHeight);
    const auto label = [decimalSeparator](double value) {
        return QString::fromStdString(ScaleTickLabel(value, decimalSeparator));
    };

    painter.save();
    painter.setFont(font);
    QPen pen(kScaleColour, 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    QRect drawn;
    std::vector<QRect> signalLabels;
    for (size_t i = 0; i < signal.size(); ++i) {
        const ScaleTick& tick = signal[i];
        painter.drawLine(channel.Right - kTickLength, tick.At, channel.Right, tick.At);
        QString text = label(tick.Value);
        if (i + 1 == signal.size())
            text += QStringLiteral(" ") + QString::fromStdString(calibration.ChannelUnits);
        const int width = metrics.horizontalAdvance(text);
        QRect box(channel.Right - kTickLength - kTickGap - width, tick.At - textHeight / 2, width,
                  textHeight);
        box.moveTop(std::clamp(box.top(), frame.top(), frame.bottom() - textHeight + 1));
        // On white, as the channel's name: drawn again, a label looks the same.
        painter.fillRect(box, Qt::white);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
        signalLabels.push_back(box);
        drawn |= box.adjusted(0, 0, kTickLength + kTickGap, 0);
    }
    QRect previous;
    for (const ScaleTick& tick : time) {
        painter.drawLine(tick.At, channel.Bottom - kTickLength, tick.At, channel.Bottom);
        drawn |= QRect(tick.At, channel.Bottom - kTickLength, 1, kTickLength + 1);
        // The unit goes with the first label drawn: the last one often has no room beside
        // the signal scale.
        QString text = label(tick.Value);
        if (!previous.isValid())
            text += QStringLiteral(" ms");
        const int width = metrics.horizontalAdvance(text);
        QRect box(tick.At - width / 2, channel.Bottom - kTickLength - kTickGap - textHeight, width,
                  textHeight);
        box.moveLeft(std::clamp(box.left(), frame.left(), frame.right() - width + 1));
        const bool crowded =
            (previous.isValid() && box.left() < previous.right() + textHeight) ||
            std::any_of(signalLabels.begin(), signalLabels.end(),
                        [&box](const QRect& other) { return other.intersects(box); });
        if (crowded)
            continue;
        painter.fillRect(box, Qt::white);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
        previous = box;
        drawn |= box;
    }
    painter.restore();
    return drawn;
}

}  // namespace talvane
