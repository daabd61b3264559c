/*
 * Lays out a lab report and paints it on a paged device in two passes. The constructor sets page
 * measures and fonts and derives the content and the plot; paint() then measures the parts into
 * items, has PlanReport() place them as blocks on pages, and paints block by block. Each block is
 * clipped to its planned height, so what a painting function draws must agree with what measure()
 * reserved for it. measure() also records the answer rows and the item index where repeated parts
 * start, which the painting reads later.
 */
#include "gui/report/ReportPainter.h"

#include <algorithm>
#include <climits>

#include <QPen>
#include <QTextLayout>

namespace talvane::labreport {

// The steps build on each other: fonts are sized from m_page, the content and the plot are read
// from m_session after it has its options and records, and m_area needs the footer font.
ReportPainter::ReportPainter(QPainter& painter, QPagedPaintDevice& device,
                             const LabReportSource& source, const LabReportOptions& options)
    : m_painter(painter),
      m_device(device),
      m_source(source),
      m_options(options),
      m_session(source.Model) {
    m_page.PageWidth = device.width();
    m_page.PageHeight = device.height();
    const QRectF mm = device.pageLayout().paintRect(QPageLayout::Millimeter);
    m_page.WidthMm = mm.width();
    m_page.HeightMm = mm.height();
    m_page.DotsPerInchX = device.logicalDpiX();

    m_title = PageFont(kTitlePoints, m_page, painter);
    m_title.setBold(true);
    m_head = PageFont(kHeadPoints, m_page, painter);
    m_head.setBold(true);
    m_text = PageFont(kTextPoints, m_page, painter);
    m_table = PageFont(kTablePoints, m_page, painter);
    m_footer = PageFont(kFooterPoints, m_page, painter);

    m_session.setOptions(options.Session);
    m_session.setRecords(source.Measured, source.MeasuredValues);
    const LabReportSubject subject{source.ExperimentName, source.Header.IdentLine,
                                   source.Saved,          source.RecordNums,
                                   source.Notes,          source.Author};
    m_content = DescribeLabReport(subject, source.Conditions, m_session, options.ModelValues,
                                  options.DecimalSeparator);
    // A plot named in the options wins even if it has no points for these records; otherwise one
    // is chosen from the measured rows. Without points, measure() reports to ReportParts() that
    // there is no plot to show.
    m_plot = options.Plot ? options.Plot : ChooseReportPlot(m_session.rows());
    if (m_plot)
        m_plotData = m_session.plot(*m_plot);
    // Two footer lines are kept free: the footer takes the lower one and the upper one is a gap.
    // With a page of 10000 units and a footer line of 150, blocks may use 9700 and the footer
    // starts at 9850.
    m_area = m_page.PageHeight - 2 * lineHeight(m_footer);
}

// The whole report is planned before anything is drawn, because each footer prints the total
// number of pages. Returns that total.
int ReportPainter::paint() {
    const std::vector<ReportItem> items = measure();
    const std::vector<ReportBlock> plan = PlanReport(items, m_area, lineHeight(m_text));
    const int pages = ReportPageCount(plan);
    int page = 0;
    // The first page is already open when painting starts, so it gets its footer here and
    // newPage() is called for later pages alone.
    paintFooter(page, pages);
    for (const ReportBlock& block : plan) {
        // Relies on the plan being in page order. Should a block lie more than one page ahead, the
        // pages between still get their footers.
        while (page < block.Page) {
            m_device.newPage();
            paintFooter(++page, pages);
        }
        // Saving and restoring keeps one block's clip, pen, brush and font from reaching the next
        // block or a footer.
        m_painter.save();
        m_painter.setClipRect(QRect(0, block.Top, m_page.PageWidth, block.Height));
        paintBlock(block, items[static_cast<size_t>(block.Item)]);
        m_painter.restore();
    }
    return pages;
}

// Falls back to 0 when the current record is not among those reported. An empty list gives 0 as
// well, which is then no valid index.
size_t ReportPainter::currentIndex() const {
    const auto at =
        std::find(m_source.RecordNums.begin(), m_source.RecordNums.end(), m_source.CurrentRecord);
    return at == m_source.RecordNums.end() ? 0
                                           : static_cast<size_t>(at - m_source.RecordNums.begin());
}

// Measured with the metrics of the output device, so that the height agrees with the painted text.
// The rectangle is practically unlimited in height, with INT_MAX / 4 leaving room for sums, and at
// least 1 wide. Wrapping is at word boundaries, so a single word wider than the column is not
// broken.
int ReportPainter::wrappedHeight(const QFont& font, int width, const QString& text) const {
    return QFontMetrics(font, &m_device)
        .boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 4),
                      Qt::TextWordWrap | Qt::AlignLeft, text)
        .height();
}

