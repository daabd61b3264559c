#include "gui/display/DisplayPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "core/app/Experiment.h"
#include "core/display/TraceGeometry.h"
#include "core/display/TracePoints.h"
#include "core/numbers/NumberFormat.h"
#include "gui/display/TracePainting.h"

namespace talvane {

namespace {

// Gap between the traces and the time labels, pixels, as on the window.
constexpr int kLabelGap = 2;

QColor ToQColor(const Rgb& rgb) {
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

QPen CosmeticPen(const QColor& color) {
    QPen pen(color, 1);
    pen.setCosmetic(true);
    return pen;
}

QFont NameFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

QFont TimeLabelFont() {
    QFont font = NameFont();
    font.setBold(true);
    return font;
}

int ChannelCount(const Experiment& experiment) {
    return std::clamp(static_cast<int>(experiment.FileHeader.NumChannels), 1, kMaxChannels);
}

QString TimeLabel(const Experiment& experiment, double sampleIndex) {
    double interval = experiment.CurrentRecord.Header.SampleInterval;
    if (!(std::isfinite(interval) && interval > 0))
        interval = experiment.FileHeader.SampleInterval;
    // The display's text without the blanks that pad it to a width: the picture aligns it.
    return QString::fromStdString(FormatNumbers("%5.4g ms", {sampleIndex * interval * 1000},
                                                experiment.decimalSeparator()))
        .trimmed();
}

}  // namespace

QRect DisplayPictureTraceArea(const QPaintDevice& device, QSize size) {
    QFontMetrics metrics(TimeLabelFont(), &device);
    const int height = size.height() - kLabelGap - metrics.height();
    if (size.width() <= 0 || height <= 0)
        return QRect();
    return QRect(0, 0, size.width(), height);
}

void DrawDisplayPicture(QPainter& painter, QSize size, const Experiment& experiment) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QRect area = painter.device() != nullptr
                           ? DisplayPictureTraceArea(*painter.device(), size)
                           : QRect(QPoint(0, 0), size);
    if (area.isEmpty()) {
        painter.restore();
        return;
    }

    // The frames laid out on the picture.
    const int channelCount = ChannelCount(experiment);
    ChannelTable channels = experiment.Channel;
    LayoutChannels(channels, channelCount, area.width(), area.height());
    const TFileHeader& header = experiment.FileHeader;
    // Each channel's trace as the display draws it from every sample: a picture may go to a
    // vector file, which keeps every point.
    std::array<TracePoints, kMaxChannels> tracePoints;
    QPolygon run;
    auto drawRecord = [&](int recordNum, const Rgb& color) {
        const std::optional<Record> record =
            recordNum >= 1 ? experiment.ReadRecord(recordNum) : std::nullopt;
        if (!record)
            return false;
        painter.setPen(CosmeticPen(ToQColor(color)));
        const auto drawRun = [&painter, &run](TraceRun points) {
            DrawTraceRun(painter, points, run);
        };
        for (int ch = 0; ch < std::min(channelCount, header.NumChannels); ++ch) {
            const ChannelSamples samples{record->Samples, header.NumChannels,
                                         channels[ch].SampleOffset, header.NumSamples};
            tracePoints[ch].Trace(ChannelTraceFrame(channels[ch], PixelRounding::Distances),
                                  samples, TraceDetail::EverySample, drawRun);
        }
        return true;
    };

    // The superimposed records, then the current one over them.
    const TDisplayedRecords& list = experiment.DisplayedRecords;
    int current = list.CurrentRecord;
    for (int i = 0; i < TDisplayedRecords::kSlots && list.Records[i] > 0; ++i) {
        if (list.Markers[i] == TDisplayedRecords::Current)
            current = list.Records[i];
    }
    QColor lastColor = ToQColor(experiment.Channel[0].Color);
    for (int i = 0; i < TDisplayedRecords::kSlots && list.Records[i] > 0; ++i) {
        if (list.Records[i] != current && drawRecord(list.Records[i], kAqua))
            lastColor = ToQColor(kAqua);
    }
    if (drawRecord(current, kBlue))
        lastColor = ToQColor(kBlue);

    // Channel names, black on white at the middle of each frame's left edge.
    QFont nameFont = NameFont();
    painter.setFont(nameFont);
    QFontMetrics nameMetrics(nameFont, painter.device());
    for (int ch = 0; ch < channelCount; ++ch) {
        const TChannel& channel = channels[ch];
        const QString name = QStringLiteral(" ") + QString::fromStdString(channel.ChannelName);
        const int top = TruncToInt((static_cast<double>(channel.Top) + channel.Bottom) / 2);
        const QRect box(channel.Left, top, nameMetrics.horizontalAdvance(name),
                        nameMetrics.height());
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    }

    // The dotted 0 mV line, in the colour of the last trace drawn.
    const TChannel& channel0 = channels[0];
    if (const std::optional<int> row = BaselineRow(channel0)) {
        const int y0 = *row;
        QPen dotted = CosmeticPen(lastColor);
        dotted.setStyle(Qt::CustomDashLine);
        dotted.setCapStyle(Qt::FlatCap);
        dotted.setDashPattern({1, 1});
        painter.setPen(dotted);
        painter.drawLine(channel0.Left, y0, channel0.Right, y0);
    }

    // The times of the first and last sample shown, under the traces.
    const QFont labelFont = TimeLabelFont();
    painter.setFont(labelFont);
    painter.setPen(Qt::black);
    const QRect strip(0, area.bottom() + 1 + kLabelGap, size.width(),
                      size.height() - area.height() - kLabelGap);
    painter.drawText(strip, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     TimeLabel(experiment, channel0.xMin));
    painter.drawText(strip, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                     TimeLabel(experiment, channel0.xMax));
    painter.restore();
}

}  // namespace talvane
