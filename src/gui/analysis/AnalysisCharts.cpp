/*
 * Draws an amplitude histogram and a plot of measured points with lines, either through a widget's
 * backing image or straight onto any painter. The setters copy the data and mark the image stale;
 * the next paint event renders it again through the virtual render, which hands over to a free
 * drawing function that does the real work. Each such function settles the axis ranges first,
 * derives ticks and labels from them, lets LayoutFrame fix the plot rectangle, and then draws
 * axes, data and legend through one ChartFrame. That order matters, because the width of the
 * labels decides where the plot lies and so where each value lands.
 */
#include "gui/analysis/AnalysisCharts.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include "core/analysis/PlotData.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// At most this many ticks along an axis.
constexpr int kMaxTicks = 6;
// Length of a tick mark and the gaps around texts, pixels.
constexpr int kTick = 4;
constexpr int kGap = 4;
// Radius of a measured point, pixels.
constexpr double kPointRadius = 3.5;

const QColor kPointColor(0, 0, 255);
const QColor kLineColors[] = {QColor(200, 0, 0), QColor(0, 140, 0), QColor(160, 0, 160)};
const QColor kPredictionColor(200, 0, 0);
const QColor kBarFill(170, 200, 255);
const QColor kBarEdge(0, 0, 160);
const QColor kGrid(225, 225, 225);

// The size is in points, so its height in pixels follows the resolution of the device. The drawing
// functions therefore measure it with metrics made for painter.device(), so that the layout fits
// the text drawn on a screen or in an export.
QFont ChartFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

// The range an axis shows: the data's range widened so that points do not sit on the frame;
// a single value gets a range around it.
struct Range {
    double Lo = 0;
    double Hi = 1;
    double span() const { return Hi - Lo; }
};

// `pad` is the share of the span added at each end: 2 to 12 with 0.05 becomes 1.5 to 12.5. Bounds
// that are not finite or are reversed give 0 to 1, so that the mapping in ChartFrame still has a
// span to divide by.
Range PaddedRange(double lo, double hi, bool log, double pad = 0.05) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi)
        return {0, 1};
    // Bounds this close count as one value. The tolerance is 1e-12 for small values and grows in
    // proportion to `lo` above 1, where rounding errors grow too.
    if (hi - lo <= 1e-12 * std::max(1.0, std::fabs(lo))) {
        // On a logarithmic axis half a decade goes on each side, so 1 (a value of 10) shows about
        // 3.2 to 32. On a linear one it is a tenth of the value but at least 1: 50 shows 45 to 55,
        // and 0 shows -1 to 1.
        const double half = log ? 0.5 : std::max(std::fabs(lo) * 0.1, 1.0);
        return {lo - half, hi + half};
    }
    const double margin = (hi - lo) * pad;
    return {lo - margin, hi + margin};
}

// Ticks at 1, 2 or 5 times a power of ten within the range.
std::vector<double> LinearTicks(const Range& range) {
    std::vector<double> ticks;
    const double span = range.span();
    // Written as a negated comparison so that a NaN span is turned away as well.
    if (!(span > 0) || !std::isfinite(span))
        return ticks;
    // The step is the smallest of 1, 2, 5 or 10 times a power of ten that is no less than the raw
    // step. For 0 to 10 the raw step is 1.67 and the magnitude 1, so the step is 2 and the ticks
    // are 0, 2, 4, 6, 8 and 10.
    const double raw = span / kMaxTicks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double multiple : {1.0, 2.0, 5.0}) {
        if (multiple * magnitude >= raw) {
            step = multiple * magnitude;
            break;
        }
    }
    // The first tick as a whole number of steps. The small allowance keeps a tick that lies on the
    // lower edge when the division comes out a hair above a whole number.
    const double first = std::ceil(range.Lo / step - 1e-9);
    // The break normally ends the loop; the bound on k only caps it. Each tick is computed from k
    // instead of adding the step again and again, so rounding errors do not pile up.
    for (int k = 0; k <= 2 * kMaxTicks + 2; ++k) {
        double value = (first + k) * step;
        if (value > range.Hi + step * 1e-9)
            break;
        // A tick within a billionth of a step of zero becomes exactly 0, so that its label is a
        // plain 0.
        if (std::fabs(value) < step * 1e-9)
            value = 0;
        ticks.push_back(value);
    }
    return ticks;
}