// Room for 17 letters "n" in the table font, or nothing when the table has no note column.
int ReportPainter::noteWidth() const {
    return m_content.NoteColumn
               ? QFontMetrics(m_table, &m_device).horizontalAdvance(QString(17, QLatin1Char('n')))
               : 0;
}

// The tallest wrapped title sets the height for all columns. The half row added at the end holds
// the line under the titles: with a head line of 120, titles 160 high and a table line of 80, the
// result is 120 + 160 + 40 = 320.
int ReportPainter::tableHeadHeight() const {
    int most = 0;
    for (TableColumn column : ReportTableColumns())
        most = std::max(most, wrappedHeight(m_table, columnWidth() - cellGap(),
                                            Text(std::string(TableColumnTitle(column)))));
    return lineHeight(m_head) + most + lineHeight(m_table) / 2;
}

// Gives the items in print order. Row heights mark places where an item may be split between
// pages; an item without them is kept whole. Most parts add one item after the switch, while the
// repeated parts add their own inside it.
std::vector<ReportItem> ReportPainter::measure() {
    std::vector<ReportItem> items;
    const int text = lineHeight(m_text);
    const int head = lineHeight(m_head);
    for (ReportPart part : ReportParts({static_cast<int>(m_source.RecordNums.size()),
                                        m_content.NerveRecords, !m_plotData.Points.empty()})) {
        ReportItem item;
        item.Part = part;
        switch (part) {
            case ReportPart::Heading:
                // The title and the four text lines that paintHeading() draws at fixed offsets.
                item.Height = lineHeight(m_title) + 4 * text;
                break;
            case ReportPart::Traces:
                item.Height = static_cast<int>(m_area * kTracesShare);
                break;
            case ReportPart::Conditions:
                item.HeadHeight = head;
                // Uses the same font, width and text as paintConditions(), which advances by the
                // same heights.
                for (const ConditionsLine& line : m_content.Conditions)
                    item.RowHeights.push_back(wrappedHeight(m_text, width(), conditionsRow(line)));
                break;
            case ReportPart::Measurements:
                item.HeadHeight = tableHeadHeight();
                // Table cells are drawn on a single line, so each record takes one table line.
                item.RowHeights.assign(m_content.Table.size(), lineHeight(m_table));
                // An empty table still needs a row for the message that paintTable() prints in its
                // place.
                if (item.RowHeights.empty())
                    item.RowHeights.push_back(lineHeight(m_table));
                break;
            case ReportPart::Quantal:
                // One summary per group of conditions, each kept whole.
                m_firstQuantalItem = static_cast<int>(items.size());
                for (const QuantalGroupContent& group : m_content.Quantal) {
                    // The sum must cover all that is drawn for the group: head, name, wrapped
                    // values, a half-line gap and the notes.
                    int height = head + groupNameHeight(group);
                    for (const SummaryLine& line : group.Lines)
                        height += wrappedHeight(m_text, width() - quantalCaptionWidth(),
                                                Text(line.Value));
                    height += text / 2 + wrappedHeight(m_text, width(), Text(group.Notes));
                    item.Height = height;
                    items.push_back(item);
                }
                // The groups have added their items, so this skips the shared push_back below,
                // which would add the last one twice.
                continue;
            case ReportPart::Histogram:
                m_firstHistogramItem = static_cast<int>(items.size());
                for (const QuantalGroupContent& group : m_content.Quantal) {
                    item.Height =
                        head + groupNameHeight(group) + static_cast<int>(m_area * kChartShare);
                    items.push_back(item);
                }
                continue;
            case ReportPart::Plot:
                item.Height = head + static_cast<int>(m_area * kChartShare);
                break;
            case ReportPart::Answers:
                // One box per label: the lines of the answer typed, then ruled lines to
                // write on, down to the box's least height; a long answer runs on to the
                // next page.
                m_firstAnswerItem = static_cast<int>(items.size());
                for (size_t i = 0; i < AnswerBoxLabels().size(); ++i) {
                    // Typed lines come first and ruled ones after them; paintAnswerBox() tells
                    // them apart by that order.
                    std::vector<int> rows(answerLines(i).size(), text);
                    int height = text * static_cast<int>(rows.size());
                    // With a least height of 1000, a text line of 120 and a rule step of 200,
                    // three typed lines make 360 and four rules bring the box to 1160. Ten typed
                    // lines already make 1200 and get one rule. An empty answer gets five rules.
                    const int least = static_cast<int>(m_area * kAnswerShare) - answerPad();
                    // At least one ruled line below a typed answer.
                    while (height < least || std::ssize(rows) == std::ssize(answerLines(i))) {
                        rows.push_back(ruleStep());
                        height += ruleStep();
                    }
                    // Stored before rows may be moved from below, and for boxes kept whole too,
                    // since painting needs the height of every row.
                    m_answerRows.push_back(rows);
                    // A box that fits half a page is kept whole; a longer one is split
                    // between its lines.
                    item.HeadHeight = head + answerPad();
                    item.Height = item.HeadHeight + height;
                    // The item is reused from box to box, so the rows of a long answer before this
                    // one must be cleared, or a short box would be split by them.
                    item.RowHeights.clear();
                    if (item.Height > m_area / 2)
                        item.RowHeights = std::move(rows);
                    items.push_back(item);
                }
                continue;
        }
        items.push_back(item);
    }
    return items;
}

