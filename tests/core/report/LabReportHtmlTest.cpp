// The lab report as a page: the printed report's parts in its order, the student's words as
// plain text however they are typed, and empty answer boxes ruled to write on.
#include "core/report/LabReportHtml.h"

#include <gtest/gtest.h>

#include <string>

#include "core/report/ReportPlan.h"

namespace talvane {
namespace {

// Moves on by one character after a match, so overlapping matches count too.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The smallest usable content: two measured records, no nerve stimulus, no quantal groups and
// three empty answers. Each call builds a new one, so a test can change its copy without touching
// the others.
LabReportContent Content() {
    LabReportContent content;
    content.Title = "bath.qel";
    content.Student = "Student: Ada";
    content.Group = "Group: 3";
    content.Comment = "low Ca";
    content.Saved = "Records not saved to a file";
    content.RecordsText = "Records 1-2 (2 records)";
    content.Conditions = {{"Records 1-2", "nerve; Na 150 K 5 Cl 150 Ca 0.5 Mg 5 mM; none"}};
    content.Table = {{"1", "-80.1"}, {"2", "-80.2"}};
    content.Answers = {"", "", ""};
    return content;
}

TEST(LabReportHtmlTest, PartsComeInThePrintedOrderWithTheirTitles) {
    LabReportContent content = Content();
    content.NerveRecords = true;
    content.Quantal = {{0, "nerve A", {{"m by failures, ln(N/N0)", "0.41 +/- 0.1"}}, "notes"},
                       {1, "nerve B", {{"m by failures, ln(N/N0)", "2.2"}}, ""}};
    LabReportFigures figures;
    figures.Traces = "<svg id=\"traces\"></svg>";
    figures.TracesLegend = "Blue: record 2, the current record; aqua: the other records.";
    // One histogram per quantal group, in the groups' order.
    figures.Histograms = {"<svg id=\"h1\"></svg>", "<svg id=\"h2\"></svg>"};
    figures.Plot = "<svg id=\"plot\"></svg>";
    // The plot's title becomes the heading of its section, which the list below looks for.
    figures.PlotTitle = "EPP (mV) against Ca2+ out (mM)";
    figures.PlotFit = "no fit";
    const std::string html = LabReportHtml(content, figures, "Printed 18/12/2026");

    const std::vector<std::string> inOrder = {"<h1>Lab report: bath.qel</h1>",
                                              "<h2>Traces</h2>",
                                              "id=\"traces\"",
                                              "<h2>Conditions</h2>",
                                              "<h2>Measurements</h2>",
                                              "<h2>Quantal analysis</h2>",
                                              "nerve A",
                                              "nerve B",
                                              "<h2>EPP amplitude histogram</h2>",
                                              "id=\"h1\"",
                                              "id=\"h2\"",
                                              "<h2>EPP (mV) against Ca2+ out (mM)</h2>",
                                              "<h2>Observations</h2>",
                                              "<h2>Interpretation</h2>",
                                              "<h2>Conclusions</h2>",
                                              "<footer>Printed 18/12/2026</footer>"};
    // Each search starts where the previous part was found, so a part that stands only earlier in
    // the page counts as missing. The list thereby fixes the order as well as the presence: both
    // groups' summaries come before the first histogram.
    size_t at = 0;
    for (const std::string& part : inOrder) {
        const size_t found = html.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " missing or out of order in\n" << html;
        at = found;
    }
    // Each group's summary and histogram are their own sections.
    EXPECT_EQ(Count(html, "<h2>Quantal analysis</h2>"), 2u);
    // The ordered search above would be content with one heading, so the two sections are counted
    // here.
    EXPECT_EQ(Count(html, "<h2>EPP amplitude histogram</h2>"), 2u);
    // Empty answers are ruled boxes.
    EXPECT_EQ(Count(html, "answer ruled"), 3u);

    // Without nerve records or a plot, those parts are left out, as on paper.
    const std::string plain = LabReportHtml(Content(), {}, "");
    EXPECT_EQ(plain.find("Quantal analysis"), std::string::npos);
    EXPECT_EQ(plain.find("histogram"), std::string::npos);
    EXPECT_EQ(plain.find("<figure>"), std::string::npos);
    // Unlike the quantal parts, the traces section keeps its heading when there is no drawing to
    // put in it.
    EXPECT_NE(plain.find("<h2>Traces</h2>"), std::string::npos);
}

// Puts markup into each kind of text that reaches the page: the student's line, the comment, a
// condition's label, a note, an answer and the footer.
TEST(LabReportHtmlTest, WhatTheStudentTypedIsTextNeverMarkup) {
    LabReportContent content = Content();
    content.Student = "Student: <img src=x onerror=alert(1)>";
    // The leading quote and bracket would end an attribute and its tag if the comment were put
    // into one unescaped.
    content.Comment = "\"><script>alert(2)</script>";
    content.Conditions[0].Text = "Drug <b>X</b> & co";
    // The note is an extra cell at the end of the row; NoteColumn must be set with it for the
    // heading "Note" to appear.
    content.Table[0].push_back("note <i>");
    content.NoteColumn = true;
    content.Answers = {"line 1\n<script>alert(3)</script>\tend", "", ""};
    const std::string html = LabReportHtml(content, {}, "<footer>");

    // The page has a footer tag of its own, so searching for a single one would match on a correct
    // page. Two in a row would mean that the footer's text had gone in unescaped.
    for (const char* raw : {"<img", "<script", "<b>", "<i>", "<footer><footer>"})
        EXPECT_EQ(html.find(raw), std::string::npos) << raw;
    EXPECT_NE(html.find("Student: &lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    // The ampersand must be escaped once only: were it done after the brackets, "&lt;" would turn
    // into "&amp;lt;" and the reader would see the code instead of the sign.
    EXPECT_NE(html.find("Drug &lt;b&gt;X&lt;/b&gt; &amp; co"), std::string::npos);
    // The typed answer keeps its line ends and tab for the page to show; one box is no longer
    // ruled.
    EXPECT_NE(html.find("line 1\n&lt;script&gt;alert(3)&lt;/script&gt;\tend"), std::string::npos);
    // Three boxes less the one that now holds text leaves two ruled.
    EXPECT_EQ(Count(html, "answer ruled"), 2u);
    EXPECT_NE(html.find("<th scope=\"col\" class=\"note\">Note</th>"), std::string::npos);
}

// A report without measured rows is valid input: the page says so in words where the table would
// be.
TEST(LabReportHtmlTest, AnEmptyTableSaysNoRecordWasMeasured) {
    LabReportContent content = Content();
    content.Table.clear();
    EXPECT_NE(LabReportHtml(content, {}, "").find("No record was measured."), std::string::npos);
}

}  // namespace
}  // namespace talvane
