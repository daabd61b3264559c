/*
 * Builds scatter plots and histograms as SVG text on a fixed canvas. A chart opens with its title
 * and ends there with "no values" if it has nothing to show; otherwise its ranges are settled in a
 * Frame before anything else is written, since ticks, lines, dots and bars are all placed by that
 * one map. PlotSvg only converts X values to the axis's unit and leaves the drawing to ScatterSvg.
 * SVG paints in document order, so what is appended later lies on top.
 */
#include "core/analysis/ChartSvg.h"

#include <algorithm>
#include <cmath>

#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// Opening and NoValues write this size, and the centre 210, as literals in their markup, so a new
// size has to be entered there too.
constexpr double kWidth = 420, kHeight = 300;
// These leave a plotting area of 420 - 60 - 15 = 345 by 300 - 46 - 45 = 209 pixels.
constexpr double kLeft = 60, kRight = 15, kTop = 46, kBottom = 45;  // the frame's margins
constexpr const char* kLineColours[] = {"firebrick", "darkorange", "seagreen", "purple"};

std::string Coordinate(double v) {
    return FormatNumbers("%.1f", {v}, '.');
}

std::string Tick(double v) {
    return FormatNumbers("%.3g", {v}, '.');
}

// The ranges of a chart and the map from values to the frame's pixels.
struct Frame {
    double X0 = 0, X1 = 1, Y0 = 0, Y1 = 1;

    // X1 must differ from X0, or this divides by zero; the callers see to that before they draw. A
    // value halfway along the range lands at 60 + 0.5 * 345 = 232.5.
    double Px(double x) const { return kLeft + (x - X0) / (X1 - X0) * (kWidth - kLeft - kRight); }
    // SVG's y grows downwards, hence the subtraction: Y0 maps to 255, the frame's bottom, and Y1
    // to 46, its top.
    double Py(double y) const {
        return kHeight - kBottom - (y - Y0) / (Y1 - Y0) * (kHeight - kTop - kBottom);
    }
};

std::string Opening(std::string_view title) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"420\" height=\"300\" "
           "viewBox=\"0 0 420 300\" role=\"img\" aria-label=\"" +
           HtmlText(title) + "\">\n<text x=\"210\" y=\"18\" text-anchor=\"middle\" " +
           "font-size=\"14\">" + HtmlText(title) + "</text>\n";
}

std::string NoValues(std::string svg) {
    return svg + "<text x=\"210\" y=\"150\" text-anchor=\"middle\">no values</text>\n</svg>\n";
}

// The frame, its ticks and its axes' titles.
std::string Axes(const Frame& f, std::string_view xTitle, std::string_view yTitle) {
    std::string svg = "<rect x=\"" + Coordinate(kLeft) + "\" y=\"" + Coordinate(kTop) +
                      "\" width=\"" + Coordinate(kWidth - kLeft - kRight) + "\" height=\"" +
                      Coordinate(kHeight - kTop - kBottom) +
                      "\" fill=\"none\" stroke=\"black\"/>\n";
    for (int i = 0; i <= 4; ++i) {
        // Five ticks at the quarters of each range: 0 to 8 is labelled 0, 2, 4, 6 and 8.
        const double x = f.X0 + (f.X1 - f.X0) * i / 4, y = f.Y0 + (f.Y1 - f.Y0) * i / 4;
        svg += "<text x=\"" + Coordinate(f.Px(x)) + "\" y=\"" + Coordinate(kHeight - kBottom + 16) +
               "\" text-anchor=\"middle\" font-size=\"11\">" + Tick(x) + "</text>\n";
        svg += "<text x=\"" + Coordinate(kLeft - 5) + "\" y=\"" + Coordinate(f.Py(y) + 4) +
               "\" text-anchor=\"end\" font-size=\"11\">" + Tick(y) + "</text>\n";
    }
    const double middle = kTop + (kHeight - kTop - kBottom) / 2;
    svg += "<text x=\"" + Coordinate(kLeft + (kWidth - kLeft - kRight) / 2) + "\" y=\"" +
           Coordinate(kHeight - 8) + "\" text-anchor=\"middle\" font-size=\"12\">" +
           HtmlText(xTitle) + "</text>\n";
    // The text is turned about its own anchor, (14, 150.5), so it stays centred on the frame's
    // height while reading upwards.
    svg += "<text x=\"14\" y=\"" + Coordinate(middle) +
           "\" text-anchor=\"middle\" font-size=\"12\" transform=\"rotate(-90 14 " +
           Coordinate(middle) + ")\">" + HtmlText(yTitle) + "</text>\n";
    return svg;
}