// A part needs a case both here and in measure(); without one here its reserved space would stay
// blank.
void ReportPainter::paintBlock(const ReportBlock& block, const ReportItem& item) {
    switch (block.Part) {
        case ReportPart::Heading:
            return paintHeading(block);
        case ReportPart::Traces:
            return paintTraces(block);
        case ReportPart::Conditions:
            return paintConditions(block, item);
        case ReportPart::Measurements:
            return paintTable(block, item);
        case ReportPart::Quantal:
            return paintQuantal(block);
        case ReportPart::Histogram:
            return paintChart(block, Text(ReportPartTitle(ReportPart::Histogram)), true);
        case ReportPart::Plot:
            return paintChart(block, Text(m_plotData.YTitle + " against " + m_plotData.XTitle),
                              false);
        case ReportPart::Answers:
            return paintAnswerBox(block, item);
    }
}

// Takes its height from wrappedHeight(), as measure() does, and returns it so that the caller can
// move down by what was drawn.
int ReportPainter::wrappedAt(const QFont& font, int x, int y, int w, const QString& text,
                             int flags) {
    m_painter.setFont(font);
    const int h = wrappedHeight(font, w, text);
    m_painter.drawText(QRect(x, y, w, h), flags | Qt::TextWordWrap, text);
    return h;
}

void ReportPainter::paintHeading(const ReportBlock& block) {
    m_painter.setPen(Qt::black);
    int y = block.Top;
    textAt(m_title, 0, y, QStringLiteral("Lab report: ") + Text(m_content.Title));
    y += lineHeight(m_title);
    const int text = lineHeight(m_text);
    // What the student typed is drawn as plain text, never as markup.
    textAt(m_text, 0, y, Text(m_content.Student));
    // Shares the student's line, starting at two thirds of the width.
    textAt(m_text, width() * 2 / 3, y, Text(m_content.Group));
    textAt(m_text, 0, y + text, QStringLiteral("Comment: ") + Text(m_content.Comment));
    textAt(m_text, 0, y + 2 * text, Text(m_content.Saved));
    textAt(m_text, 0, y + 3 * text, Text(m_content.RecordsText));
}

