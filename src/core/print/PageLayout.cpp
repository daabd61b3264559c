/*
 * Turns print settings typed as text into device units and places the channel plots on a page.
 * Text goes through the shared number parser, then through the cm or point conversion, which
 * scales by the page geometry and truncates to whole units. The resulting margins feed the layout,
 * which writes edges and scales into the caller's channel views. No state is kept between calls,
 * so a changed page or margin needs a fresh conversion and layout.
 */
#include "core/print/PageLayout.h"

#include "core/numbers/Clamps.h"
#include "core/numbers/NumberFormat.h"
#include "core/numbers/NumberParse.h"

namespace talvane {

namespace {

constexpr double kDefaultMarginCm = 2.5;
constexpr double kDefaultThicknessPoints = 1.0;

// Device units per unit of display range; subtracting in double keeps two large float limits from
// overflowing.
float Scale(int units, float from, float to) {
    double range = static_cast<double>(to) - from;
    return range == 0 ? 0.0f : static_cast<float>(units / range);
}

// a + b and a - b in device units, saturating instead of overflowing.
int Add(int a, double b) {
    return TruncToInt(a + b);
}

}  // namespace

int CmToPrinterUnits(char direction, double cm, const PageGeometry& page) {
    if (direction == 'H' || direction == 'h') {
        return TruncToInt(page.PageWidth * (cm * 10) / page.WidthMm);
    }
    return TruncToInt(page.PageHeight * cm * 10 / page.HeightMm);
}

int PointsToPrinterUnits(double points, const PageGeometry& page) {
    return TruncToInt(points * page.DotsPerInchX / 72);
}

std::string MarginEnterText(std::string_view text, char decimalSeparator) {
    float cm = static_cast<float>(ParseFloatField(text, kDefaultMarginCm, decimalSeparator));
    cm = FloatMin({FloatMax({cm, 0.5f}), 8.0f});
    return FormatNumbers("%5.1f cm", {static_cast<double>(cm)}, decimalSeparator);
}

std::string ThicknessEnterText(std::string_view text, char decimalSeparator) {
    // The integer parser rejects fractions, so "2.5" becomes 1 here, while PenWidthFromText
    // truncates the same text to 2 points.
    int points = IntMin({IntMax({ParseIntField(text, decimalSeparator), 1}), 10});
    return FormatNumbers("%d pts", {points}, decimalSeparator);
}

PageMargins MarginsFromTexts(std::string_view left, std::string_view top, std::string_view right,
                             std::string_view bottom, char decimalSeparator,
                             const PageGeometry& page) {
    auto cm = [&](std::string_view text) {
        return ParseFloatField(text, kDefaultMarginCm, decimalSeparator);
    };
    return {CmToPrinterUnits('H', cm(left), page), CmToPrinterUnits('V', cm(top), page),
            CmToPrinterUnits('H', cm(right), page), CmToPrinterUnits('V', cm(bottom), page)};
}

int PenWidthFromText(std::string_view thickness, char decimalSeparator, const PageGeometry& page) {
    int points = TruncToInt(ParseFloatField(thickness, kDefaultThicknessPoints, decimalSeparator));
    return IntMax({PointsToPrinterUnits(points, page), 0});
}

int PrintedChannelCount(const TFileHeader& header) {
    return IntMin({IntMax({header.NumChannels, 0}), kMaxChannels});
}

void LayoutPrintedChannels(ChannelViews& channels, int count, const PageMargins& margins,
                           int plotTop, const PageGeometry& page) {
    if (count < 1)
        return;
    count = IntMin({count, kMaxChannels});
    // Truncated once and shared, so all plots are equally tall and any remainder stays blank above
    // the bottom margin: 5000 units for 3 plots give 1666 each, leaving 2.
    int height =
        TruncToInt((static_cast<double>(page.PageHeight) - plotTop - margins.Bottom) / count);
    for (int c = 0; c < count; ++c) {
        ChannelView& channel = channels[c];
        channel.Left = margins.Left;
        // The margin is widened to double before negation, because negating a saturated INT_MIN as
        // an int would overflow.
        channel.Right = Add(page.PageWidth, -static_cast<double>(margins.Right));
        channel.Top = TruncToInt(plotTop + static_cast<double>(c) * height);
        channel.Bottom = Add(channel.Top, height);
        // The scales read the edges just stored, so they must come after them.
        channel.xScale = Scale(Add(channel.Right, -static_cast<double>(channel.Left)), channel.xMin,
                               channel.xMax);
        channel.yScale = Scale(Add(channel.Bottom, -static_cast<double>(channel.Top)), channel.yMin,
                               channel.yMax);
    }
}

std::string PageHeadingName(const std::string& experimentFileName) {
    return experimentFileName.empty() ? std::string("Untitled experiment") : experimentFileName;
}

}  // namespace talvane
