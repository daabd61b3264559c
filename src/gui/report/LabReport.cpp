#include "gui/report/LabReport.h"

#include <algorithm>
#include <climits>

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QStringList>
#include <QTextLayout>

#include "core/analysis/QuantalSummaryText.h"
#include "core/datafile/ReplacingFile.h"
#include "core/print/PageLayout.h"
#include "core/report/LabReportContent.h"
#include "core/report/ReportPlan.h"
#include "gui/analysis/AnalysisCharts.h"
#include "gui/print/PrintedPage.h"

namespace talvane {

namespace {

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

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QColor ToQColor(Rgb rgb) {
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

// Paints one report: measures its parts for the plan, then paints the plan's blocks.
class ReportPainter {
  public:
    ReportPainter(QPainter& painter, QPagedPaintDevice& device, const LabReportSource& source,
                  const LabReportOptions& options)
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
        m_plot = options.Plot ? options.Plot : ChooseReportPlot(m_session.rows());
        if (m_plot)
            m_plotData = m_session.plot(*m_plot);
        m_area = m_page.PageHeight - 2 * lineHeight(m_footer);
    }

    int paint() {
        const std::vector<ReportItem> items = measure();
        const std::vector<ReportBlock> plan = PlanReport(items, m_area, lineHeight(m_text));
        const int pages = ReportPageCount(plan);
        int page = 0;
        paintFooter(page, pages);
        for (const ReportBlock& block : plan) {
            while (page < block.Page) {
                m_device.newPage();
                paintFooter(++page, pages);
            }
            m_painter.save();
            m_painter.setClipRect(QRect(0, block.Top, m_page.PageWidth, block.Height));
            paintBlock(block, items[static_cast<size_t>(block.Item)]);
            m_painter.restore();
        }
        return pages;
    }

  private:
    int lineHeight(const QFont& font) const { return QFontMetrics(font, &m_device).height(); }
    // Index of the current record among the chosen ones (0 when it is not among them).
    size_t currentIndex() const {
        const auto at = std::find(m_source.RecordNums.begin(), m_source.RecordNums.end(),
                                  m_source.CurrentRecord);
        return at == m_source.RecordNums.end()
                   ? 0
                   : static_cast<size_t>(at - m_source.RecordNums.begin());
    }
    int wrappedHeight(const QFont& font, int width, const QString& text) const {
        return QFontMetrics(font, &m_device)
            .boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 4),
                          Qt::TextWordWrap | Qt::AlignLeft, text)
            .height();
    }
    int width() const { return m_page.PageWidth; }
    // The note column holds a record's note (16 characters) when a record has one; the
    // measurement columns share the rest.
    int noteWidth() const {
        return m_content.NoteColumn ? QFontMetrics(m_table, &m_device)
                                          .horizontalAdvance(QString(17, QLatin1Char('n')))
                                    : 0;
    }
    int columnWidth() const {
        return (width() - noteWidth()) / static_cast<int>(ReportTableColumns().size());
    }
    QString conditionsRow(const ConditionsLine& line) const {
        return Text(line.Records) + QStringLiteral(": ") + Text(line.Text);
    }
    int tableHeadHeight() const {
        int most = 0;
        for (TableColumn column : ReportTableColumns())
            most = std::max(most, wrappedHeight(m_table, columnWidth() - cellGap(),
                                                Text(std::string(TableColumnTitle(column)))));
        return lineHeight(m_head) + most + lineHeight(m_table) / 2;
    }
    int cellGap() const { return lineHeight(m_table) / 2; }
    int quantalCaptionWidth() const { return width() * 2 / 5; }