void ReportPainter::paintConditions(const ReportBlock& block, const ReportItem& item) {
    m_painter.setPen(Qt::black);
    // A first row above 0 means the block continues rows from an earlier page, which headAt() is
    // told.
    headAt(block.Top, Text(ReportPartTitle(ReportPart::Conditions)), block.FirstRow > 0);
    int y = block.Top + item.HeadHeight;
    for (int r = block.FirstRow; r < block.FirstRow + block.Rows; ++r) {
        const ConditionsLine& line = m_content.Conditions[static_cast<size_t>(r)];
        y += wrappedAt(m_text, 0, y, width(), conditionsRow(line));
    }
}

// Repeats the head and the column titles in each block, so a table running over several pages can
// be read on every one of them.
void ReportPainter::paintTable(const ReportBlock& block, const ReportItem& item) {
    m_painter.setPen(Qt::black);
    headAt(block.Top, Text(ReportPartTitle(ReportPart::Measurements)), block.FirstRow > 0);
    const std::vector<TableColumn>& columns = ReportTableColumns();
    const int w = columnWidth();
    const int gap = cellGap();
    const int row = lineHeight(m_table);
    int y = block.Top + lineHeight(m_head);
    for (size_t c = 0; c < columns.size(); ++c) {
        wrappedAt(m_table, static_cast<int>(c) * w, y, w - gap,
                  Text(std::string(TableColumnTitle(columns[c]))), Qt::AlignRight);
    }
    const int noteLeft = static_cast<int>(columns.size()) * w + gap;
    if (m_content.NoteColumn)
        wrappedAt(m_table, noteLeft, y, width() - noteLeft, QStringLiteral("Note"));
    y = block.Top + item.HeadHeight;
    // Drawn a quarter row above the first record, inside the half row that tableHeadHeight() adds.
    m_painter.drawLine(QPoint(0, y - row / 4), QPoint(width(), y - row / 4));
    // The planned block has one row though the table has none, so returning here keeps the loop
    // below from indexing an empty table.
    if (m_content.Table.empty()) {
        textAt(m_table, 0, y, QStringLiteral("No record was measured."));
        return;
    }
    m_painter.setFont(m_table);
    for (int r = block.FirstRow; r < block.FirstRow + block.Rows; ++r, y += row) {
        const std::vector<std::string>& cells = m_content.Table[static_cast<size_t>(r)];
        for (size_t c = 0; c < cells.size() && c < columns.size(); ++c) {
            m_painter.drawText(QRect(static_cast<int>(c) * w, y, w - gap, row),
                               Qt::AlignRight | Qt::AlignVCenter, Text(cells[c]));
        }
        // The note is the cell after the last column: with 10 columns it is cells[10], present
        // when the row holds more than 10 cells.
        if (m_content.NoteColumn && cells.size() > columns.size()) {
            m_painter.drawText(QRect(noteLeft, y, width() - noteLeft, row),
                               Qt::AlignLeft | Qt::AlignVCenter, Text(cells[columns.size()]));
        }
    }
}

// Wraps all answers on the first call and keeps the lines, so measuring and painting see the same
// breaks. The cache is rebuilt when the number of answers differs, not when a text changes. A box
// without an answer gets an empty list.
const QStringList& ReportPainter::answerLines(size_t box) {
    if (m_answerLines.size() != m_content.Answers.size()) {
        m_answerLines.assign(m_content.Answers.size(), {});
        for (size_t i = 0; i < m_content.Answers.size(); ++i) {
            QString answer = Text(m_content.Answers[i]);
            // Tabs become spaces before wrapping, so that the text measured is the text drawn.
            // Line ends at the close of the answer are dropped, as they would otherwise count as
            // typed lines.
            answer.replace(QLatin1Char('\t'), QStringLiteral("    "));
            while (answer.endsWith(QLatin1Char('\n')))
                answer.chop(1);
            // An answer of nothing but white space leaves its list empty, so the box is ruled
            // throughout.
            if (answer.trimmed().isEmpty())
                continue;
            // Blank lines inside an answer are kept: "a", an empty line and "b" give three lines.
            for (const QString& paragraph : answer.split(QLatin1Char('\n')))
                m_answerLines[i] << wrappedLines(paragraph, width() - 2 * answerInset());
        }
    }
    static const QStringList kNone;
    return box < m_answerLines.size() ? m_answerLines[box] : kNone;
}

