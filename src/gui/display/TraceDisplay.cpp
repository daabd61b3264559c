#include "gui/display/TraceDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>

#include "core/app/Experiment.h"
#include "core/app/SweepController.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// Cursor and zero-level lines: grey, combined with the pixels under them by exclusive-or.
const QColor kLineGrey(128, 128, 128);

// A pointer closer than this (pixels) to a line grabs it.
constexpr long long kGrabDistance = 4;

QColor ToQColor(const Rgb& rgb) {
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

QPen CosmeticPen(const QColor& color, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(color, 1, style);
    pen.setCosmetic(true);
    return pen;
}

QPoint ToQPoint(const PixelPoint& point) {
    return QPoint(point.x, point.y);
}

// The sample index (or ADC level) under a pointer `offset` pixels from the frame's origin
// edge, held within lo..hi as the cursors are: raised to trunc(lo) below lo, lowered to
// trunc(hi) above hi. A zero scale (a range of zero width) puts everything at lo.
int DraggedPosition(double offset, double scale, float lo, float hi) {
    int position =
        (scale == 0 || !std::isfinite(scale)) ? TruncToInt(lo) : TruncToInt(offset / scale + lo);
    if (static_cast<double>(position) < lo)
        position = TruncToInt(lo);
    if (static_cast<double>(position) > hi)
        position = TruncToInt(hi);
    return position;
}

bool Near(int pointer, int line) {
    return std::llabs(static_cast<long long>(pointer) - line) < kGrabDistance;
}

// A product that truncates to an int without saturating, with room for a frame edge added.
bool FitsInt(double value) {
    return std::isfinite(value) && std::fabs(value) <= 1e9;
}

// True when, for every sample index below numSamples and every 16-bit level, plain
// truncation of the mapping's products gives what ChannelPoint's saturating arithmetic gives.
// The products are monotonic in the index and in the level, so the extremes decide.
bool MapsWithinIntRange(const TChannel& channel, long long numSamples) {
    const double xMin = channel.xMin, xScale = channel.xScale;
    const double yMin = channel.yMin, yScale = channel.yScale;
    const double lastIndex = static_cast<double>(std::max(numSamples - 1, 0LL));
    return FitsInt((0.0 - xMin) * xScale) && FitsInt((lastIndex - xMin) * xScale) &&
           FitsInt((-32768.0 - yMin) * yScale) && FitsInt((32767.0 - yMin) * yScale) &&
           FitsInt(channel.Left) && FitsInt(channel.Bottom);
}

// The points of a run that fell on one pixel column, as far as the polyline needs them.
struct ColumnPoints {
    int Column = 0;
    int Count = 0;  // points added
    int First = 0, Second = 0, Last = 0;
    int BeforeLast = 0;       // the row of the point added before the last one
    int Top = 0, Bottom = 0;  // the smallest and the largest row
    int Origin = 0;           // where the last move along the column came from

    void Start(int column, int row) {
        Column = column;
        Count = 1;
        First = Second = Last = BeforeLast = Top = Bottom = Origin = row;
    }
    void Add(int row) {
        Origin = row != Last ? Last : Origin;
        Second = Count == 1 ? row : Second;
        BeforeLast = Last;
        Last = row;
        Top = std::min(Top, row);
        Bottom = std::max(Bottom, row);
        ++Count;
    }
};

// The polyline of one pen-down run, written to a buffer with room for every point added plus
// kSlack. It draws the pixels that the polyline through every point draws with the cosmetic
// pen, but for an occasional pixel where lines meet: the points of one pixel column are
// merged into the column's first point, its top and bottom points and its last point, and
// points along a horizontal line into its ends. A repeated point at either end of the run is
// kept, as the painter gives the end caps to the first and last lines and a line of no length
// draws nothing.
class RunBuilder {
  public:
    // A column's points are written in place and then kept or overwritten: the slot after
    // the polyline's end may be written to.
    static constexpr int kSlack = 1;

    explicit RunBuilder(QPoint* buffer) : m_begin(buffer), m_end(buffer) {}

    // The next column of the run.
    void Add(ColumnPoints column) {
        const int x = column.Column;
        // Down the column and up to the last point, or up and down: the last line arrives in
        // the direction that the last move took, so that the painter joins it to the line to
        // the next column as it would after every point.
        const bool lastDown = column.Last > column.Origin;
        const bool topFirst = lastDown ? column.Last == column.Bottom : column.Last != column.Top;
        const int via = topFirst ? column.Top : column.Bottom;
        const int across = topFirst ? column.Bottom : column.Top;
        if (m_end == m_begin) {
            *m_end++ = QPoint(x, column.First);
            if (column.Count > 1 && column.Second == column.First)
                *m_end++ = QPoint(x, column.First);
        } else {
            appendFirst(x, column.First);
        }
        *m_end = QPoint(x, via);
        m_end += via != column.First;
        *m_end = QPoint(x, across);
        m_end += across != via;
        *m_end = QPoint(x, column.Last);
        m_end += column.Last != across;
    }

    // Completes the polyline with its last column and returns its number of points; the next
    // column added starts a new one.
    int Finish(ColumnPoints last) {
        if (last.Count > 0) {
            Add(last);
            const bool repeated = last.Count > 1 && last.BeforeLast == last.Last;
            if (repeated && !(m_end - m_begin >= 2 && m_end[-1] == m_end[-2])) {
                *m_end = m_end[-1];
                ++m_end;
            }
        }
        const int count = static_cast<int>(m_end - m_begin);
        m_end = m_begin;
        return count;
    }

  private:
    // A column's first point. One that continues a horizontal line in the same direction
    // moves the line's end instead.
    void appendFirst(int x, int y) {
        if (m_end - m_begin >= 2) {
            const QPoint before = m_end[-2];
            QPoint& end = m_end[-1];
            const int along = end.x() - before.x();
            const int onward = x - end.x();
            if (before.y() == y && end.y() == y &&
                ((along > 0 && onward > 0) || (along < 0 && onward < 0))) {
                end.setX(x);
                return;
            }
        }
        *m_end++ = QPoint(x, y);
    }

    QPoint* m_begin;
    QPoint* m_end;
};

// The pen-down runs of one channel of a record, whose sample i is samples[i x stride], with
// clipping: a point outside the frame is moved onto its edge; the first such point continues
// the run, further ones start a new run. Each run with at least two points goes to `drawRun`.
template <typename MapPoint, typename DrawRun>
void PlotChannel(const TChannel& channel, const int16_t* samples, int stride, long long numSamples,
                 MapPoint mapPoint, QPoint* buffer, DrawRun drawRun) {
    const int left = channel.Left;
    const int top = channel.Top;
    const int lastColumn = std::max(left, channel.Right);
    const int lastRow = std::max(top, channel.Bottom);
    // Inside the frame: left <= x <= Right and top <= y <= Bottom, as unsigned distances from
    // the frame's corner. A frame with no inside has every point outside.
    const bool empty = channel.Right < left || channel.Bottom < top;
    const unsigned width = static_cast<unsigned>(lastColumn) - static_cast<unsigned>(left);
    const unsigned height = static_cast<unsigned>(lastRow) - static_cast<unsigned>(top);
    RunBuilder run(buffer);
    ColumnPoints column;
    int outside = 0;
    for (long long i = 0; i < numSamples; ++i) {
        const PixelPoint point = mapPoint(i, samples[i * stride]);
        int x = point.x;
        int y = point.y;
        if ((static_cast<unsigned>(x) - static_cast<unsigned>(left) > width) |
            (static_cast<unsigned>(y) - static_cast<unsigned>(top) > height) | empty) {
            x = std::min(std::max(x, left), lastColumn);
            y = std::min(std::max(y, top), lastRow);
            // The pen is lifted while the trace stays outside.
            if (++outside > 1) {
                drawRun(run.Finish(column));
                column.Count = 0;
            }
        } else {
            outside = 0;
        }
        if (x == column.Column && column.Count > 0) {
            column.Add(y);
        } else {
            if (column.Count > 0)
                run.Add(column);
            column.Start(x, y);
        }
    }
    drawRun(run.Finish(column));
}

}  // namespace

