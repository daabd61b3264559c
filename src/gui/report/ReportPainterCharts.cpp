// The lab report's traces, quantal summaries and charts.
#include "gui/report/ReportPainter.h"

#include <algorithm>

#include <QImage>
#include <QPen>

#include "core/analysis/QuantalSummaryText.h"
#include "gui/analysis/AnalysisCharts.h"

namespace talvane::labreport {

// Works down the block: title, legend, then the traces with a time bar below them. The channel
// views are copied first because the layout rewrites their positions for the page, and the
// source's own views must stay as they are.
void ReportPainter::paintTraces(const ReportBlock& block) {
    const int text = lineHeight(m_text);
    m_painter.setPen(Qt::black);
    headAt(block.Top, Text(ReportPartTitle(ReportPart::Traces)), false);
    m_painter.setFont(m_text);
    const size_t chosen = m_source.RecordNums.size();
    // The step and the list of traced records both come from the number of chosen records, so the
    // legend states the same thinning as the traces that follow.
    const size_t step = TracedRecordStep(chosen);
    const std::vector<size_t> traced = TracedRecords(chosen, currentIndex());
    const QString legend =
        Text(TracesLegendText(m_source.CurrentRecord, chosen, traced.size(), step));
    textAt(m_text, 0, block.Top + lineHeight(m_head), legend);

    const int channelCount = PrintedChannelCount(m_source.Header);
    const ChannelTable& channels = m_source.Channel;
    ChannelViews views = m_source.View;
    const QFontMetrics metrics(m_text, &m_device);
    // Room on the left for the channel's name, then the signal bar and its label.
    int nameRoom = 0;
    for (int c = 0; c < channelCount; ++c)
        nameRoom = std::max(nameRoom, metrics.horizontalAdvance(Text(channels[c].ChannelName)));
    // Everything left of the traces: the widest channel name, one line height of space, the width
    // of a sample signal label, and half a line before the plot.
    const int labelRoom =
        nameRoom + text + metrics.horizontalAdvance(QStringLiteral("000  mV")) + text / 2;
    const int plotTop = block.Top + lineHeight(m_head) + text + text / 2;
    // Two and a half text lines stay free under the plot. With a line height of 40 that is 100
    // units: the time bar starts 20 below the plot, which leaves 80 for its ticks and label.
    const int plotBottom = block.Top + block.Height - 2 * text - text / 2;
    const PageMargins margins{labelRoom, plotTop, 0, m_page.PageHeight - plotBottom};
    LayoutPrintedChannels(views, channelCount, margins, plotTop, m_page);

    for (int c = 0; c < channelCount; ++c) {
        const QString name = Text(channels[c].ChannelName);
        // The name starts one line above the channel's middle, so it ends at about the middle.
        textAt(m_text, 0, (views[c].Top + views[c].Bottom) / 2 - text, name);
    }
    // The other records in aqua first, then the current record in blue over them.
    ChannelTracePoints tracePoints;
    QPen pen(Qt::black, PointsToPrinterUnits(kTracePenPoints, m_page), Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    const Record* current = nullptr;
    for (size_t i : traced) {
        // Record numbers and records share one index; an index with no record behind it is
        // skipped.
        if (i >= m_source.Records.size())
            continue;
        // The current record is only remembered here and drawn after the loop; drawn in its turn,
        // later records would cover it.
        if (m_source.RecordNums[i] == m_source.CurrentRecord) {
            current = &m_source.Records[i];
            continue;
        }
        pen.setColor(ToQColor(kAqua));
        m_painter.setPen(pen);
        DrawRecordTraces(m_painter, channels, views, channelCount, m_source.Header,
                         m_source.Records[i], tracePoints);
    }
    if (current != nullptr) {
        pen.setColor(ToQColor(kBlue));
        m_painter.setPen(pen);
        DrawRecordTraces(m_painter, channels, views, channelCount, m_source.Header, *current,
                         tracePoints);
    }

    pen.setColor(Qt::black);
    pen.setWidth(PointsToPrinterUnits(0.5, m_page));
    m_painter.setPen(pen);
    m_painter.setFont(m_text);
    for (int c = 0; c < channelCount; ++c)
        PrintZeroLine(m_painter, views[c], channels[c].ZeroLevel);
    const int tick = text / 3;
    if (channelCount > 0 && !m_source.Records.empty()) {
        // The bar needs one record's sampling interval: the current record's if it was among those
        // traced, otherwise that of the first traced one.
        const Record& timed = current != nullptr ? *current : m_source.Records[traced.front()];
        DrawTimeBar(m_painter, views[0], QPoint(labelRoom, plotBottom + text / 2),
                    timed.Header.SampleInterval, m_source.Model.dt, tick, text / 2,
                    m_options.DecimalSeparator);
    }
    for (int c = 0; c < channelCount; ++c)
        DrawSignalBar(m_painter, channels[c], views[c], tick, text / 4, m_options.DecimalSeparator);
}

// Returns the height used, so that the caller can move down by it. The test must agree with
// groupNameHeight, or the name would take a height other than the one that method reports.
int ReportPainter::paintGroupName(const QuantalGroupContent& group, int y) {
    if (m_content.Quantal.size() < 2)
        return 0;
    return wrappedAt(m_text, 0, y, width(), Text(group.Name));
}

void ReportPainter::paintQuantal(const ReportBlock& block) {
    const QuantalGroupContent& group = quantalGroup(block, m_firstQuantalItem);
    m_painter.setPen(Qt::black);
    headAt(block.Top, Text(ReportPartTitle(ReportPart::Quantal)), false);
    int y = block.Top + lineHeight(m_head);
    y += paintGroupName(group, y);
    const int captionWidth = quantalCaptionWidth();
    for (const SummaryLine& line : group.Lines) {
        textAt(m_text, 0, y, Text(line.Caption) + QStringLiteral(":"));
        // Only the value's wrapped height moves y, so a caption has to fit on one line. On a page
        // 5000 wide, captions get 2000 and values 3000; a value of three lines pushes the next
        // caption down by three.
        y += wrappedAt(m_text, captionWidth, y, width() - captionWidth, Text(line.Value));
    }
    y += lineHeight(m_text) / 2;
    wrappedAt(m_text, 0, y, width(), Text(group.Notes));
}

// Draws the title on the page, the chart into an image, and then scales the image into the space
// left in the block. A plot needs m_plot to be set, since its fit text reads the request.
void ReportPainter::paintChart(const ReportBlock& block, const QString& title, bool histogram) {
    m_painter.setPen(Qt::black);
    headAt(block.Top, title, false);
    int top = block.Top + lineHeight(m_head);
    const SessionSummary* groupSummary = nullptr;
    if (histogram) {
        const QuantalGroupContent& group = quantalGroup(block, m_firstHistogramItem);
        top += paintGroupName(group, top);
        // The group's content holds its index in the session, and the session's summary holds the
        // counts to draw. The pointer is set, and later read, only for a histogram.
        groupSummary = &m_session.groups()[group.Group].Summary;
    }
    // A plot's fit, as the Measurements window gives it, on the chart's last line.
    const QString fit = histogram
                            ? QString()
                            : Text(PlotFitText(m_plotData, m_plot->X, m_options.DecimalSeparator));
    const int fitHeight = fit.isEmpty() ? 0 : lineHeight(m_text);
    const int height = block.Top + block.Height - top - fitHeight;
    if (height <= 0)
        return;
    if (!fit.isEmpty())
        textAt(m_text, 0, top + height, fit);
    // Three wide to two high, unless the page is narrower: a height of 1500 asks for 2250, and a
    // page 2000 wide gives 2000.
    const int chartWidth = std::min(width(), height * 3 / 2);
    // The chart at the window's resolution, oversampled for print.
    const double inches = static_cast<double>(height) / std::max(m_page.DotsPerInchX, 1);
    // For example, 1200 dots high and 1800 wide at 600 dots per inch is 2 inches high, so the
    // logical size is 288 by 192 and the image 1152 by 768 pixels.
    const QSize logical(static_cast<int>(inches * kChartDpi * chartWidth / height),
                        static_cast<int>(inches * kChartDpi));
    // A space under 1/96 inch high truncates to zero pixels, and there is nothing to draw.
    if (logical.isEmpty())
        return;
    QImage image(logical * kChartOversampling, QImage::Format_RGB32);
    // With this ratio the chart code works in logical pixels while the image holds four times as
    // many each way. The dots per metre below keep fonts sized in points at 96 per inch.
    image.setDevicePixelRatio(kChartOversampling);
    image.setDotsPerMeterX(static_cast<int>(kChartDpi / 0.0254));
    image.setDotsPerMeterY(static_cast<int>(kChartDpi / 0.0254));
    image.fill(Qt::white);
    {
        // The inner block ends this painter before the image is used below.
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

}  // namespace talvane::labreport
