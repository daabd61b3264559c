/*
 * Renders histograms and scatter plots to SVG text and checks the text itself. The geometry tests
 * collect numeric attributes of the drawn elements through one regex helper and compare them with
 * the frame, which has to be the first rect in the output. The others look for exact substrings,
 * or require PlotSvg to give the same text as a direct ScatterSvg call with titles and values
 * already converted. Each test builds its own input, so the order of the tests does not matter.
 */
#include "core/analysis/ChartSvg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace talvane {
namespace {

// The numeric attributes of every element `tag` in `svg`, in order.
std::vector<std::map<std::string, double>> Elements(const std::string& svg,
                                                    const std::string& tag) {
    std::vector<std::map<std::string, double>> found;
    // The whitespace after the tag keeps a longer element name that merely starts with it from
    // matching.
    const std::regex element("<" + tag + R"(\s([^>]*)>)");
    // The closing quote must follow the digits directly, so values such as "10px" or a list of
    // points are skipped. The pattern itself contains a parenthesis followed by a quote, which is
    // why the raw string needs the re delimiter.
    const std::regex attribute(R"re(([a-z0-9-]+)="(-?[0-9.]+)")re");
    for (auto e = std::sregex_iterator(svg.begin(), svg.end(), element);
         e != std::sregex_iterator(); ++e) {
        std::map<std::string, double> values;
        // The iterators below point into this string, so it has to be a named copy that outlives
        // the inner loop.
        const std::string inside = (*e)[1];
        for (auto a = std::sregex_iterator(inside.begin(), inside.end(), attribute);
             a != std::sregex_iterator(); ++a)
            values[(*a)[1]] = std::stod((*a)[2]);
        found.push_back(values);
    }
    return found;
}

TEST(ChartSvgTest, HistogramBarsStandOnTheirBinsInProportionToTheirCounts) {
    const Histogram histogram{{0, 1, 2, 3, 4}, {2, 0, 8, 4}};
    const std::string svg = HistogramSvg("Amplitudes", "EPP (mV)", histogram, {}, "");
    // The first rect is the frame; then one bar per bin.
    const auto rects = Elements(svg, "rect");
    ASSERT_EQ(rects.size(), 5u);
    const auto& frame = rects[0];
    // SVG y grows downwards, so a rect's bottom edge is y plus height.
    const double bottom = frame.at("y") + frame.at("height");
    for (size_t i = 0; i < 4; ++i) {
        const auto& bar = rects[i + 1];
        EXPECT_NEAR(bar.at("y") + bar.at("height"), bottom, 0.1) << "bar " << i;
        EXPECT_NEAR(bar.at("x"), frame.at("x") + frame.at("width") * i / 4, 0.1) << "bar " << i;
        EXPECT_NEAR(bar.at("width"), frame.at("width") / 4, 0.1) << "bar " << i;
        // rects[3] is the bar of the third bin, whose count of 8 is the largest; the expected
        // ratios are 0.25, 0, 1 and 0.5.
        EXPECT_NEAR(bar.at("height") / rects[3].at("height"), histogram.Counts[i] / 8.0, 0.01)
            << "bar " << i;
    }
}

TEST(ChartSvgTest, LegendsStayAboveTheFrameAndTheLinesInsideIt) {
    const Histogram histogram{{0, 1, 2}, {5, 3}};
    const std::vector<double> predicted{9, 1};  // above every bar: the range holds it
    const std::string withPrediction =
        HistogramSvg("Amplitudes", "EPP (mV)", histogram, predicted, "Poisson, m = 0.7");
    const std::vector<PlotPoint> points{{1, 1}, {2, 4}, {3, 9}};
    // The fit runs from (0, 0) to (4, 16) while the points span only 1 to 3 and 1 to 9, so axes
    // scaled to the points alone would put its ends outside the frame.
    const std::vector<PlotLine> lines{{"fit", {{0, 0}, {4, 16}}}, {"other", {{1, 2}, {3, 2}}}};
    const std::string scatter = ScatterSvg("Squares", "x", "y", points, lines);
    for (const std::string& svg : {withPrediction, scatter}) {
        const auto frame = Elements(svg, "rect").at(0);
        // Every line element counts as a legend sample here, so a tick or grid line drawn with
        // that element inside the frame would fail the test.
        for (const auto& legend : Elements(svg, "line"))
            EXPECT_LT(legend.at("y1"), frame.at("y")) << svg;
        const std::regex polyline(R"re(<polyline[^>]*points="([^"]*)")re");
        for (auto p = std::sregex_iterator(svg.begin(), svg.end(), polyline);
             p != std::sregex_iterator(); ++p) {
            std::istringstream pairs((*p)[1]);
            double x, y;
            char comma;
            // Reads "x,y" pairs separated by white space until extraction fails at the end of the
            // list.
            while (pairs >> x >> comma >> y) {
                EXPECT_GE(x, frame.at("x") - 0.1);
                EXPECT_LE(x, frame.at("x") + frame.at("width") + 0.1);
                EXPECT_GE(y, frame.at("y") - 0.1);
                EXPECT_LE(y, frame.at("y") + frame.at("height") + 0.1);
            }
        }
    }
    EXPECT_NE(withPrediction.find("Poisson, m = 0.7"), std::string::npos);
}

TEST(ChartSvgTest, TextFromFilesCannotBecomeMarkup) {
    const std::string hostile = "<script>alert(\"x\")</script> & 'y'";
    const std::vector<PlotPoint> points{{1, 1}};
    const std::vector<PlotLine> lines{{hostile, {{0, 0}, {1, 1}}}};
    for (const std::string& svg : {ScatterSvg(hostile, hostile, hostile, points, lines),
                                   HistogramSvg(hostile, hostile, Histogram{{0, 1}, {1}},
                                                std::vector<double>{1}, hostile)}) {
        EXPECT_EQ(svg.find("<script"), std::string::npos);
        // The ampersand has to be escaped before the other characters, or &lt; would turn into
        // &amp;lt; and this text would not be found.
        EXPECT_NE(svg.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;y&#39;"),
                  std::string::npos);
    }
}

// A dose series in M is drawn in the unit that suits it: on a log axis the log10 of µM, so
// that 0.5 µM sits at log10 0.5, and the axis says so; on a linear axis the µM themselves.
TEST(ChartSvgTest, APlotOfAConcentrationIsDrawnInItsPrefixedUnit) {
    PlotData data;
    data.XTitle = "Tubocurarine (M)";
    data.YTitle = "EPP (mV)";
    data.XMolar = true;
    data.LogX = true;
    // X already holds log10 of the molar value, so the change to µM is an addition: log10(2.5e-7)
    // + 6 = log10(0.25), about -0.602.
    data.Points = {{std::log10(2.5e-7), 6}, {std::log10(5e-7), 4}, {std::log10(1e-6), 2}};
    const std::string log = PlotSvg(data);
    EXPECT_NE(log.find(">log10 Tubocurarine (\u00B5M)<"), std::string::npos) << log;
    EXPECT_NE(log.find("aria-label=\"EPP (mV) against Tubocurarine (M)\""), std::string::npos);
    std::vector<PlotPoint> micro = data.Points;
    for (PlotPoint& p : micro)
        p.X += 6;  // log10 of the µM
    EXPECT_NEAR(micro[0].X, std::log10(0.25), 1e-12);
    EXPECT_EQ(log, ScatterSvg("EPP (mV) against Tubocurarine (M)", "log10 Tubocurarine (\u00B5M)",
                              "EPP (mV)", micro));
    data.LogX = false;
    data.Points = {{2.5e-7, 6}, {5e-7, 4}, {1e-6, 2}};
    EXPECT_EQ(PlotSvg(data),
              ScatterSvg("EPP (mV) against Tubocurarine (M)", "Tubocurarine (\u00B5M)", "EPP (mV)",
                         std::vector<PlotPoint>{{2.5e-7 * 1e6, 6}, {5e-7 * 1e6, 4}, {1, 2}}));
    // Anything else as it is.
    data.XMolar = false;
    data.XTitle = "Record number";
    // The points still run from 2.5e-7 to 1e-6; with XMolar off, even values this small are drawn
    // unscaled.
    EXPECT_EQ(PlotSvg(data), ScatterSvg("EPP (mV) against Record number", "Record number",
                                        "EPP (mV)", data.Points));
}

TEST(ChartSvgTest, NothingToShowSaysSo) {
    EXPECT_NE(ScatterSvg("t", "x", "y", {}).find(">no values<"), std::string::npos);
    // Bins exist, but the largest count is 0, which leaves no height to scale bars by.
    EXPECT_NE(HistogramSvg("t", "x", Histogram{{0, 1, 2}, {0, 0}}, {}, "").find(">no values<"),
              std::string::npos);
    EXPECT_NE(HistogramSvg("t", "x", Histogram{}, {}, "").find(">no values<"), std::string::npos);
}

}  // namespace
}  // namespace talvane