TraceDisplay::TraceDisplay(Experiment& experiment, QWidget* parent)
    : QWidget(parent), m_experiment(experiment) {
    setObjectName(QStringLiteral("pbDisplay"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ensureImage();
}

void TraceDisplay::setLabels(QLabel* tMin, QLabel* tMax, QLabel* zeroCursor) {
    m_tMin = tMin;
    m_tMax = tMax;
    m_zeroCursor = zeroCursor;
}

int TraceDisplay::channelCount() const {
    return std::clamp(static_cast<int>(m_experiment.FileHeader.NumChannels), 1, kMaxChannels);
}

bool TraceDisplay::ensureImage() {
    if (width() <= 0 || height() <= 0) {
        m_image = QImage();
        return false;
    }
    // The image has the screen's pixels, so traces stay crisp on a high-density screen; all
    // drawing is in the widget's own coordinates.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
        m_image = QImage(pixels, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::white);
        // Text drawn into the image has the size it would have on the widget.
        m_image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
        m_image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    }
    return true;
}

QPoint TraceDisplay::originFor(const QLabel* label) const {
    QWidget* labelParent = label->parentWidget();
    if (labelParent != nullptr && labelParent != parentWidget() &&
        labelParent->isAncestorOf(this)) {
        return mapTo(labelParent, QPoint(0, 0));
    }
    return pos();
}

void TraceDisplay::InitDisplay() {
    LayoutChannels(m_experiment.Channel, channelCount(), width(), height());

    const TChannel& channel0 = m_experiment.Channel[0];
    const double msPerSample = m_experiment.CurrentRecord.Header.SampleInterval * 1000.0;
    const char separator = m_experiment.decimalSeparator();
    if (m_tMin != nullptr) {
        m_tMin->setText(QString::fromStdString(
            FormatNumbers("%5.4g ms", {channel0.xMin * msPerSample}, separator)));
        m_tMin->adjustSize();
        QPoint origin = originFor(m_tMin);
        m_tMin->move(origin.x(), origin.y() + height() + 2);
    }
    if (m_tMax != nullptr) {
        m_tMax->setText(QString::fromStdString(
            FormatNumbers("%5.4g ms", {channel0.xMax * msPerSample}, separator)));
        m_tMax->adjustSize();
        QPoint origin = originFor(m_tMax);
        m_tMax->move(origin.x() + width() - m_tMax->width(), origin.y() + height() + 2);
    }
    DrawChannelNames();
}

void TraceDisplay::EraseDisplay() {
    if (!ensureImage())
        return;
    m_image.fill(Qt::white);
    update();
}

void TraceDisplay::DrawLiveTrace(int channel, std::span<const PixelPoint> points) {
    if (channel < 0 || channel >= kMaxChannels)
        return;
    m_penColor = ToQColor(m_experiment.Channel[channel].Color);
    if (points.empty() || !ensureImage())
        return;
    QPolygon line;
    line.reserve(static_cast<qsizetype>(points.size()));
    for (const PixelPoint& point : points)
        line.append(ToQPoint(point));
    QPainter painter(&m_image);
    painter.setPen(CosmeticPen(m_penColor));
    painter.drawPolyline(line);
    painter.end();
    update(line.boundingRect().adjusted(-1, -1, 1, 1));
}

void TraceDisplay::PlotRecord(const Record& record, Rgb colour) {
    m_penColor = ToQColor(colour);
    if (!ensureImage())
        return;
    const std::vector<int16_t>& samples = record.Samples;
    const int channels = channelCount();
    const long long numSamples = std::min<long long>(
        m_experiment.FileHeader.NumSamples, static_cast<long long>(samples.size()) / channels);
    if (numSamples <= 0)
        return;
    if (m_run.size() < numSamples + RunBuilder::kSlack)
        m_run.resize(numSamples + RunBuilder::kSlack);

    QPainter painter(&m_image);
    painter.setPen(CosmeticPen(m_penColor));
    const auto drawRun = [&painter, this](int count) {
        if (count >= 2)
            painter.drawPolyline(m_run.constData(), count);
    };
    for (int ch = 0; ch < channels; ++ch) {
        const TChannel& channel = m_experiment.Channel[ch];
        const int16_t* first = samples.data() + (channels - 1 - ch);
        if (MapsWithinIntRange(channel, numSamples)) {
            const PixelTables& tables = pixelTables(ch, numSamples);
            const int* columns = tables.Columns.data();
            const int* rows = tables.Rows.data() + 32768;
            const auto lookUp = [columns, rows](long long index, int level) {
                return PixelPoint{columns[index], rows[level]};
            };
            PlotChannel(channel, first, channels, numSamples, lookUp, m_run.data(), drawRun);
        } else {
            const auto saturating = [&channel](long long index, int level) {
                return ChannelPoint(channel, static_cast<double>(index), level);
            };
            PlotChannel(channel, first, channels, numSamples, saturating, m_run.data(), drawRun);
        }
    }
    painter.end();
    update();
}

const TraceDisplay::PixelTables& TraceDisplay::pixelTables(int ch, long long numSamples) {
    const TChannel& channel = m_experiment.Channel[ch];
    PixelTables& tables = m_pixelTables[ch];
    const double xMin = channel.xMin, xScale = channel.xScale;
    const double yMin = channel.yMin, yScale = channel.yScale;
    const bool sameColumns = tables.xMin == channel.xMin && tables.xScale == channel.xScale &&
                             tables.Left == channel.Left;
    if (!sameColumns || static_cast<long long>(tables.Columns.size()) < numSamples) {
        tables.Columns.resize(static_cast<size_t>(numSamples));
        for (long long i = 0; i < numSamples; ++i) {
            tables.Columns[static_cast<size_t>(i)] =
                static_cast<int>((static_cast<double>(i) - xMin) * xScale) + channel.Left;
        }
        tables.xMin = channel.xMin;
        tables.xScale = channel.xScale;
        tables.Left = channel.Left;
    }
    const bool sameRows = tables.yMin == channel.yMin && tables.yScale == channel.yScale &&
                          tables.Bottom == channel.Bottom && !tables.Rows.empty();
    if (!sameRows) {
        tables.Rows.resize(65536);
        for (int level = -32768; level <= 32767; ++level) {
            tables.Rows[static_cast<size_t>(level + 32768)] =
                channel.Bottom - static_cast<int>((level - yMin) * yScale);
        }
        tables.yMin = channel.yMin;
        tables.yScale = channel.yScale;
        tables.Bottom = channel.Bottom;
    }
    return tables;
}

void TraceDisplay::DrawChannelNames() {
    if (!ensureImage())
        return;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    QPainter painter(&m_image);
    painter.setFont(font);
    QFontMetrics metrics(font, &m_image);
    for (int ch = 0; ch < channelCount(); ++ch) {
        const TChannel& channel = m_experiment.Channel[ch];
        const QString name = QStringLiteral(" ") + QString::fromStdString(channel.ChannelName);
        const int top = TruncToInt((static_cast<double>(channel.Top) + channel.Bottom) / 2);
        const QRect box(channel.Left, top, metrics.horizontalAdvance(name), metrics.height());
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
        update(box);
    }
}

void TraceDisplay::DrawBaseline() {
    const TChannel& channel = m_experiment.Channel[0];
    if (!(channel.yMin <= 0 && channel.yMax >= 0) || !ensureImage())
        return;
    const int y0 = TruncToInt(channel.Bottom -
                              static_cast<double>(TruncToInt(-channel.yMin * channel.yScale)));
    // One pixel on, one off.
    QPen pen = CosmeticPen(m_penColor, Qt::CustomDashLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({1, 1});
    QPainter painter(&m_image);
    painter.setPen(pen);
    painter.drawLine(channel.Left, y0, channel.Right, y0);
    painter.end();
    updateLine(QPoint(channel.Left, y0), QPoint(channel.Right, y0));
}

void TraceDisplay::drawXorLine(QPoint from, QPoint to) {
    if (!ensureImage())
        return;
    if ((from.x() == to.x() || from.y() == to.y()) && m_image.devicePixelRatio() == 1.0) {
        // Cursor and zero-level lines are vertical or horizontal: flip the pixels directly,
        // which is what the exclusive-or raster operation does, without its set-up cost.
        const QRect line = QRect(from, to).normalized().intersected(m_image.rect());
        const QRgb grey = kLineGrey.rgb() & 0x00ffffff;
        for (int y = line.top(); y <= line.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = line.left(); x <= line.right(); ++x)
                row[x] ^= grey;
        }
        updateLine(from, to);
        return;
    }
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(CosmeticPen(kLineGrey));
    painter.drawLine(from, to);
    painter.end();
    updateLine(from, to);
}

void TraceDisplay::updateLine(QPoint from, QPoint to) {
    update(QRect(from, to).normalized().adjusted(-1, -1, 1, 1).intersected(rect()));
}

void TraceDisplay::DrawZeroLevelLine(int channel, int level) {
    if (channel < 0 || channel >= kMaxChannels)
        return;
    const TChannel& frame = m_experiment.Channel[channel];
    const int row = LevelRow(frame, level);
    drawXorLine(QPoint(frame.Left, row), QPoint(frame.Right, row));
}

void TraceDisplay::DrawCursorLine(int newPos, int oldPos, Cursor which) {
    const TChannel& channel0 = m_experiment.Channel[0];
    const int bottom = std::max(height() - 1, 0);
    if (oldPos >= 0) {
        const int oldColumn = ChannelColumn(channel0, oldPos);
        drawXorLine(QPoint(oldColumn, 0), QPoint(oldColumn, bottom));
    }
    const int column = ChannelColumn(channel0, newPos);
    drawXorLine(QPoint(column, 0), QPoint(column, bottom));

    if (which == Cursor::ZeroTime && m_zeroCursor != nullptr) {
        if (column < channel0.Left || column > channel0.Right) {
            m_zeroCursor->hide();
        } else {
            QPoint origin = originFor(m_zeroCursor);
            m_zeroCursor->move(origin.x() + column, origin.y() + height() + 2);
            m_zeroCursor->show();
        }
    }
}

void TraceDisplay::DrawCursorLines() {
    const TChannel& channel0 = m_experiment.Channel[0];
    DrawCursorLine(channel0.ReadoutCursor, -1, Cursor::Readout);
    DrawCursorLine(channel0.ZeroTimeCursor, -1, Cursor::ZeroTime);
}

void TraceDisplay::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    const qreal ratio = m_image.devicePixelRatio();
    const QRectF source(QPointF(event->rect().topLeft()) * ratio,
                        QSizeF(event->rect().size()) * ratio);
    painter.drawImage(QRectF(event->rect()), m_image, source);
}

void TraceDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ensureImage();
}

void TraceDisplay::mousePressEvent(QMouseEvent* event) {
    if (m_controller != nullptr)
        m_controller->MouseButtonPressed();
    event->accept();
}

void TraceDisplay::mouseReleaseEvent(QMouseEvent* event) {
    if (m_controller != nullptr)
        m_controller->MouseButtonReleased();
    event->accept();
}

void TraceDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit doubleClicked();
}

void TraceDisplay::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const QPoint pointer(TruncToInt(at.x()), TruncToInt(at.y()));
    if (m_controller != nullptr && m_controller->mouseButtonDown()) {
        dragStep(pointer);
    } else {
        hoverTest(pointer);
    }
    event->accept();
}

void TraceDisplay::hoverTest(QPoint at) {
    Experiment& e = m_experiment;
    const TChannel& channel0 = e.Channel[0];
    e.CursorDragMode = 3;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (Near(at.x(), ChannelColumn(channel0, channel0.ReadoutCursor))) {
        e.CursorDragMode = 0;
        shape = Qt::SizeHorCursor;
    } else if (Near(at.x(), ChannelColumn(channel0, channel0.ZeroTimeCursor))) {
        e.CursorDragMode = 1;
        shape = Qt::SizeHorCursor;
    } else {
        for (int ch = 0; ch < channelCount(); ++ch) {
            if (Near(at.y(), LevelRow(e.Channel[ch], e.Channel[ch].ZeroLevel))) {
                e.ZeroLevelChannel = ch;
                e.CursorDragMode = 2;
                shape = Qt::SizeVerCursor;
            }
        }
    }
    setCursor(shape);
}