// Breaks at words where it can and inside a word that is too long for the line, so a long unbroken
// text stays within the box.
QStringList ReportPainter::wrappedLines(const QString& paragraph, int lineWidth) const {
    QStringList lines;
    QTextLayout layout(paragraph, m_text, &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where this line ends and so where the next one starts; it must be set
        // before the next createLine().
        line.setLineWidth(std::max(lineWidth, 1));
        lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // A blank paragraph must still yield one line, or it would take no height in the box.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

void ReportPainter::paintAnswerBox(const ReportBlock& block, const ReportItem& item) {
    // Boxes follow each other in the item list: if the first is item 6, item 8 is box 2, the third
    // label. Both limits keep the index within the labels.
    const size_t index = static_cast<size_t>(std::max(block.Item - m_firstAnswerItem, 0));
    const size_t box = std::min(index, AnswerBoxLabels().size() - 1);
    m_painter.setPen(Qt::black);
    headAt(block.Top, Text(AnswerBoxLabels()[box]), block.FirstRow > 0);
    const int top = block.Top + lineHeight(m_head);
    // The frame is drawn per block, so an answer split between pages has a closed frame on each.
    const int bottom = block.Top + block.Height - 1;
    QPen frame(Qt::black, PointsToPrinterUnits(0.5, m_page));
    m_painter.setPen(frame);
    m_painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the rectangle is drawn in by the pen's width to keep the
    // clip from cutting it.
    m_painter.drawRect(
        QRect(frame.width(), top, width() - 2 * frame.width(), bottom - top - frame.width()));
    // The typed lines in the text font, plain; below them ruled lines to write on.
    const QStringList& lines = answerLines(box);
    QPen rule(QColor(190, 190, 190), PointsToPrinterUnits(0.3, m_page));
    m_painter.setFont(m_text);
    int y = block.Top + item.HeadHeight;
    const std::vector<int>& rows = m_answerRows[box];
    // Without row heights the box was planned whole and all its rows are drawn; otherwise the
    // block names the rows that fall on this page.
    const bool whole = item.RowHeights.empty();
    const int first = whole ? 0 : block.FirstRow;
    const int last = whole ? static_cast<int>(rows.size()) : block.FirstRow + block.Rows;
    for (int r = first; r < last && r < static_cast<int>(rows.size()); ++r) {
        const int h = rows[static_cast<size_t>(r)];
        // Rows are numbered through the whole answer, not per page, so r finds the right line on a
        // continued page too.
        if (r < lines.size()) {
            m_painter.setPen(Qt::black);
            m_painter.drawText(QRect(answerInset(), y, width() - 2 * answerInset(), h),
                               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines[r]);
        } else if (y + h < bottom - answerInset()) {
            // Drawn along the bottom of its row, and left out when that would come too near the
            // frame.
            m_painter.setPen(rule);
            m_painter.drawLine(QPoint(answerInset(), y + h),
                               QPoint(width() - answerInset(), y + h));
        }
        y += h;
    }
}

// Takes the page counted from 0 and prints it counted from 1. paint() calls it outside any block's
// clip, which would otherwise hide it.
void ReportPainter::paintFooter(int page, int pages) {
    m_painter.save();
    m_painter.setPen(Qt::black);
    m_painter.setFont(m_footer);
    const int h = lineHeight(m_footer);
    const int y = m_page.PageHeight - h;
    DrawTextAt(m_painter, 0, y, PrintedFooterText(m_options.Now));
    m_painter.drawText(QRect(0, y, width(), h), Qt::AlignRight | Qt::AlignTop,
                       Text(ReportPageNumber(page + 1, pages)));
    m_painter.restore();
}

}  // namespace talvane::labreport
