/*
 * Builds a report's HTML by appending strings, from content and SVG figures that are already
 * decided; nothing is measured here. ReportParts chooses the parts and their order, and
 * LabReportHtml turns each one into markup with the small functions above it. Plain text becomes
 * HTML in Element, or where a table cell or the footer calls HtmlText, while finished HTML passes
 * through Section and Figure unchanged. A text must therefore meet HtmlText exactly once on its
 * way to the page.
 */
#include "core/report/LabReportHtml.h"

#include "core/analysis/ChartSvg.h"
#include "core/numbers/NumberFormat.h"
#include "core/report/ReportPlan.h"

namespace talvane {

namespace {

// Ruled lines an empty answer box gives to write on.
constexpr int kRuledLines = 6;

// Only `text` goes through HtmlText. `tag` and `cls` are written as they are, so they have to be
// literals of this code, as every caller here passes, and never words from the report.
std::string Element(const char* tag, const std::string& text, const char* cls = nullptr) {
    std::string html = std::string("<") + tag;
    if (cls != nullptr)
        html += std::string(" class=\"") + cls + "\"";
    return html + ">" + HtmlText(text) + "</" + tag + ">\n";
}

// `title` is plain text and is escaped by Element; `body` must already be HTML, because it is
// appended untouched.
std::string Section(const std::string& title, const std::string& body, const char* cls) {
    return std::string("<section class=\"") + cls + "\">\n" + Element("h2", title) + body +
           "</section>\n";
}

// An SVG the core drew, placed as it is: its text is escaped where it was written.
std::string Figure(const std::string& svg, const std::string& caption) {
    std::string html = "<figure>\n" + svg;
    if (!caption.empty())
        html += Element("figcaption", caption);
    return html + "</figure>\n";
}

// Title and Comment get their captions here, while Student, Group, Saved and RecordsText arrive as
// whole phrases with the caption in them.
std::string Heading(const LabReportContent& content) {
    std::string html = Element("h1", "Lab report: " + content.Title);
    html += "<p class=\"author\">" + Element("span", content.Student) +
            Element("span", content.Group) + "</p>\n";
    html += Element("p", "Comment: " + content.Comment);
    html += Element("p", content.Saved);
    html += Element("p", content.RecordsText);
    return "<header>\n" + html + "</header>\n";
}

std::string Conditions(const LabReportContent& content) {
    std::string html = "<ul>\n";
    for (const ConditionsLine& line : content.Conditions)
        html += Element("li", line.Records + ": " + line.Text);
    return html + "</ul>\n";
}

// The head and the rows are built separately and must agree: the columns of ReportTableColumns()
// first, then the note when NoteColumn is set. Without rows a sentence stands in for the table.
std::string Table(const LabReportContent& content) {
    if (content.Table.empty())
        return Element("p", "No record was measured.");
    std::string html = "<table>\n<thead><tr>";
    for (TableColumn column : ReportTableColumns())
        html += "<th scope=\"col\">" + HtmlText(TableColumnTitle(column)) + "</th>";
    if (content.NoteColumn)
        html += "<th scope=\"col\" class=\"note\">Note</th>";
    html += "</tr></thead>\n<tbody>\n";
    const size_t columns = ReportTableColumns().size();
    for (const std::vector<std::string>& cells : content.Table) {
        html += "<tr>";
        // A cell's position alone tells what it is: those past the fixed columns are the record's
        // note and take the class that the note's column head has.
        for (size_t c = 0; c < cells.size(); ++c) {
            html += c < columns ? "<td>" : "<td class=\"note\">";
            html += HtmlText(cells[c]) + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

// `named` is set when the report has several groups, so that each summary says which conditions it
// belongs to; a single group needs no name.
std::string Quantal(const QuantalGroupContent& group, bool named) {
    std::string html = named ? Element("p", group.Name, "group") : std::string();
    html += "<table class=\"summary\">\n";
    for (const SummaryLine& line : group.Lines) {
        html += "<tr><th scope=\"row\">" + HtmlText(line.Caption) + "</th><td>" +
                HtmlText(line.Value) + "</td></tr>\n";
    }
    html += "</table>\n";
    if (!group.Notes.empty())
        html += Element("p", group.Notes, "notes");
    return html;
}

std::string Answer(const std::string& typed) {
    if (typed.empty()) {
        // Empty spans, one for each line to write on; the page's style sheet has to draw the rules
        // through the "ruled" class.
        std::string html = "<div class=\"answer ruled\">";
        for (int i = 0; i < kRuledLines; ++i)
            html += "<span></span>";
        return html + "</div>\n";
    }
    // The answer as typed: its line ends and tabs kept by the page's white-space rule.
    return Element("div", typed, "answer");
}

}  // namespace

std::string LabReportHtml(const LabReportContent& content, const LabReportFigures& figures,
                          const std::string& footer) {
    // An empty plot SVG is what counts as a plot without points, so ReportParts leaves that
    // section out and no empty figure is printed.
    const ReportFacts facts{static_cast<int>(content.Table.size()), content.NerveRecords,
                            !figures.Plot.empty()};
    std::string html = "<article class=\"lab-report\">\n";
    for (ReportPart part : ReportParts(facts)) {
        // A part added to ReportPart needs a case here too, since one without a case adds nothing
        // to the page.
        switch (part) {
            case ReportPart::Heading:
                html += Heading(content);
                break;
            case ReportPart::Traces: {
                // The legend is printed even when no traces were drawn.
                std::string body = Element("p", figures.TracesLegend);
                if (!figures.Traces.empty())
                    body += Figure(figures.Traces, "");
                html += Section(ReportPartTitle(part), body, "traces");
                break;
            }
            case ReportPart::Conditions:
                html += Section(ReportPartTitle(part), Conditions(content), "conditions");
                break;
            case ReportPart::Measurements:
                html += Section(ReportPartTitle(part), Table(content), "measurements");
                break;
            case ReportPart::Quantal:
                for (const QuantalGroupContent& group : content.Quantal) {
                    html += Section(ReportPartTitle(part),
                                    Quantal(group, content.Quantal.size() > 1), "quantal");
                }
                break;
            case ReportPart::Histogram:
                // Histograms are matched to groups by index. The loop ends with the shorter list,
                // so with 3 groups and 2 histograms the third group gets no histogram section.
                for (size_t g = 0; g < content.Quantal.size() && g < figures.Histograms.size();
                     ++g) {
                    const std::string caption =
                        content.Quantal.size() > 1 ? content.Quantal[g].Name : std::string();
                    html += Section(ReportPartTitle(part), Figure(figures.Histograms[g], caption),
                                    "histogram");
                }
                break;
            case ReportPart::Plot:
                // ReportPartTitle returns an empty title for the plot, so its heading comes with
                // the figures.
                html += Section(figures.PlotTitle, Figure(figures.Plot, figures.PlotFit), "plot");
                break;
            case ReportPart::Answers:
                // The labels drive the loop: each box is printed even when fewer answers were
                // given, the remaining ones ruled, and answers beyond the last label are ignored.
                for (size_t box = 0; box < AnswerBoxLabels().size(); ++box) {
                    const std::string typed =
                        box < content.Answers.size() ? content.Answers[box] : std::string();
                    html += Section(AnswerBoxLabels()[box], Answer(typed), "answers");
                }
                break;
        }
    }
    return html + "<footer>" + HtmlText(footer) + "</footer>\n</article>\n";
}

}  // namespace talvane
