/*
 * Lays out one page of superimposed records and draws it on a painter that is already active.
 * DrawPrintedPage turns the setting texts into margins and a pen, fits a copy of the display's
 * views to the page, then draws from the heading down to the footer through the smaller functions.
 * Those keep no state of their own: they take font and pen from the painter, so what is set on it
 * at the time of a call decides their look. The heading font's height spaces the heading, plots
 * and bars.
 */
#include "gui/print/PrintedPage.h"

#include <array>
#include <optional>

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPen>
#include <QPolygon>

#include "core/app/Annotations.h"
#include "core/app/ConditionsText.h"
#include "core/datafile/DataFile.h"
#include "core/display/CalibrationBars.h"
#include "core/display/TracePoints.h"
#include "core/numbers/NumberFormat.h"
#include "gui/display/TracePainting.h"

namespace talvane {

namespace {

constexpr double kHeadingPoints = 12;
constexpr double kFooterPoints = 8;

// The sum is formed in double and converted once, so a fractional offset such as -3.2 * th8 keeps
// its fraction until the end: 1000 and -38.4 give 961.6 for TruncToInt.
int Add(int a, double b) {
    return TruncToInt(a + b);
}

QPoint At(int x, int y) {
    return QPoint(x, y);
}

}  // namespace

// Qt turns points into pixels with the device's own resolution, so the size is scaled by page
// resolution over device resolution to cancel that out. 12 points for a 600 dpi page on a 96 dpi
// device become 75 points, which Qt draws 75 * 96 / 72 = 100 pixels high, the same as 12 * 600 /
// 72. Without a device, or with a resolution of 0, the points stay unscaled.
QFont PageFont(double points, const PageGeometry& page, const QPainter& painter) {
    int deviceDpi = painter.device() != nullptr ? painter.device()->logicalDpiY() : 0;
    double scale = deviceDpi > 0 && page.DotsPerInchX > 0
                       ? static_cast<double>(page.DotsPerInchX) / deviceDpi
                       : 1.0;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points * scale);
    return font;
}

void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
    // QPainter places text by its baseline, so the ascent of the font now set is added: a top at
    // 200 with an ascent of 80 puts the baseline at 280.
    painter.drawText(At(x, Add(y, painter.fontMetrics().ascent())), text);
}

void PrintZeroLine(QPainter& painter, const ChannelView& channel, int level) {
    const std::optional<int> row = PlottedLevelRow(channel, level);
    if (!row)
        return;
    const int y = *row;
    // The caller's pen is put back at the end because DrawPrintedPage goes on to draw the
    // calibration bars with it.
    QPen saved = painter.pen();
    // One unit wide whatever the trace thickness; flat caps keep the dots from growing into the
    // gaps.
    QPen dotted(saved.color(), 1, Qt::DotLine, Qt::FlatCap);
    painter.setPen(dotted);
    painter.drawLine(At(channel.Left, y), At(channel.Right, y));
    painter.setPen(saved);
}

// The header must be that of the file the record was read from, since its channel and sample
// counts say how the record's samples are divided.
void DrawRecordTraces(QPainter& painter, const ChannelTable& channels, const ChannelViews& views,
                      int channelCount, const TFileHeader& header, const Record& record,
                      ChannelTracePoints& tracePoints) {
    // One polygon is lent to every run drawn in this call, so that its storage can be used again.
    QPolygon run;
    const auto drawRun = [&painter, &run](TraceRun points) { DrawTraceRun(painter, points, run); };
    // The second limit guards the arrays, which have kMaxChannels entries, should channelCount be
    // larger.
    for (int c = 0; c < channelCount && c < kMaxChannels; ++c) {
        const ChannelSamples samples{record.Samples, header.NumChannels, channels[c].SampleOffset,
                                     header.NumSamples};
        tracePoints[c].Trace(ChannelTraceFrame(views[c], PixelRounding::Coordinates), samples,
                             TraceDetail::EverySample, drawRun);
    }
}

