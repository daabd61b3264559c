#pragma once

#include <array>

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include "core/app/Experiment.h"
#include "core/display/TracePoints.h"
#include "core/print/PageLayout.h"

namespace talvane {

// The print dialog's texts as they stand, parsed when the page is drawn.
struct PrintSettings {
    QString Left = QStringLiteral("2.5 cm");  // margins, cm
    QString Top = QStringLiteral("2.5 cm");
    QString Right = QStringLiteral("2.5 cm");
    QString Bottom = QStringLiteral("5.0 cm");
    QString Thickness = QStringLiteral(" 2 pts");  // trace pen, points
};

// "Arial" at `points` on a page of page.DotsPerInchX, whatever resolution the painter's
// device reports for its fonts.
QFont PageFont(double points, const PageGeometry& page, const QPainter& painter);
// Text with its top-left corner at (x, y).
void DrawTextAt(QPainter& painter, int x, int y, const QString& text);
// The dotted line at `level` across the channel's plot, left out when the level lies outside
// the plotted range (it would cross the heading or the footer). The line is meant to be
// combined with the page by AND so that it never lightens a trace; printers and PDF files
// have no such mode, so it is drawn plain, in the current pen colour.
void PrintZeroLine(QPainter& painter, const ChannelView& channel, int level);
// The traces of `record` in the first `channelCount` channels (`channels` the file's, `views`
// laid out on the page), every
// sample, in the painter's pen; `tracePoints` (one per channel) is kept between the records
// of one page.
using ChannelTracePoints = std::array<TracePoints, kMaxChannels>;
void DrawRecordTraces(QPainter& painter, const ChannelTable& channels, const ChannelViews& views,
                      int channelCount, const TFileHeader& header, const Record& record,
                      ChannelTracePoints& tracePoints);
// The time calibration bar (1 ms, or shorter where 1 ms would be wider than the plot) on the
// channel's time scale, starting at `at`, its label below; `tick` is half a tick mark.
void DrawTimeBar(QPainter& painter, const ChannelView& channel, QPoint at, float sampleInterval,
                 float dt, int tick, int textHeight, char separator);
// The 10-unit bar (or a shorter one where 10 units would be taller than the plot) to the left
// of the plot's lower-left corner, its label below.
void DrawSignalBar(QPainter& painter, const TChannel& calibration, const ChannelView& channel,
                   int tick, int textHeight, char separator);

// The printable area of the printer's current page.
PageGeometry PrinterPageGeometry(const QPrinter& printer);

// "Talvane : " followed by `now` in the locale's short date and long time formats.
QString PrintedFooterText(const QDateTime& now, const QLocale& locale = QLocale());

// Draws the page of the superimposed records on a painter that is active on a device whose
// printable area is `page`, in device units: the experiment file's name ("Untitled
// experiment" before it was saved or loaded) and the identification line, one plot per
// channel (the ranges of `views`, the display's) with the traces of the listed records, dotted zero
// lines where the zero level lies within the plot, the 1 ms and 10-unit calibration bars (shorter
// ones where those would not fit the plot) and the footer dated `now`. Text sizes follow
// page.DotsPerInchX whatever the device's own resolution.
//
// Every listed record is read from the work file; the experiment does not change.
void DrawPrintedPage(QPainter& painter, const PageGeometry& page, const PrintSettings& settings,
                     const Experiment& experiment, const ChannelViews& views, const QDateTime& now);

}  // namespace talvane