void TraceDisplay::dragStep(QPoint at) {
    Experiment& e = m_experiment;
    TChannel& channel0 = e.Channel[0];
    switch (e.CursorDragMode) {
        case 0:
        case 1: {
            const bool readout = e.CursorDragMode == 0;
            int32_t& cursor = readout ? channel0.ReadoutCursor : channel0.ZeroTimeCursor;
            const int old = cursor;
            cursor = DraggedPosition(static_cast<double>(at.x()) - channel0.Left, channel0.xScale,
                                     channel0.xMin, channel0.xMax);
            DrawCursorLine(cursor, old, readout ? Cursor::Readout : Cursor::ZeroTime);
            break;
        }
        case 2: {
            const int c = e.ZeroLevelChannel;
            if (c < 0 || c >= kMaxChannels)
                break;
            TChannel& channel = e.Channel[c];
            DrawZeroLevelLine(c, channel.ZeroLevel);
            channel.ZeroLevel = DraggedPosition(static_cast<double>(channel.Bottom) - at.y(),
                                                channel.yScale, channel.yMin, channel.yMax);
            DrawZeroLevelLine(c, channel.ZeroLevel);
            break;
        }
        default:
            break;
    }
    if (m_controller != nullptr)
        m_controller->RequestReadout();
}

}  // namespace talvane