// Ticks of a logarithmic axis (values are log10): whole decades, with 2 and 5 times them
// (or every whole multiple) when the range holds fewer than two decades.
std::vector<double> LogTicks(const Range& range) {
    std::vector<double> ticks;
    if (!(range.span() > 0) || !std::isfinite(range.span()))
        return ticks;
    const double firstDecade = std::floor(range.Lo);
    const double lastDecade = std::ceil(range.Hi);
    // Over so many decades the exponents themselves get evenly spaced ticks, which keeps the count
    // small and the loops below short.
    if (lastDecade - firstDecade > 40)
        return LinearTicks(range);
    // Tried from coarse to fine until one set gives two ticks. For 0.2 to 0.9 (about 1.6 to 7.9)
    // the whole decades give none, and the second set gives 2 and 5, at 0.301 and 0.699. When no
    // set reaches two, the ticks of the finest one are kept, be it one or none.
    const std::vector<std::vector<int>> multipleSets = {
        {1}, {1, 2, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    for (const std::vector<int>& multiples : multipleSets) {
        ticks.clear();
        for (double decade = firstDecade; decade <= lastDecade; ++decade) {
            for (int m : multiples) {
                // m times a power of ten, as a log10: 200 is 2 + log10(2), about 2.301. Multiples
                // of the first and last decade that lie outside the range are dropped by the test
                // below.
                const double value = decade + std::log10(static_cast<double>(m));
                if (value >= range.Lo - 1e-9 && value <= range.Hi + 1e-9)
                    ticks.push_back(value);
            }
        }
        if (ticks.size() >= 2)
            break;
    }
    return ticks;
}

QString Number(double value, char separator) {
    return QString::fromStdString(FormatNumbers("%.4g", {value}, separator));
}

// The frame of a chart and the mapping of values into it.
struct ChartFrame {
    QRectF Plot;  // pixels
    Range X;
    Range Y;

    // Both mappings need a Plot that is laid out and a span that is not zero. With a plot from 50
    // to 250 pixels and X from 0 to 10, the value 5 lands at column 150. Rows count up from the
    // bottom edge, because pixel rows grow downwards while values grow upwards.
    double column(double x) const { return Plot.left() + (x - X.Lo) / X.span() * Plot.width(); }
    double row(double y) const { return Plot.bottom() - (y - Y.Lo) / Y.span() * Plot.height(); }
    QPointF at(double x, double y) const { return {column(x), row(y)}; }
};

// Ticks and labels run in parallel: label i belongs to tick i. DrawAxes loops over the ticks and
// indexes the labels with the same i, so a tick removed after the labels are made would put them
// out of step.
struct AxisTexts {
    std::vector<double> XTicks;
    std::vector<QString> XLabels;
    std::vector<double> YTicks;
    std::vector<QString> YLabels;
    QString XTitle;
    QString YTitle;
};

// Lays out the frame inside (0, 0, size): room on the left for the vertical axis's labels and
// title, below for the horizontal axis's. False when the size leaves no room for a plot.
bool LayoutFrame(const QFontMetricsF& metrics, QSize size, const AxisTexts& texts,
                 ChartFrame& frame) {
    // The widest label of the vertical axis sets the left margin, so longer numbers make the plot
    // narrower.
    double labelWidth = 0;
    for (const QString& label : texts.YLabels)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
    // Labels are centred on their ticks, so half of the last one can reach past the right edge of
    // the plot.
    double lastXLabel =
        texts.XLabels.empty() ? 0 : metrics.horizontalAdvance(texts.XLabels.back()) / 2;
    // From the left edge inwards: a gap, the turned title, a gap, the labels, half a gap and the
    // tick marks. DrawAxes places its texts with the same distances, so a change here or in
    // `bottom` needs the matching change there.
    const double left = kGap + metrics.height() + kGap + labelWidth + kTick + kGap / 2.0;
    // A label on the topmost tick is centred on it and reaches half a text height above the plot.
    const double top = metrics.height() / 2 + kGap;
    const double right = std::max(lastXLabel, static_cast<double>(kGap)) + kGap;
    const double bottom = kTick + kGap / 2.0 + metrics.height() + kGap + metrics.height() + kGap;
    frame.Plot = QRectF(left, top, size.width() - left - right, size.height() - top - bottom);
    // The rectangle is stored even when the answer is false and may then have a negative size, so
    // callers must stop without drawing into it.
    return frame.Plot.width() >= 20 && frame.Plot.height() >= 20;
}

void DrawAxes(QPainter& painter, const QFontMetricsF& metrics, const ChartFrame& frame,
              const AxisTexts& texts) {
    const QRectF& plot = frame.Plot;
    QPen grid(kGrid, 1);
    // A cosmetic pen stays one pixel wide even when the painter is scaled.
    grid.setCosmetic(true);
    QPen black(Qt::black, 1);
    black.setCosmetic(true);

    for (size_t i = 0; i < texts.XTicks.size(); ++i) {
        const double x = frame.column(texts.XTicks[i]);
        painter.setPen(grid);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(black);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTick));
        const double width = metrics.horizontalAdvance(texts.XLabels[i]);
        // The box is a pixel wider on each side than the measured text, which leaves room for
        // rounding.
        painter.drawText(QRectF(x - width / 2 - 1, plot.bottom() + kTick + kGap / 2.0, width + 2,
                                metrics.height()),
                         Qt::AlignCenter, texts.XLabels[i]);
    }
    for (size_t i = 0; i < texts.YTicks.size(); ++i) {
        const double y = frame.row(texts.YTicks[i]);
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(black);
        painter.drawLine(QPointF(plot.left() - kTick, y), QPointF(plot.left(), y));
        const double width = metrics.horizontalAdvance(texts.YLabels[i]);
        painter.drawText(QRectF(plot.left() - kTick - kGap / 2.0 - width - 1,
                                y - metrics.height() / 2, width + 1, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, texts.YLabels[i]);
    }
    // The frame comes after the grid so that a grid line on the edge of the range does not lie
    // grey over it. Without NoBrush, a brush left set on the painter would fill the plot and hide
    // the grid.
    painter.setPen(black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // Axis titles: centred under the plot, and up the left edge.
    const double titleTop = plot.bottom() + kTick + kGap / 2.0 + metrics.height() + kGap;
    painter.drawText(QRectF(plot.left(), titleTop, plot.width(), metrics.height()), Qt::AlignCenter,
                     texts.XTitle);
    painter.save();
    // After the turn by -90 degrees the painter's x axis runs up the page and its y axis to the
    // right. The box centred on x = 0 therefore spans the height of the plot, and the text begins
    // kGap pixels from the left edge. The restore below undoes the turn for whatever is drawn
    // next.
    painter.translate(kGap, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), metrics.height()),
                     Qt::AlignCenter, texts.YTitle);
    painter.restore();
}

