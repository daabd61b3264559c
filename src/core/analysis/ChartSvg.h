#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/analysis/MeasurementSession.h"
#include "core/analysis/PlotData.h"
#include "core/analysis/QuantalAnalysis.h"

namespace talvane {

// Charts as SVG text, for pages that show them as they are (the class's page, the browser
// edition's Measurements view). Numbers go through the one number format, text through
// HtmlText, so nothing read from a file can become markup.

// `text` with &, <, >, " and ' written as entities: safe in an element or an attribute.
std::string HtmlText(std::string_view text);

// A scatter plot of `points` (dots) and `lines` (polylines, each named in a legend above the
// frame, never over the data), in a frame with five ticks on each axis. Its ranges hold every
// point and line; a quantity whose points are none below 0 keeps its axis at 0 and above.
// "no values" in the frame when there are no points.
std::string ScatterSvg(std::string_view title, std::string_view xTitle, std::string_view yTitle,
                       std::span<const PlotPoint> points, std::span<const PlotLine> lines = {});

// A plot of the Measurements window (MeasurementSession::plot) as ScatterSvg draws it, its X
// axis as XAxisOf labels it: a drug's concentration in its SI-prefixed unit ("Tubocurarine
// (µM)"), on a log axis as "log10 Tubocurarine (µM)" with the log10 of the prefixed values.
std::string PlotSvg(const PlotData& data);

// A histogram of `histogram`'s counts (bars over their bins) with `predicted` (counts per
// bin, as a line through the bins' centres, named `predictedLabel` in a legend above the
// frame); `predicted` may be empty. "no values" when no bin counts anything.
std::string HistogramSvg(std::string_view title, std::string_view xTitle,
                         const Histogram& histogram, std::span<const double> predicted,
                         std::string_view predictedLabel);

}  // namespace talvane