    // The parts as items of the plan, in the order of ReportParts.
    std::vector<ReportItem> measure() {
        std::vector<ReportItem> items;
        const int text = lineHeight(m_text);
        const int head = lineHeight(m_head);
        for (ReportPart part : ReportParts({static_cast<int>(m_source.RecordNums.size()),
                                            m_content.NerveRecords, !m_plotData.Points.empty()})) {
            ReportItem item;
            item.Part = part;
            switch (part) {
                case ReportPart::Heading:
                    item.Height = lineHeight(m_title) + 4 * text;
                    break;
                case ReportPart::Traces:
                    item.Height = static_cast<int>(m_area * kTracesShare);
                    break;
                case ReportPart::Conditions:
                    item.HeadHeight = head;
                    for (const ConditionsLine& line : m_content.Conditions)
                        item.RowHeights.push_back(
                            wrappedHeight(m_text, width(), conditionsRow(line)));
                    break;
                case ReportPart::Measurements:
                    item.HeadHeight = tableHeadHeight();
                    item.RowHeights.assign(m_content.Table.size(), lineHeight(m_table));
                    if (item.RowHeights.empty())
                        item.RowHeights.push_back(lineHeight(m_table));
                    break;
                case ReportPart::Quantal:
                    // One summary per group of conditions, each kept whole.
                    m_firstQuantalItem = static_cast<int>(items.size());
                    for (const QuantalGroupContent& group : m_content.Quantal) {
                        int height = head + groupNameHeight(group);
                        for (const SummaryLine& line : group.Lines)
                            height += wrappedHeight(m_text, width() - quantalCaptionWidth(),
                                                    Text(line.Value));
                        height += text / 2 + wrappedHeight(m_text, width(), Text(group.Notes));
                        item.Height = height;
                        items.push_back(item);
                    }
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
                        std::vector<int> rows(answerLines(i).size(), text);
                        int height = text * static_cast<int>(rows.size());
                        const int least = static_cast<int>(m_area * kAnswerShare) - answerPad();
                        // At least one ruled line below a typed answer.
                        while (height < least || rows.size() == answerLines(i).size()) {
                            rows.push_back(ruleStep());
                            height += ruleStep();
                        }
                        m_answerRows.push_back(rows);
                        // A box that fits half a page is kept whole; a longer one is split
                        // between its lines.
                        item.HeadHeight = head + answerPad();
                        item.Height = item.HeadHeight + height;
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

    void paintBlock(const ReportBlock& block, const ReportItem& item) {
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
                return paintChart(block, QStringLiteral("EPP amplitude histogram"), true);
            case ReportPart::Plot:
                return paintChart(block, Text(m_plotData.YTitle + " against " + m_plotData.XTitle),
                                  false);
            case ReportPart::Answers:
                return paintAnswerBox(block, item);
        }
    }

    // Text in `font` with its top-left corner at (x, y).
    void textAt(const QFont& font, int x, int y, const QString& text) {
        m_painter.setFont(font);
        DrawTextAt(m_painter, x, y, text);
    }
    // Wrapped text in a box `w` wide from (x, y); returns its height.
    int wrappedAt(const QFont& font, int x, int y, int w, const QString& text,
                  int flags = Qt::AlignLeft) {
        m_painter.setFont(font);
        const int h = wrappedHeight(font, w, text);
        m_painter.drawText(QRect(x, y, w, h), flags | Qt::TextWordWrap, text);
        return h;
    }
    void headAt(int y, const QString& text, bool continued) {
        textAt(m_head, 0, y, continued ? text + QStringLiteral(" (continued)") : text);
    }

    void paintHeading(const ReportBlock& block) {
        m_painter.setPen(Qt::black);
        int y = block.Top;
        textAt(m_title, 0, y, QStringLiteral("Lab report: ") + Text(m_content.Title));
        y += lineHeight(m_title);
        const int text = lineHeight(m_text);
        // What the student typed is drawn as plain text, never as markup.
        textAt(m_text, 0, y, Text(m_content.Student));
        textAt(m_text, width() * 2 / 3, y, Text(m_content.Group));
        textAt(m_text, 0, y + text, QStringLiteral("Comment: ") + Text(m_content.Comment));
        textAt(m_text, 0, y + 2 * text, Text(m_content.Saved));
        textAt(m_text, 0, y + 3 * text, Text(m_content.RecordsText));
    }

    void paintTraces(const ReportBlock& block) {
        const int text = lineHeight(m_text);
        m_painter.setPen(Qt::black);
        headAt(block.Top, QStringLiteral("Traces"), false);
        m_painter.setFont(m_text);
        const size_t chosen = m_source.RecordNums.size();
        const size_t step = TracedRecordStep(chosen);
        const std::vector<size_t> traced = TracedRecords(chosen, currentIndex());
        QString legend =
            chosen > 1
                ? QStringLiteral("Blue: record %1, the current record; aqua: the other records.")
                      .arg(m_source.CurrentRecord)
                : QStringLiteral("Record %1.").arg(m_source.CurrentRecord);
        if (step > 1) {
            legend = QStringLiteral(
                         "Blue: record %1, the current record; aqua: %2 of the other "
                         "%3 records (one in %4).")
                         .arg(m_source.CurrentRecord)
                         .arg(traced.size() - 1)
                         .arg(chosen - 1)
                         .arg(step);
        }
        textAt(m_text, 0, block.Top + lineHeight(m_head), legend);

        const int channelCount = PrintedChannelCount(m_source.Header);
        ChannelTable channels = m_source.Channel;
        const QFontMetrics metrics(m_text, &m_device);
        // Room on the left for the channel's name, then the signal bar and its label.
        int nameRoom = 0;
        for (int c = 0; c < channelCount; ++c)
            nameRoom = std::max(nameRoom, metrics.horizontalAdvance(Text(channels[c].ChannelName)));
        const int labelRoom =
            nameRoom + text + metrics.horizontalAdvance(QStringLiteral("000  mV")) + text / 2;
        const int plotTop = block.Top + lineHeight(m_head) + text + text / 2;
        const int plotBottom = block.Top + block.Height - 2 * text - text / 2;
        const PageMargins margins{labelRoom, plotTop, 0, m_page.PageHeight - plotBottom};
        LayoutPrintedChannels(channels, channelCount, margins, plotTop, m_page);

        for (int c = 0; c < channelCount; ++c) {
            const QString name = Text(channels[c].ChannelName);
            textAt(m_text, 0, (channels[c].Top + channels[c].Bottom) / 2 - text, name);
        }
        // The other records in aqua first, then the current record in blue over them.
        ChannelTracePoints tracePoints;
        QPen pen(Qt::black, PointsToPrinterUnits(kTracePenPoints, m_page), Qt::SolidLine,
                 Qt::RoundCap, Qt::RoundJoin);
        const Record* current = nullptr;
        for (size_t i : traced) {
            if (i >= m_source.Records.size())
                continue;
            if (m_source.RecordNums[i] == m_source.CurrentRecord) {
                current = &m_source.Records[i];
                continue;
            }
            pen.setColor(ToQColor(kAqua));
            m_painter.setPen(pen);
            DrawRecordTraces(m_painter, channels, channelCount, m_source.Header,
                             m_source.Records[i], tracePoints);
        }
        if (current != nullptr) {
            pen.setColor(ToQColor(kBlue));
            m_painter.setPen(pen);
            DrawRecordTraces(m_painter, channels, channelCount, m_source.Header, *current,
                             tracePoints);
        }

        pen.setColor(Qt::black);
        pen.setWidth(PointsToPrinterUnits(0.5, m_page));
        m_painter.setPen(pen);
        m_painter.setFont(m_text);
        for (int c = 0; c < channelCount; ++c)
            PrintZeroLine(m_painter, channels[c], channels[c].ZeroLevel);
        const int tick = text / 3;
        if (channelCount > 0 && !m_source.Records.empty()) {
            const Record& timed = current != nullptr ? *current : m_source.Records[traced.front()];
            DrawTimeBar(m_painter, channels[0], QPoint(labelRoom, plotBottom + text / 2),
                        timed.Header.SampleInterval, m_source.Model.dt, tick, text / 2,
                        m_options.DecimalSeparator);
        }
        for (int c = 0; c < channelCount; ++c)
            DrawSignalBar(m_painter, channels[c], tick, text / 4, m_options.DecimalSeparator);
    }

    void paintConditions(const ReportBlock& block, const ReportItem& item) {
        m_painter.setPen(Qt::black);
        headAt(block.Top, QStringLiteral("Conditions"), block.FirstRow > 0);
        int y = block.Top + item.HeadHeight;
        for (int r = block.FirstRow; r < block.FirstRow + block.Rows; ++r) {
            const ConditionsLine& line = m_content.Conditions[static_cast<size_t>(r)];
            y += wrappedAt(m_text, 0, y, width(), conditionsRow(line));
        }
    }

    void paintTable(const ReportBlock& block, const ReportItem& item) {
        m_painter.setPen(Qt::black);
        headAt(block.Top, QStringLiteral("Measurements"), block.FirstRow > 0);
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
        m_painter.drawLine(QPoint(0, y - row / 4), QPoint(width(), y - row / 4));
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
            if (m_content.NoteColumn && cells.size() > columns.size()) {
                m_painter.drawText(QRect(noteLeft, y, width() - noteLeft, row),
                                   Qt::AlignLeft | Qt::AlignVCenter, Text(cells[columns.size()]));
            }
        }
    }

    // The group of conditions of the quantal summary or histogram `block` shows.
    const QuantalGroupContent& quantalGroup(const ReportBlock& block, int firstItem) const {
        const size_t index = static_cast<size_t>(std::max(block.Item - firstItem, 0));
        return m_content.Quantal[std::min(index, m_content.Quantal.size() - 1)];
    }
    // A group's name is printed under the part's title when the report has several groups.
    int groupNameHeight(const QuantalGroupContent& group) const {
        return m_content.Quantal.size() > 1 ? wrappedHeight(m_text, width(), Text(group.Name)) : 0;
    }
    int paintGroupName(const QuantalGroupContent& group, int y) {
        if (m_content.Quantal.size() < 2)
            return 0;
        return wrappedAt(m_text, 0, y, width(), Text(group.Name));
    }

    void paintQuantal(const ReportBlock& block) {
        const QuantalGroupContent& group = quantalGroup(block, m_firstQuantalItem);
        m_painter.setPen(Qt::black);
        headAt(block.Top, QStringLiteral("Quantal analysis"), false);
        int y = block.Top + lineHeight(m_head);
        y += paintGroupName(group, y);
        const int captionWidth = quantalCaptionWidth();
        for (const SummaryLine& line : group.Lines) {
            textAt(m_text, 0, y, Text(line.Caption) + QStringLiteral(":"));
            y += wrappedAt(m_text, captionWidth, y, width() - captionWidth, Text(line.Value));
        }
        y += lineHeight(m_text) / 2;
        wrappedAt(m_text, 0, y, width(), Text(group.Notes));
    }

    void paintChart(const ReportBlock& block, const QString& title, bool histogram) {
        m_painter.setPen(Qt::black);
        headAt(block.Top, title, false);
        int top = block.Top + lineHeight(m_head);
        const SessionSummary* groupSummary = nullptr;
        if (histogram) {
            const QuantalGroupContent& group = quantalGroup(block, m_firstHistogramItem);
            top += paintGroupName(group, top);
            groupSummary = &m_session.groups()[group.Group].Summary;
        }
        // A plot's fit, as the Measurements window gives it, on the chart's last line.
        const QString fit =
            histogram ? QString()
                      : Text(PlotFitText(m_plotData, m_plot->X, m_options.DecimalSeparator));
        const int fitHeight = fit.isEmpty() ? 0 : lineHeight(m_text);
        const int height = block.Top + block.Height - top - fitHeight;
        if (height <= 0)
            return;
        if (!fit.isEmpty())
            textAt(m_text, 0, top + height, fit);
        const int chartWidth = std::min(width(), height * 3 / 2);
        // The chart at the window's resolution, oversampled for print.
        const double inches = static_cast<double>(height) / std::max(m_page.DotsPerInchX, 1);
        const QSize logical(static_cast<int>(inches * kChartDpi * chartWidth / height),
                            static_cast<int>(inches * kChartDpi));
        if (logical.isEmpty())
            return;
        QImage image(logical * kChartOversampling, QImage::Format_RGB32);
        image.setDevicePixelRatio(kChartOversampling);
        image.setDotsPerMeterX(static_cast<int>(kChartDpi / 0.0254));
        image.setDotsPerMeterY(static_cast<int>(kChartDpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter chart(&image);
            chart.setRenderHint(QPainter::Antialiasing, true);
            chart.setRenderHint(QPainter::TextAntialiasing, true);
            if (histogram) {
                const SessionSummary& s = *groupSummary;
                DrawHistogramChart(chart, logical, s.AmplitudeHistogram, s.PoissonCounts,
                                   Text(PoissonPredictionLabel(s, m_options.DecimalSeparator)),
                                   m_options.DecimalSeparator);
            } else {
                DrawMeasurementPlot(chart, logical, m_plotData, m_options.DecimalSeparator);
            }
        }
        m_painter.drawImage(QRect(0, top, chartWidth, height), image);
    }

    int ruleStep() const { return std::max(CmToPrinterUnits('V', 0.8, m_page), 1); }
    int answerPad() const { return lineHeight(m_text) / 2; }
    int answerInset() const { return ruleStep() / 2; }
    // The lines of answer `box` as typed, wrapped to the box (a tab as blanks); none when
    // nothing was typed.
    const QStringList& answerLines(size_t box) {
        if (m_answerLines.size() != m_content.Answers.size()) {
            m_answerLines.assign(m_content.Answers.size(), {});
            for (size_t i = 0; i < m_content.Answers.size(); ++i) {
                QString answer = Text(m_content.Answers[i]);
                answer.replace(QLatin1Char('\t'), QStringLiteral("    "));
                while (answer.endsWith(QLatin1Char('\n')))
                    answer.chop(1);
                if (answer.trimmed().isEmpty())
                    continue;
                for (const QString& paragraph : answer.split(QLatin1Char('\n')))
                    m_answerLines[i] << wrappedLines(paragraph, width() - 2 * answerInset());
            }
        }
        static const QStringList kNone;
        return box < m_answerLines.size() ? m_answerLines[box] : kNone;
    }
    // `paragraph` broken into the lines the text font fits in `lineWidth`.
    QStringList wrappedLines(const QString& paragraph, int lineWidth) const {
        QStringList lines;
        QTextLayout layout(paragraph, m_text, &m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(lineWidth, 1));
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (lines.isEmpty())
            lines << QString();
        return lines;
    }

    void paintAnswerBox(const ReportBlock& block, const ReportItem& item) {
        const size_t index = static_cast<size_t>(std::max(block.Item - m_firstAnswerItem, 0));
        const size_t box = std::min(index, AnswerBoxLabels().size() - 1);
        m_painter.setPen(Qt::black);
        headAt(block.Top, Text(AnswerBoxLabels()[box]), block.FirstRow > 0);
        const int top = block.Top + lineHeight(m_head);
        const int bottom = block.Top + block.Height - 1;
        QPen frame(Qt::black, PointsToPrinterUnits(0.5, m_page));
        m_painter.setPen(frame);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(
            QRect(frame.width(), top, width() - 2 * frame.width(), bottom - top - frame.width()));
        // The typed lines in the text font, plain; below them ruled lines to write on.
        const QStringList& lines = answerLines(box);
        QPen rule(QColor(190, 190, 190), PointsToPrinterUnits(0.3, m_page));
        m_painter.setFont(m_text);
        int y = block.Top + item.HeadHeight;
        const std::vector<int>& rows = m_answerRows[box];
        const bool whole = item.RowHeights.empty();
        const int first = whole ? 0 : block.FirstRow;
        const int last = whole ? static_cast<int>(rows.size()) : block.FirstRow + block.Rows;
        for (int r = first; r < last && r < static_cast<int>(rows.size()); ++r) {
            const int h = rows[static_cast<size_t>(r)];
            if (r < lines.size()) {
                m_painter.setPen(Qt::black);
                m_painter.drawText(QRect(answerInset(), y, width() - 2 * answerInset(), h),
                                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines[r]);
            } else if (y + h < bottom - answerInset()) {
                m_painter.setPen(rule);
                m_painter.drawLine(QPoint(answerInset(), y + h),
                                   QPoint(width() - answerInset(), y + h));
            }
            y += h;
        }
    }
    void paintFooter(int page, int pages) {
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

}  // namespace

QPageLayout LabReportPageLayout(const QPageSize& paper, QPageLayout::Orientation orientation) {
    return QPageLayout(paper, orientation, QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                       QPageLayout::Millimeter);
}

int PaintLabReport(QPagedPaintDevice& device, const LabReportSource& source,
                   const LabReportOptions& options) {
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    ReportPainter report(painter, device, source, options);
    const int pages = report.paint();
    painter.end();
    return pages;
}

bool WriteLabReportPdf(const std::string& path, const LabReportSource& source,
                       const LabReportOptions& options, std::string& problem) {
    std::string pdf;
    if (!LabReportPdf(source, options, pdf, problem))
        return false;
    ReplacingFile target(path);
    if (!target.WriteAll(pdf) || !target.Commit()) {
        problem = "cannot write " + path + (target.error().empty() ? "" : ": " + target.error());
        return false;
    }
    return true;
}

bool LabReportPdf(const LabReportSource& source, const LabReportOptions& options, std::string& pdf,
                  std::string& problem) {
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&bytes);
        writer.setCreator(QStringLiteral("Talvane"));
        writer.setTitle(QStringLiteral("Lab report: ") +
                        Text(PageHeadingName(source.ExperimentName)));
        writer.setPageLayout(options.Page);
        if (PaintLabReport(writer, source, options) < 1) {
            problem = "the report could not be drawn";
            return false;
        }
    }
    pdf.assign(bytes.data().constData(), static_cast<size_t>(bytes.data().size()));
    return true;
}

}  // namespace talvane