struct LegendEntry {
    QString Text;
    QColor Color;
    bool Line = false;  // a line swatch; else a point (or a bar for a histogram)
};

// Width kept for the swatch of each entry, pixels. A point is centred in it, so that the texts
// line up whether the swatch is a line or a point.
constexpr double kSwatch = 16;

double LegendTextWidth(const QFontMetricsF& metrics, const std::vector<LegendEntry>& entries) {
    double width = 0;
    for (const LegendEntry& entry : entries)
        width = std::max(width, metrics.horizontalAdvance(entry.Text));
    return width;
}

// Where a legend goes: the top-left (or, with `right`, top-right) corner of the plot.
QRectF LegendBox(const QFontMetricsF& metrics, const ChartFrame& frame,
                 const std::vector<LegendEntry>& entries, bool right) {
    // DrawHistogramChart measures with this box before anything is drawn, and DrawLegend draws the
    // same one. The room cleared matches the legend only when both get the same entries, frame and
    // corner.
    const double boxWidth = kGap + kSwatch + kGap + LegendTextWidth(metrics, entries) + kGap;
    const double left = right ? frame.Plot.right() - kGap - boxWidth : frame.Plot.left() + kGap;
    return QRectF(left, frame.Plot.top() + kGap, boxWidth,
                  kGap + static_cast<double>(entries.size()) * metrics.height() + kGap);
}