void DrawTimeBar(QPainter& painter, const ChannelView& channel, QPoint at, float sampleInterval,
                 float dt, int tick, int textHeight, char separator) {
    const std::optional<CalibrationBar> bar =
        TimeBar(channel, sampleInterval, dt, 1, channel.Right - channel.Left);
    if (!bar)
        return;
    QPoint p1 = at;
    QPoint p2 = At(Add(p1.x(), bar->Length), p1.y());
    painter.drawLine(p1, p2);
    // Each tick reaches `tick` units to both sides of the bar, so with a text height of 100 and a
    // tick of 50 it is as tall as a line of text.
    painter.drawLine(At(p1.x(), Add(p1.y(), tick)), At(p1.x(), Add(p1.y(), -tick)));
    painter.drawLine(At(p2.x(), Add(p2.y(), tick)), At(p2.x(), Add(p2.y(), -tick)));
    DrawTextAt(painter, p1.x(), Add(p1.y(), textHeight),
               QString::fromStdString(TimeBarLabel(bar->Value, separator)));
}

void DrawSignalBar(QPainter& painter, const TChannel& calibration, const ChannelView& channel,
                   int tick, int textHeight, char separator) {
    const std::optional<CalibrationBar> bar =
        SignalBar(calibration, channel, 1, channel.Bottom - channel.Top);
    if (!bar)
        return;
    QString label = QString::fromStdString(SignalBarLabel(calibration, bar->Value, separator));
    int w = painter.fontMetrics().horizontalAdvance(label);
    // The bar stands one label width left of the plot and the label is centred under it, so the
    // label ends half its width before the plot. With the plot at 400 and a label 120 wide, the
    // bar is at 280 and the label runs from 220 to 340.
    QPoint q1 = At(Add(channel.Left, -w), channel.Bottom);
    // Device y grows downwards, so the length is subtracted to make the bar rise from the plot's
    // bottom.
    QPoint q2 = At(q1.x(), Add(channel.Bottom, -static_cast<double>(bar->Length)));
    painter.drawLine(q1, q2);
    painter.drawLine(At(Add(q1.x(), -tick), q1.y()), At(Add(q1.x(), tick), q1.y()));
    painter.drawLine(At(Add(q2.x(), tick), q2.y()), At(Add(q2.x(), -tick), q2.y()));
    DrawTextAt(painter, Add(q1.x(), -(w / 2)), Add(channel.Bottom, textHeight), label);
}

// The pixel and millimetre sizes must describe the same area, or lengths converted between them
// would be off; both leave out the printer's margins unless it is set to full page.
PageGeometry PrinterPageGeometry(const QPrinter& printer) {
    PageGeometry page;
    page.PageWidth = printer.width();
    page.PageHeight = printer.height();
    QRectF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    page.WidthMm = mm.width();
    page.HeightMm = mm.height();
    page.DotsPerInchX = printer.logicalDpiX();
    return page;
}

QString PrintedFooterText(const QDateTime& now, const QLocale& locale) {
    return QStringLiteral("Talvane : ") + locale.toString(now.date(), QLocale::ShortFormat) +
           QStringLiteral(" ") + locale.toString(now.time(), QLocale::LongFormat);
}

