#pragma once

#include <string>
#include <vector>

#include "core/report/LabReportContent.h"

namespace talvane {

// A lab report as an HTML fragment: the same parts, words and numbers as the printed report
// (LabReportContent), for pages that print through a browser. Every text goes through
// HtmlText; the figures are SVG the core drew (their text escaped as well).

// The figures a report shows beside its content.
struct LabReportFigures {
    std::string Traces;        // SVG of the chosen records' traces; empty: none drawn
    std::string TracesLegend;  // "Blue: record 3, the current record; aqua: ..."
    // One amplitude histogram per quantal group, in the order of LabReportContent::Quantal.
    std::vector<std::string> Histograms;
    std::string Plot;       // SVG; empty when the plot has no points
    std::string PlotTitle;  // "EPP (mV) against Tubocurarine (M)"
    std::string PlotFit;    // the fit as the Measurements window gives it; may be empty
};

// The report as an <article class="lab-report">, its parts in the order of ReportParts, each
// a <section> headed as on paper; an answer box holds the answer typed, or ruled lines to
// write on. `footer` (the date printed) closes it.
std::string LabReportHtml(const LabReportContent& content, const LabReportFigures& figures,
                          const std::string& footer);

}  // namespace talvane
