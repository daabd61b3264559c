#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>
#include <QStringList>

#include "core/analysis/MeasurementSession.h"
#include "core/print/PageLayout.h"
#include "core/report/LabReportContent.h"
#include "core/report/ReportPlan.h"
#include "gui/print/PrintedPage.h"
#include "gui/report/LabReport.h"

// The lab report's painter, apart from the functions that print it or write its PDF: its page
// and font sizes, and the class that measures the report's parts for the plan and paints the
// plan's blocks. ReportPainter.cpp holds the text, tables and answers; ReportPainterCharts.cpp
// the traces, the quantal summaries and the charts.
namespace talvane::labreport {

constexpr double kMarginMm = 15;
constexpr double kTitlePoints = 14;
constexpr double kHeadPoints = 11;
constexpr double kTextPoints = 9;
constexpr double kTablePoints = 8;
constexpr double kFooterPoints = 8;
constexpr double kTracePenPoints = 0.75;
// Heights as fractions of the page's area.
constexpr double kTracesShare = 0.32;
constexpr double kChartShare = 0.3;
constexpr double kAnswerShare = 0.2;
// The charts are drawn as the window draws them, at this many pixels per inch, then placed.
constexpr int kChartDpi = 96;
constexpr int kChartOversampling = 4;

inline QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

inline QColor ToQColor(Rgb rgb) {
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

// Paints one report: measures its parts for the plan, then paints the plan's blocks.
class ReportPainter {
  public:
    ReportPainter(QPainter& painter, QPagedPaintDevice& device, const LabReportSource& source,
                  const LabReportOptions& options);

    int paint();
    // The plot (asked for, or chosen from what varies) has points and is printed.
    bool plotShown() const { return !m_plotData.Points.empty(); }

  private:
    int lineHeight(const QFont& font) const { return QFontMetrics(font, &m_device).height(); }
    // Index of the current record among the chosen ones (0 when it is not among them).
    size_t currentIndex() const;
    int wrappedHeight(const QFont& font, int width, const QString& text) const;
    int width() const { return m_page.PageWidth; }
    // The note column holds a record's note (16 characters) when a record has one; the
    // measurement columns share the rest.
    int noteWidth() const;
    int columnWidth() const {
        return (width() - noteWidth()) / static_cast<int>(ReportTableColumns().size());
    }
    QString conditionsRow(const ConditionsLine& line) const {
        return Text(line.Records) + QStringLiteral(": ") + Text(line.Text);
    }
    int tableHeadHeight() const;
    int cellGap() const { return lineHeight(m_table) / 2; }
    int quantalCaptionWidth() const { return width() * 2 / 5; }

    // The parts as items of the plan, in the order of ReportParts.
    std::vector<ReportItem> measure();

    void paintBlock(const ReportBlock& block, const ReportItem& item);

    // Text in `font` with its top-left corner at (x, y).
    void textAt(const QFont& font, int x, int y, const QString& text) {
        m_painter.setFont(font);
        DrawTextAt(m_painter, x, y, text);
    }
    // Wrapped text in a box `w` wide from (x, y); returns its height.
    int wrappedAt(const QFont& font, int x, int y, int w, const QString& text,
                  int flags = Qt::AlignLeft);
    void headAt(int y, const QString& text, bool continued) {
        textAt(m_head, 0, y, continued ? text + QStringLiteral(" (continued)") : text);
    }

    void paintHeading(const ReportBlock& block);

    void paintTraces(const ReportBlock& block);

    void paintConditions(const ReportBlock& block, const ReportItem& item);

    void paintTable(const ReportBlock& block, const ReportItem& item);

    // The group of conditions of the quantal summary or histogram `block` shows.
    const QuantalGroupContent& quantalGroup(const ReportBlock& block, int firstItem) const {
        const size_t index = static_cast<size_t>(std::max(block.Item - firstItem, 0));
        return m_content.Quantal[std::min(index, m_content.Quantal.size() - 1)];
    }
    // A group's name is printed under the part's title when the report has several groups.
    int groupNameHeight(const QuantalGroupContent& group) const {
        return m_content.Quantal.size() > 1 ? wrappedHeight(m_text, width(), Text(group.Name)) : 0;
    }
    int paintGroupName(const QuantalGroupContent& group, int y);

    void paintQuantal(const ReportBlock& block);

    void paintChart(const ReportBlock& block, const QString& title, bool histogram);

    int ruleStep() const { return std::max(CmToPrinterUnits('V', 0.8, m_page), 1); }
    int answerPad() const { return lineHeight(m_text) / 2; }
    int answerInset() const { return ruleStep() / 2; }
    // The lines of answer `box` as typed, wrapped to the box (a tab as blanks); none when
    // nothing was typed.
    const QStringList& answerLines(size_t box);
    // `paragraph` broken into the lines the text font fits in `lineWidth`.
    QStringList wrappedLines(const QString& paragraph, int lineWidth) const;

    void paintAnswerBox(const ReportBlock& block, const ReportItem& item);
    void paintFooter(int page, int pages);

    QPainter& m_painter;
    QPagedPaintDevice& m_device;
    const LabReportSource& m_source;
    const LabReportOptions& m_options;
    MeasurementSession m_session;
    LabReportContent m_content;
    PageGeometry m_page;
    int m_area = 0;                // the height the parts share on each page, above the footer
    int m_firstAnswerItem = 0;     // the item of the first answer box
    int m_firstQuantalItem = 0;    // the item of the first group's quantal summary
    int m_firstHistogramItem = 0;  // the item of the first group's histogram
    std::vector<QStringList> m_answerLines;      // each answer's lines (answerLines)
    std::vector<std::vector<int>> m_answerRows;  // each box's rows: its lines, then ruled ones
    std::optional<PlotRequest> m_plot;           // the plot printed, when there is one
    PlotData m_plotData;                         // its points, lines and fit
    QFont m_title, m_head, m_text, m_table, m_footer;
};

}  // namespace talvane::labreport