void DrawPrintedPage(QPainter& painter, const PageGeometry& page, const PrintSettings& settings,
                     const Experiment& experiment, const ChannelViews& views,
                     const QDateTime& now) {
    const char separator = experiment.decimalSeparator();
    const TFileHeader& header = experiment.FileHeader;
    // Pairs with restore() at the end, so the caller gets back its own font, pen and brush.
    painter.save();

    // Set before any text is measured: the line height and tick below come from this font.
    painter.setFont(PageFont(kHeadingPoints, page, painter));
    const PageMargins margins = MarginsFromTexts(
        settings.Left.toStdString(), settings.Top.toStdString(), settings.Right.toStdString(),
        settings.Bottom.toStdString(), separator, page);
    QPen pen(Qt::black, PenWidthFromText(settings.Thickness.toStdString(), separator, page),
             Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const int th = painter.fontMetrics().height();
    const int tick = th / 2;

    // Heading.
    DrawTextAt(painter, margins.Left, margins.Top,
               QString::fromStdString(PageHeadingName(experiment.ExperimentFileName)));
    DrawTextAt(painter, margins.Left, Add(margins.Top, th),
               QString::fromStdString(header.IdentLine));

    // One plot per channel, laid out on copies of the display's views.
    const int plotTop = Add(margins.Top, 2.0 * th);
    const int channelCount = PrintedChannelCount(header);
    const ChannelTable& channels = experiment.Channel;
    // The layout overwrites the views' positions, so it works on a copy and the display's own
    // views stay as they are.
    ChannelViews laidOut = views;
    LayoutPrintedChannels(laidOut, channelCount, margins, plotTop, page);

    for (int c = 0; c < channelCount; ++c) {
        const ChannelView& channel = laidOut[c];
        QString name = QString::fromStdString(channels[c].ChannelName);
        // The name is right-aligned to the plot's left edge, with its top at half the plot's
        // height. The edges are added in double so that the sum cannot overflow an int.
        DrawTextAt(painter, Add(channel.Left, -painter.fontMetrics().horizontalAdvance(name)),
                   TruncToInt((static_cast<double>(channel.Top) + channel.Bottom) / 2), name);
    }

    // Traces, in list order, each channel from every sample.
    ChannelTracePoints tracePoints;
    const auto& records = experiment.DisplayedRecords.Records;
    // The first slot below 1 ends the list, so the records must fill the slots from the front
    // without gaps.
    for (int j = 0; j < kSuperimposedSlots && records[j] >= 1; ++j) {
        // A record that cannot be read is passed over and the rest are still drawn.
        if (const std::optional<Record> record = experiment.ReadRecord(records[j]))
            DrawRecordTraces(painter, channels, laidOut, channelCount, header, *record,
                             tracePoints);
    }

    // Drawn after all traces, so the dots lie on top of them.
    for (int c = 0; c < channelCount; ++c) {
        PrintZeroLine(painter, laidOut[c], channels[c].ZeroLevel);
    }

    // 1 ms bar below the bottom margin, on channel 0's time scale; a shorter one where 1 ms
    // would be wider than the plot.
    if (channelCount > 0) {
        // The bar starts at the left margin, one text height below the bottom margin's edge: a
        // page 7000 high with a margin of 1180 and a text height of 100 puts it at 5920.
        DrawTimeBar(painter, laidOut[0],
                    At(margins.Left, Add(Add(page.PageHeight, -margins.Bottom), th)),
                    experiment.CurrentRecord.Header.SampleInterval, experiment.Model.dt, tick, th,
                    separator);
    }

    // 10-unit bars to the left of each plot's lower-left corner; a shorter one where 10 units
    // would be taller than the plot.
    for (int c = 0; c < channelCount; ++c)
        DrawSignalBar(painter, channels[c], laidOut[c], tick, th, separator);

    // Footer: above the date, the record in blue on the display, its note and its conditions,
    // so that a printout says what it shows.
    painter.setFont(PageFont(kFooterPoints, page, painter));
    // Measured again because the font has just changed; `th` still holds the heading's height.
    // With th8 at 60 on a page 7000 high, the record line starts at 6808 and the date at 6880, so
    // they do not overlap.
    const int th8 = painter.fontMetrics().height();
    const int current = header.RecordNum;
    // A number outside 1 to NumRecords, as in a file without records, has no conditions to look
    // up, and the footer is then the date alone.
    if (current >= 1 && current <= header.NumRecords) {
        // The "; " is added only with a note, so a record without one reads "Record 3: " followed
        // directly by its conditions.
        const std::string note = ShownNote(experiment.CurrentRecord.Header.Ident);
        const std::string line = "Record " + FormatInteger(current) + ": " +
                                 (note.empty() ? std::string() : note + "; ") +
                                 ConditionsText(experiment.Conditions.Get(current), separator);
        DrawTextAt(painter, page.PageWidth / 20, Add(page.PageHeight, -3.2 * th8),
                   QString::fromStdString(line));
    }
    DrawTextAt(painter, page.PageWidth / 20, Add(page.PageHeight, -2.0 * th8),
               PrintedFooterText(now));

    painter.restore();
}

}  // namespace talvane