// A line's legend entry, in the band between the title and the frame (entry `i` of a row).
std::string LegendEntry(int i, std::string_view label, const char* colour) {
    // Two entries share a row: entry 0 starts at (60, 28), entry 1 at (232.5, 28) and entry 2 at
    // (60, 40).
    const double x = kLeft + (i % 2) * (kWidth - kLeft - kRight) / 2, y = 28 + (i / 2) * 12;
    return "<line x1=\"" + Coordinate(x) + "\" y1=\"" + Coordinate(y - 4) + "\" x2=\"" +
           Coordinate(x + 16) + "\" y2=\"" + Coordinate(y - 4) + "\" stroke=\"" + colour +
           "\" stroke-width=\"2\"/>\n<text x=\"" + Coordinate(x + 20) + "\" y=\"" + Coordinate(y) +
           "\" font-size=\"10\">" + HtmlText(label) + "</text>\n";
}

std::string Polyline(const Frame& f, std::span<const PlotPoint> points, const char* colour) {
    std::string svg = "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
                      "\" stroke-width=\"2\" points=\"";
    for (const PlotPoint& p : points)
        svg += Coordinate(f.Px(p.X)) + "," + Coordinate(f.Py(p.Y)) + " ";
    return svg + "\"/>\n";
}

// Widens [a, b] a little on each side (by 1 or a tenth of a single value).
void Widen(double& a, double& b) {
    // The range 2 to 12 gets a pad of 0.8 and becomes 1.2 to 12.8. A lone 50 becomes 45 to 55 and
    // a lone 0 becomes -1 to 1, so the result has a width that Px and Py can divide by.
    const double pad = a == b ? std::max(1.0, std::fabs(a) * 0.1) : (b - a) * 0.08;
    a -= pad, b += pad;
}

}  // namespace

std::string HtmlText(std::string_view text) {
    std::string out;
    // The result is built in a second string, so the & of an entity just written is not escaped
    // again. Bytes of multi-byte UTF-8 characters match none of the cases and pass through
    // unchanged.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ScatterSvg(std::string_view title, std::string_view xTitle, std::string_view yTitle,
                       std::span<const PlotPoint> points, std::span<const PlotLine> lines) {
    std::string svg = Opening(title);
    if (points.empty())
        return NoValues(std::move(svg));
    Frame f{points[0].X, points[0].X, points[0].Y, points[0].Y};
    bool xPositive = true, yPositive = true;
    const auto include = [&](const PlotPoint& p) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return;
        f.X0 = std::min(f.X0, p.X), f.X1 = std::max(f.X1, p.X);
        f.Y0 = std::min(f.Y0, p.Y), f.Y1 = std::max(f.Y1, p.Y);
    };
    for (const PlotPoint& p : points) {
        include(p);
        // Only the points decide whether a quantity counts as never negative; the lines have no
        // say in it.
        xPositive = xPositive && p.X >= 0, yPositive = yPositive && p.Y >= 0;
    }
    for (const PlotLine& line : lines) {
        for (const PlotPoint& p : line.Points)
            include(p);
    }
    // Widening comes before the cut at 0, because the pad itself can push a range below it: points
    // from 0 to 10 widen to -0.8 to 10.8 and are then cut back to 0 to 10.8.
    Widen(f.X0, f.X1), Widen(f.Y0, f.Y1);
    // A quantity that cannot be negative keeps its axis at 0 and above.
    f.X0 = xPositive ? std::max(f.X0, 0.0) : f.X0;
    f.Y0 = yPositive ? std::max(f.Y0, 0.0) : f.Y0;
    svg += Axes(f, xTitle, yTitle);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The colours repeat after the last one, so a fifth line is drawn in the first line's
        // colour.
        const char* colour = kLineColours[i % std::size(kLineColours)];
        svg += Polyline(f, lines[i].Points, colour);
        svg += LegendEntry(static_cast<int>(i), lines[i].Label, colour);
    }
    // The dots come last so that the lines do not hide them, and their partial opacity lets
    // overlapping dots show as darker spots.
    for (const PlotPoint& p : points) {
        svg += "<circle cx=\"" + Coordinate(f.Px(p.X)) + "\" cy=\"" + Coordinate(f.Py(p.Y)) +
               "\" r=\"4\" fill=\"steelblue\" fill-opacity=\"0.7\"/>\n";
    }
    return svg + "</svg>\n";
}