// A legend in the top-left (or, with `right`, top-right) corner of the plot.
void DrawLegend(QPainter& painter, const QFontMetricsF& metrics, const ChartFrame& frame,
                const std::vector<LegendEntry>& entries, bool right) {
    const double width = LegendTextWidth(metrics, entries);
    const double swatch = kSwatch;
    const QRectF box = LegendBox(metrics, frame, entries, right);
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    for (size_t i = 0; i < entries.size(); ++i) {
        const LegendEntry& entry = entries[i];
        const double top = box.top() + kGap + i * metrics.height();
        const double middle = top + metrics.height() / 2;
        const double swatchLeft = box.left() + kGap;
        if (entry.Line) {
            painter.setPen(QPen(entry.Color, 1.5));
            painter.drawLine(QPointF(swatchLeft, middle), QPointF(swatchLeft + swatch, middle));
        } else {
            painter.setPen(QPen(entry.Color.darker(150), 1));
            painter.setBrush(entry.Color);
            painter.drawEllipse(QPointF(swatchLeft + swatch / 2, middle), kPointRadius,
                                kPointRadius);
        }
        painter.setPen(Qt::black);
        painter.drawText(QRectF(swatchLeft + swatch + kGap, top, width + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.Text);
    }
    painter.restore();
}

void DrawMessage(QPainter& painter, QSize size, const QString& text) {
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap, text);
}

}  // namespace

ChartWidget::ChartWidget(char decimalSeparator, QWidget* parent)
    : QWidget(parent), m_separator(decimalSeparator) {
    // Tells Qt not to erase the background before painting. This holds because paintEvent covers
    // the exposed area from an image that was filled with white.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Only marks the image and asks for a repaint. Qt merges such requests, so several changes before
// the next paint cost a single render.
void ChartWidget::invalidate() {
    m_stale = true;
    update();
}

void ChartWidget::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    // The image is kept in device pixels: a widget of 360 by 260 at a ratio of 2 needs 720 by 520.
    // Comparing with this size catches a resize as well as a move to a screen with another ratio.
    const QSize pixels = size() * ratio;
    if (m_stale || m_image.size() != pixels) {
        m_image = QImage(pixels, QImage::Format_RGB32);
        // With the ratio set, the painter on the image works in the widget's own coordinates, so
        // render gets size() and not the pixel size.
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::white);
        // This painter ends with the block, before the image is read for the copy to the screen.
        QPainter imagePainter(&m_image);
        render(imagePainter, size());
        m_stale = false;
    }
    QPainter painter(this);
    // Only the exposed part is copied. The target is in widget coordinates and the source in image
    // pixels, hence the factor on the source alone.
    painter.drawImage(
        event->rect(), m_image,
        QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
}

HistogramChart::HistogramChart(char decimalSeparator, QWidget* parent)
    : ChartWidget(decimalSeparator, parent) {
    setObjectName(QStringLiteral("pbHistogram"));
    setAccessibleName(QStringLiteral("Amplitude histogram"));
}

