#pragma once

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include "core/app/Experiment.h"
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

// The printable area of the printer's current page.
PageGeometry PrinterPageGeometry(const QPrinter& printer);

// "Talvane : " followed by `now` in the locale's short date and long time formats.
QString PrintedFooterText(const QDateTime& now, const QLocale& locale = QLocale());

// Draws the page of the superimposed records on a painter that is active on a device whose
// printable area is `page`, in device units: the experiment file's name ("Untitled
// experiment" before it was saved or loaded) and the identification line, one plot per
// channel with the traces of the listed records, dotted zero lines where the zero level lies
// within the plot, the 1 ms and 10-unit calibration bars (shorter ones where those would not
// fit the plot) and the footer dated `now`. Text sizes follow page.DotsPerInchX whatever the
// device's own resolution.
//
// Every listed record is read from the work file; the experiment does not change.
void DrawPrintedPage(QPainter& painter, const PageGeometry& page, const PrintSettings& settings,
                     const Experiment& experiment, const QDateTime& now);

}  // namespace talvane
