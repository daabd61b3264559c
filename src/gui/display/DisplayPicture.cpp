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
#include "core/display/CalibrationBars.h"
#include "core/display/TraceGeometry.h"
#include "core/display/TracePoints.h"
#include "core/report/DisplayPictureSvg.h"
#include "gui/display/TracePainting.h"

namespace talvane {

namespace {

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

QString TimeLabel(const Experiment& experiment, double sampleIndex) {
    return QString::fromStdString(PictureTimeLabel(experiment, sampleIndex));
}

// Where everything of a picture goes.
struct PictureLayout {
    QRect TraceArea;  // the display's image, pixel for pixel
    int ChannelCount = 0;
    ChannelViews Channels;  // laid out on the trace area, in its own coordinates
    std::array<std::optional<CalibrationBar>, kMaxChannels> SignalBars;
    std::array<QString, kMaxChannels> SignalLabels;
};

// The trace area takes the picture's width less a margin on the left for the signal bars, and
// its height less the strip of time labels. A picture too narrow for that margin has no
// signal bars.
PictureLayout LayOutPicture(const QPaintDevice& device, QSize size, const Experiment& experiment,
                            const ChannelViews& views) {
    PictureLayout layout;
    const int height =
        size.height() - kPictureLabelGap - QFontMetrics(TimeLabelFont(), &device).height();
    if (size.width() <= 0 || height <= 0)
        return layout;
    layout.ChannelCount = PictureChannelCount(experiment);
    layout.Channels = views;
    const QFontMetrics barMetrics(NameFont(), &device);
    const PictureSignalBars bars = LayOutPictureSignalBars(
        experiment, views, layout.ChannelCount, size.width(), height,
        [&barMetrics](const std::string& label) {
            return barMetrics.horizontalAdvance(QString::fromStdString(label));
        });
    layout.SignalBars = bars.Bars;
    for (int ch = 0; ch < layout.ChannelCount; ++ch)
        layout.SignalLabels[ch] = QString::fromStdString(bars.Labels[ch]);
    layout.TraceArea = QRect(bars.Margin, 0, size.width() - bars.Margin, height);
    LayoutChannels(layout.Channels, layout.ChannelCount, layout.TraceArea.width(), height);
    return layout;
}

// A signal bar in the left margin, its top end `bar.Length` pixels above its bottom end on the
// frame's lowest row, with end ticks and its label to its left.
void DrawSignalBar(QPainter& painter, const PictureLayout& layout, int ch) {
    const CalibrationBar& bar = *layout.SignalBars[ch];
    const ChannelView& channel = layout.Channels[ch];
    const int x = layout.TraceArea.left() - kPictureBarGap - kPictureBarTick - 1;
    const int y1 = layout.TraceArea.top() + channel.Bottom - 1;
    const int y2 = y1 - bar.Length;
    painter.drawLine(x, y1, x, y2);
    painter.drawLine(x - kPictureBarTick, y1, x + kPictureBarTick, y1);
    painter.drawLine(x - kPictureBarTick, y2, x + kPictureBarTick, y2);
    const QFontMetrics metrics = painter.fontMetrics();
    const int right = x - kPictureBarTick - kPictureBarGap;
    const QRect box(right - metrics.horizontalAdvance(layout.SignalLabels[ch]),
                    (y1 + y2) / 2 - metrics.height() / 2,
                    metrics.horizontalAdvance(layout.SignalLabels[ch]), metrics.height());
    painter.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                     layout.SignalLabels[ch]);
}

// The time bar in the strip of time labels, centred between them, with end ticks and its
// label to its right; left out when it has no room.
void DrawTimeBar(QPainter& painter, const PictureLayout& layout, const QRect& strip,
                 const Experiment& experiment, int leftLabelWidth, int rightLabelWidth) {
    const QFontMetrics metrics = painter.fontMetrics();
    const char separator = experiment.decimalSeparator();
    const int from = layout.TraceArea.left() + leftLabelWidth + 2 * kPictureBarGap;
    const int to = strip.right() + 1 - rightLabelWidth - 2 * kPictureBarGap;
    const ChannelView& channel = layout.Channels[0];
    const int shortest = ShortestPictureBar(layout.TraceArea.width());
    auto fit = [&](const QString& label) {
        return TimeBar(channel, PictureInterval(experiment), experiment.Model.dt, shortest,
                       to - from - kPictureBarGap - metrics.horizontalAdvance(label));
    };
    std::optional<CalibrationBar> bar = fit(QString::fromStdString(TimeBarLabel(1, separator)));
    if (!bar)
        return;
    QString label = QString::fromStdString(TimeBarLabel(bar->Value, separator));
    if (std::optional<CalibrationBar> refitted = fit(label); refitted && *refitted != *bar) {
        bar = refitted;
        label = QString::fromStdString(TimeBarLabel(bar->Value, separator));
    }
    const int labelWidth = metrics.horizontalAdvance(label);
    const int width = bar->Length + kPictureBarGap + labelWidth;
    if (width > to - from)
        return;
    const int x1 = from + (to - from - width) / 2;
    const int x2 = x1 + bar->Length;
    const int y = strip.top() + metrics.height() / 2;
    painter.drawLine(x1, y, x2, y);
    painter.drawLine(x1, y - kPictureBarTick, x1, y + kPictureBarTick);
    painter.drawLine(x2, y - kPictureBarTick, x2, y + kPictureBarTick);
    painter.drawText(QRect(x2 + kPictureBarGap, strip.top(), labelWidth, strip.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
}

}  // namespace

QRect DisplayPictureTraceArea(const QPaintDevice& device, QSize size, const Experiment& experiment,
                              const ChannelViews& views) {
    return LayOutPicture(device, size, experiment, views).TraceArea;
}

void DrawDisplayPicture(QPainter& painter, QSize size, const Experiment& experiment,
                        const ChannelViews& views) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (painter.device() == nullptr) {
        painter.restore();
        return;
    }
    const PictureLayout layout = LayOutPicture(*painter.device(), size, experiment, views);
    const QRect area = layout.TraceArea;
    if (area.isEmpty()) {
        painter.restore();
        return;
    }

    // What the display shows, drawn on the trace area as on the display's own image.
    painter.save();
    painter.translate(area.topLeft());
    const int channelCount = layout.ChannelCount;
    const ChannelViews& channels = layout.Channels;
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
                                         experiment.Channel[ch].SampleOffset, header.NumSamples};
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
    QColor lastColor = ToQColor(views[0].Color);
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
        const ChannelView& channel = channels[ch];
        const QString name =
            QStringLiteral(" ") + QString::fromStdString(experiment.Channel[ch].ChannelName);
        const int top = TruncToInt((static_cast<double>(channel.Top) + channel.Bottom) / 2);
        const QRect box(channel.Left, top, nameMetrics.horizontalAdvance(name),
                        nameMetrics.height());
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    }
    // The scales, as the display draws them with its records.
    if (header.NumRecords >= 1) {
        for (int ch = 0; ch < channelCount; ++ch) {
            DrawChannelScales(painter, experiment.Channel[ch], channels[ch],
                              experiment.CurrentRecord.Header.SampleInterval * 1000.0,
                              experiment.decimalSeparator());
        }
    }

    // The dotted 0 mV line, in the colour of the last trace drawn.
    const ChannelView& channel0 = channels[0];
    if (const std::optional<int> row = BaselineRow(channel0)) {
        const int y0 = *row;
        QPen dotted = CosmeticPen(lastColor);
        dotted.setStyle(Qt::CustomDashLine);
        dotted.setCapStyle(Qt::FlatCap);
        dotted.setDashPattern({1, 1});
        painter.setPen(dotted);
        painter.drawLine(channel0.Left, y0, channel0.Right, y0);
    }
    painter.restore();

    // The signal bars in the left margin.
    painter.setFont(nameFont);
    painter.setPen(CosmeticPen(Qt::black));
    for (int ch = 0; ch < channelCount; ++ch) {
        if (layout.SignalBars[ch])
            DrawSignalBar(painter, layout, ch);
    }

    // Under the traces, the times of the first and last sample shown and the time bar.
    const QFont labelFont = TimeLabelFont();
    const QFontMetrics labelMetrics(labelFont, painter.device());
    const QString first = TimeLabel(experiment, channel0.xMin);
    const QString last = TimeLabel(experiment, channel0.xMax);
    const QRect strip(area.left(), area.bottom() + 1 + kPictureLabelGap, area.width(),
                      size.height() - area.height() - kPictureLabelGap);
    painter.setFont(labelFont);
    painter.drawText(strip, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, first);
    painter.drawText(strip, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, last);
    painter.setFont(nameFont);
    DrawTimeBar(painter, layout, strip, experiment, labelMetrics.horizontalAdvance(first),
                labelMetrics.horizontalAdvance(last));
    painter.restore();
}

}  // namespace talvane