void HistogramChart::setHistogram(const Histogram& histogram, std::vector<double> prediction,
                                  const QString& predictionLabel) {
    m_histogram = histogram;
    // A prediction that does not have one value per bin is dropped, and the chart then shows bars
    // without a line or legend.
    m_prediction = prediction.size() == histogram.Counts.size() ? std::move(prediction)
                                                                : std::vector<double>();
    m_predictionLabel = predictionLabel;
    invalidate();
}

void HistogramChart::render(QPainter& painter, QSize size) const {
    DrawHistogramChart(painter, size, m_histogram, m_prediction, m_predictionLabel, separator());
}

void DrawHistogramChart(QPainter& painter, QSize size, const Histogram& h,
                        const std::vector<double>& prediction, const QString& predictionLabel,
                        char separator) {
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QFont font = ChartFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    // Bin i runs from Edges[i] to Edges[i + 1], so there must be one edge more than there are
    // counts. The test also guards front(), back() and max_element below, which need at least one
    // element.
    if (h.Counts.empty() || h.Edges.size() != h.Counts.size() + 1) {
        DrawMessage(painter, size, QStringLiteral("No amplitudes to show"));
        painter.restore();
        return;
    }

    ChartFrame frame;
    // The axis ends exactly on the outer edges of the bins, without padding; only edges that leave
    // no width get a range made around them.
    frame.X = {h.Edges.front(), h.Edges.back()};
    if (!(frame.X.span() > 0))
        frame.X = PaddedRange(h.Edges.front(), h.Edges.back(), false);
    // The height of the data in each bin: the bar or the prediction, whichever is taller.
    std::vector<double> tallest(h.Counts.size());
    for (size_t i = 0; i < h.Counts.size(); ++i)
        tallest[i] =
            std::max(static_cast<double>(h.Counts[i]), i < prediction.size() ? prediction[i] : 0.0);
    const double most = *std::max_element(tallest.begin(), tallest.end());
    // A tenth of headroom: a tallest bin of 20 gives an axis to 22. The minimum of 1 keeps a
    // usable span when all counts are 0.
    frame.Y = {0, std::max(1.0, most * 1.1)};

    AxisTexts texts;
    // Makes ticks, labels and plot rectangle anew from the present ranges. It has to run after
    // each change to frame.Y, because new labels can have another width and so move the plot.
    const auto layout = [&] {
        texts = {};
        texts.XTicks = LinearTicks(frame.X);
        for (double tick : LinearTicks(frame.Y)) {
            // Records are counted in whole numbers, so ticks between them are left out: an axis to
            // 1.1 has steps of 0.2 but keeps only 0 and 1.
            if (tick == std::floor(tick))
                texts.YTicks.push_back(tick);
        }
        for (double tick : texts.XTicks)
            texts.XLabels.push_back(Number(tick, separator));
        for (double tick : texts.YTicks)
            texts.YLabels.push_back(Number(tick, separator));
        const std::string_view title = QuantityLabel(kHistogramQuantity);
        texts.XTitle = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
        texts.YTitle = QStringLiteral("Records");
        return LayoutFrame(metrics, size, texts, frame);
    };
    if (!layout()) {
        painter.restore();
        return;
    }
    // The legend goes in the top corner over the lower data, and the axis rises until the
    // data under it stays below it: it never covers a bar or the prediction.
    const std::vector<LegendEntry> legend = {{QStringLiteral("Records"), kBarFill, false},
                                             {predictionLabel, kPredictionColor, true}};
    bool legendRight = true;
    if (!prediction.empty()) {
        // The least top of the axis that keeps the data under a legend in this corner clear.
        const auto clearTop = [&](bool right) {
            const QRectF box = LegendBox(metrics, frame, legend, right);
            // The share of the plot's height that is free under the legend. Data of height v fills
            // v / top of the plot, so it stays clear when top is at least v / below: 18 under a
            // legend that leaves 0.75 free needs an axis to 24.
            const double below = (frame.Plot.bottom() - box.bottom() - kGap) / frame.Plot.height();
            double under = 0;
            for (size_t i = 0; i < tallest.size(); ++i) {
                if (frame.column(h.Edges[i + 1]) >= box.left() - kGap &&
                    frame.column(h.Edges[i]) <= box.right() + kGap)
                    under = std::max(under, tallest[i]);
            }
            // A legend that leaves almost no room beneath it rules its corner out; when both
            // corners are ruled out, the loop below stops and keeps the axis as it is.
            return below > 0.05 ? under / below : HUGE_VAL;
        };
        // A new axis changes its labels' room a little: measured again, twice at most.
        for (int pass = 0; pass < 3; ++pass) {
            const double right = clearTop(true);
            const double left = clearTop(false);
            legendRight = right <= left;
            const double needed = std::min(right, left);
            // The last pass only measures, so that legendRight is chosen for the final layout.
            if (pass == 2 || !std::isfinite(needed) || needed <= frame.Y.Hi)
                break;
            // A little more than needed, so that the small shift of the new layout does not at
            // once call for another pass.
            frame.Y.Hi = needed * 1.05;
            if (!layout()) {
                painter.restore();
                return;
            }
        }
    }
    DrawAxes(painter, metrics, frame, texts);

    QPen edge(kBarEdge, 1);
    edge.setCosmetic(true);
    painter.setPen(edge);
    painter.setBrush(kBarFill);
    for (size_t i = 0; i < h.Counts.size(); ++i) {
        // An empty bin would otherwise leave a flat outline on the axis.
        if (h.Counts[i] <= 0)
            continue;
        const QPointF topLeft = frame.at(h.Edges[i], h.Counts[i]);
        const QPointF bottomRight = frame.at(h.Edges[i + 1], 0);
        painter.drawRect(QRectF(topLeft, bottomRight));
    }
    if (!prediction.empty()) {
        // The prediction at the centre of each bin.
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPolygonF polyline;
        for (size_t i = 0; i < prediction.size(); ++i)
            polyline << frame.at((h.Edges[i] + h.Edges[i + 1]) / 2, prediction[i]);
        painter.setPen(QPen(kPredictionColor, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(polyline);
        painter.setBrush(kPredictionColor);
        for (const QPointF& p : polyline)
            painter.drawEllipse(p, 2.5, 2.5);
        // Drawn last, over the data, with the entries and the corner that the axis was fitted to.
        // Without a prediction there is no legend.
        DrawLegend(painter, metrics, frame, legend, legendRight);
    }
    painter.restore();
}

MeasurementPlot::MeasurementPlot(char decimalSeparator, QWidget* parent)
    : ChartWidget(decimalSeparator, parent) {
    setObjectName(QStringLiteral("pbPlot"));
    setAccessibleName(QStringLiteral("Plot of a measurement against a condition"));
}

void MeasurementPlot::setData(const PlotData& data) {
    m_data = data;
    invalidate();
}

void MeasurementPlot::render(QPainter& painter, QSize size) const {
    DrawMeasurementPlot(painter, size, m_data, separator());
}

void DrawMeasurementPlot(QPainter& painter, QSize size, const PlotData& data, char separator) {
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QFont font = ChartFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const std::vector<PlotPoint>& points = data.Points;
    const QString xTitle = QString::fromStdString(data.XTitle);
    const QString yTitle = QString::fromStdString(data.YTitle);
    // With LogX the X values arrive as log10 already; they are turned back into plain values only
    // for the labels.
    const bool logX = data.LogX;
    if (points.empty()) {
        DrawMessage(painter, size,
                    QStringLiteral("No record has both a ") + yTitle + QStringLiteral(" and a ") +
                        xTitle + (logX ? QStringLiteral(" above 0") : QString()));
        painter.restore();
        return;
    }

    // The points and the lines span the plot.
    double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
    bool haveLine = false;
    for (const PlotPoint& p : points) {
        xMin = std::min(xMin, p.X);
        xMax = std::max(xMax, p.X);
        yMin = std::min(yMin, p.Y);
        yMax = std::max(yMax, p.Y);
    }
    for (const PlotLine& line : data.Lines) {
        // A line of fewer than two points is not drawn, so it does not count here.
        haveLine = haveLine || line.Points.size() >= 2;
        for (const PlotPoint& p : line.Points) {
            // An infinite value would spoil the range and make PaddedRange fall back to 0 to 1.
            if (std::isfinite(p.X) && std::isfinite(p.Y)) {
                xMin = std::min(xMin, p.X);
                xMax = std::max(xMax, p.X);
                yMin = std::min(yMin, p.Y);
                yMax = std::max(yMax, p.Y);
            }
        }
    }
    ChartFrame frame;
    // With a line the horizontal axis ends exactly at the data, so that the line can run from edge
    // to edge; points alone get a margin.
    frame.X = PaddedRange(xMin, xMax, logX, haveLine ? 0.0 : 0.05);
    frame.Y = PaddedRange(yMin, yMax, false, 0.15);

    AxisTexts texts;
    texts.XTicks = logX ? LogTicks(frame.X) : LinearTicks(frame.X);
    // This must come before the labels are made, since each remaining tick gets one.
    if (data.WholeX)
        std::erase_if(texts.XTicks, [](double tick) { return tick != std::floor(tick); });
    texts.YTicks = LinearTicks(frame.Y);
    // A concentration's ticks and title in the unit that suits the axis: "Tubocurarine (µM)".
    const PlotXAxis axis = XAxisOf(data, frame.X.Lo, frame.X.Hi);
    // Only the text is converted; the tick keeps its place in plot units. With LogX and a scale of
    // 1000, a tick at -2 stands for 0.01 and is labelled 10.
    for (double tick : texts.XTicks)
        texts.XLabels.push_back(
            Number((logX ? std::pow(10.0, tick) : tick) * axis.Scale, separator));
    for (double tick : texts.YTicks)
        texts.YLabels.push_back(Number(tick, separator));
    const QString axisTitle = QString::fromStdString(axis.Title);
    texts.XTitle = logX ? axisTitle + QStringLiteral(", logarithmic scale") : axisTitle;
    texts.YTitle = yTitle;
    if (!LayoutFrame(metrics, size, texts, frame)) {
        painter.restore();
        return;
    }
    DrawAxes(painter, metrics, frame, texts);

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.save();
    // Keeps lines and point circles inside the frame. The inner save and restore lift the clip
    // again before the legend is drawn.
    painter.setClipRect(frame.Plot);
    std::vector<LegendEntry> legend = {{QStringLiteral("Records"), kPointColor, false}};
    for (size_t i = 0; i < data.Lines.size(); ++i) {
        const PlotLine& line = data.Lines[i];
        if (line.Points.size() < 2)
            continue;
        // The colour follows the line's place in the data, so a skipped line does not change the
        // colours of the others, and the fourth line takes the first colour again.
        const QColor color = kLineColors[i % std::size(kLineColors)];
        QPolygonF polyline;
        for (const PlotPoint& p : line.Points)
            polyline << frame.at(p.X, p.Y);
        painter.setPen(QPen(color, 1.5));
        painter.drawPolyline(polyline);
        legend.push_back({QString::fromStdString(line.Label), color, true});
    }
    // Points go on after the lines so that they stay visible on top of them.
    painter.setPen(QPen(kPointColor, 1));
    painter.setBrush(kPointColor);
    for (const PlotPoint& p : points)
        painter.drawEllipse(frame.at(p.X, p.Y), kPointRadius, kPointRadius);
    painter.restore();
    DrawLegend(painter, metrics, frame, legend, false);
    painter.restore();
}

}  // namespace talvane
