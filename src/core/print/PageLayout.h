#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/datafile/DataRecords.h"
#include "core/display/CalibrationBars.h"
#include "core/display/TraceGeometry.h"

namespace talvane {

// The printable area of a page. Printer units are the printer's device pixels, counted from
// the printable area's top-left corner.
struct PageGeometry {
    int PageWidth = 0;     // printer units
    int PageHeight = 0;    // printer units
    double WidthMm = 0;    // mm, the same width
    double HeightMm = 0;   // mm, the same height
    int DotsPerInchX = 0;  // printer units per inch, horizontally
};

// Printer units for a distance in cm: across the page for direction 'H' (either case),
// Trunc(PageWidth x cm x 10 / WidthMm); down the page for any other letter, the same with the
// height. A page of zero size in mm gives a saturated value rather than a division fault.
int CmToPrinterUnits(char direction, double cm, const PageGeometry& page);
// Printer units for a length in points: Trunc(points x DotsPerInchX / 72).
int PointsToPrinterUnits(double points, const PageGeometry& page);

// The text a margin box shows after Enter: the first number of `text` (2.5 when there is
// none), kept within 0.5 .. 8.0 and written "%5.1f cm" ("  2.5 cm").
std::string MarginEnterText(std::string_view text, char decimalSeparator);
// The text the thickness box shows after Enter: the whole number of `text` (1 when it holds
// none, or a number that is not whole), kept within 1 .. 10 and written "%d pts" ("2 pts").
std::string ThicknessEnterText(std::string_view text, char decimalSeparator);

// Page margins in printer units.
struct PageMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The margins from the margin boxes' texts as they stand: not clamped, 2.5 cm where a text
// holds no number.
PageMargins MarginsFromTexts(std::string_view left, std::string_view top, std::string_view right,
                             std::string_view bottom, char decimalSeparator,
                             const PageGeometry& page);
// The trace pen's width in printer units from the thickness box's text as it stands: the
// whole points of its first number (1 point when it holds none). A negative thickness gives
// 0, the thinnest line the printer draws.
int PenWidthFromText(std::string_view thickness, char decimalSeparator, const PageGeometry& page);

// The channels a printed page shows: the file's channel count, limited to the channel table.
int PrintedChannelCount(const TFileHeader& header);

// Lays out `count` channel plots for the page: each spans the page between the side margins,
// and they share the band from `plotTop` down to the bottom margin evenly. The scales follow
// each channel's display range; a range of zero width gives a scale of 0.
void LayoutPrintedChannels(ChannelViews& channels, int count, const PageMargins& margins,
                           int plotTop, const PageGeometry& page);

// The heading's first line: the experiment file's name, or "Untitled experiment" for an
// experiment never saved or loaded (`experimentFileName` empty).
std::string PageHeadingName(const std::string& experimentFileName);

}  // namespace talvane