std::string PlotSvg(const PlotData& data) {
    const std::string title = data.YTitle + " against " + data.XTitle;
    // This return has to stay ahead of the search below: for an empty range minmax_element gives
    // end iterators, which must not be dereferenced.
    if (data.Points.empty())
        return ScatterSvg(title, data.XTitle, data.YTitle, data.Points, data.Lines);
    const auto [lo, hi] =
        std::minmax_element(data.Points.begin(), data.Points.end(),
                            [](const PlotPoint& a, const PlotPoint& b) { return a.X < b.X; });
    const PlotXAxis axis = XAxisOf(data, lo->X, hi->X);
    // The values in the axis's unit: shifted on a log axis, scaled on a linear one.
    const double shift = std::log10(axis.Scale);
    // The points are taken by value, so the caller's data keeps its own unit. Adding the shift
    // works because log10(x * s) = log10(x) + log10(s): with a scale of 1000, a stored -2 becomes
    // 1.
    const auto scaled = [&](std::vector<PlotPoint> points) {
        for (PlotPoint& p : points)
            p.X = data.LogX ? p.X + shift : p.X * axis.Scale;
        return points;
    };
    std::vector<PlotLine> lines = data.Lines;
    for (PlotLine& line : lines)
        line.Points = scaled(std::move(line.Points));
    return ScatterSvg(title, (data.LogX ? "log10 " : "") + axis.Title, data.YTitle,
                      scaled(data.Points), lines);
}

std::string HistogramSvg(std::string_view title, std::string_view xTitle,
                         const Histogram& histogram, std::span<const double> predicted,
                         std::string_view predictedLabel) {
    std::string svg = Opening(title);
    const size_t bins = histogram.Counts.size();
    // The drawing loop reads Edges[i + 1], so there must be one more edge than there are bins; any
    // other number is treated like an empty histogram.
    if (bins == 0 || histogram.Edges.size() != bins + 1 ||
        std::all_of(histogram.Counts.begin(), histogram.Counts.end(), [](int n) { return n == 0; }))
        return NoValues(std::move(svg));
    Frame f{histogram.Edges.front(), histogram.Edges.back(), 0, 1};
    // Edges that are all equal would give a range of no width, and Px would divide by zero.
    if (!(f.X1 > f.X0))
        f.X1 = f.X0 + 1;
    for (int n : histogram.Counts)
        f.Y1 = std::max(f.Y1, static_cast<double>(n));
    // A prediction is drawn only if it has a value for each bin, since it is read by bin index
    // below; an empty one fails this test as well.
    const bool withPrediction = predicted.size() == bins;
    if (withPrediction) {
        // A value that is not finite leaves the top of the axis as it was.
        for (double n : predicted)
            f.Y1 = std::isfinite(n) ? std::max(f.Y1, n) : f.Y1;
    }
    // Counts: a top that is a multiple of 4, so that the five ticks are whole numbers.
    f.Y1 = std::ceil(f.Y1 * 1.05 / 4) * 4;
    // With a largest count of 10 the top was set to ceil(10.5 / 4) * 4 = 12, which gives ticks at
    // 0, 3, 6, 9 and 12.
    svg += Axes(f, xTitle, "Records");
    for (size_t i = 0; i < bins; ++i) {
        // A rect is placed by its upper edge and grows downwards, so its height is the distance
        // from the count's pixel to that of 0. Under a top of 12, a count of 3 starts at 202.75
        // and is 52.25 high.
        const double x = f.Px(histogram.Edges[i]), top = f.Py(histogram.Counts[i]);
        svg += "<rect x=\"" + Coordinate(x) + "\" y=\"" + Coordinate(top) + "\" width=\"" +
               Coordinate(f.Px(histogram.Edges[i + 1]) - x) + "\" height=\"" +
               Coordinate(f.Py(0) - top) +
               "\" fill=\"steelblue\" fill-opacity=\"0.6\" stroke=\"white\"/>\n";
    }
    if (withPrediction) {
        std::vector<PlotPoint> line;
        for (size_t i = 0; i < bins; ++i)
            line.push_back({(histogram.Edges[i] + histogram.Edges[i + 1]) / 2, predicted[i]});
        svg += Polyline(f, line, kLineColours[0]);
        svg += LegendEntry(0, predictedLabel, kLineColours[0]);
    }
    return svg + "</svg>\n";
}

}  // namespace talvane
