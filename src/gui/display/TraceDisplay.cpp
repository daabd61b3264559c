/*
 * Draws records, names, scales and cursor lines into an off-screen image that paintEvent copies to
 * the widget. The drawing methods add to what the image holds, so a full redraw starts with
 * EraseDisplay, and a new image made by ensureImage starts white. Cursor and zero-level lines are
 * combined by exclusive-or, so drawing one again at the same place removes it; callers must keep
 * track of which are showing. Mouse moves go to hoverTest or, while the controller reports a
 * button down, to dragStep, and both work on the drag state in m_view.
 */
#include "gui/display/TraceDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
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
#include "core/display/CursorDrag.h"
#include "core/numbers/NumberFormat.h"
#include "gui/display/TracePainting.h"

namespace talvane {

namespace {

// Cursor and zero-level lines: grey, combined with the pixels under them by exclusive-or.
const QColor kLineGrey(128, 128, 128);

QColor ToQColor(const Rgb& rgb) {
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

// Cosmetic, so that a line keeps its width of one whatever the painter's transform.
QPen CosmeticPen(const QColor& color, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(color, 1, style);
    pen.setCosmetic(true);
    return pen;
}

QPoint ToQPoint(const PixelPoint& point) {
    return QPoint(point.x, point.y);
}

Qt::CursorShape PointerShape(CursorPointer pointer) {
    switch (pointer) {
        case CursorPointer::ResizeHorizontal:
            return Qt::SizeHorCursor;
        case CursorPointer::ResizeVertical:
            return Qt::SizeVerCursor;
        case CursorPointer::Arrow:
            break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

// Mouse tracking is needed so that hoverTest sees moves with no button held. The image is made at
// once, so drawing can come before the first paint.
TraceDisplay::TraceDisplay(Experiment& experiment, QWidget* parent)
    : QWidget(parent), m_experiment(experiment) {
    setObjectName(QStringLiteral("pbDisplay"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ensureImage();
}

// Any of the labels may be null; the methods that use them check first. They are not owned here.
void TraceDisplay::setLabels(QLabel* tMin, QLabel* tMax, QLabel* zeroCursor) {
    m_tMin = tMin;
    m_tMax = tMax;
    m_zeroCursor = zeroCursor;
    // Under the display from the start, even while a question at start-up holds back the
    // first redraw.
    placeTimeLabels();
}

void TraceDisplay::placeTimeLabels() {
    if (m_tMin != nullptr) {
        m_tMin->adjustSize();
        QPoint origin = originFor(m_tMin);
        m_tMin->move(origin.x(), origin.y() + height() + 2);
    }
    if (m_tMax != nullptr) {
        // The label must have its new text's size first, because its width sets its place: on a
        // display 600 wide, a label of 50 starts at 550 and ends flush with the right edge.
        m_tMax->adjustSize();
        QPoint origin = originFor(m_tMax);
        m_tMax->move(origin.x() + width() - m_tMax->width(), origin.y() + height() + 2);
    }
}

// At least 1, so channel 0 can be laid out even when the header counts none, and at most
// kMaxChannels, the limit for the loops over the channel arrays.
int TraceDisplay::channelCount() const {
    return std::clamp(static_cast<int>(m_experiment.FileHeader.NumChannels), 1, kMaxChannels);
}

// Every method that draws into the image calls this first and gives up on false, which means the
// widget has no area. When the size or pixel ratio has changed, the old picture is dropped and the
// caller draws on white.
bool TraceDisplay::ensureImage() {
    if (width() <= 0 || height() <= 0) {
        m_image = QImage();
        return false;
    }
    // The image has the screen's pixels, so traces stay crisp on a high-density screen; all
    // drawing is in the widget's own coordinates.
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5, a widget of 600 x 400 gets an image of 900 x 600 pixels.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
        m_image = QImage(pixels, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(ratio);
        // A new QImage has undefined pixels, and paintEvent may show them before anything is
        // drawn.
        m_image.fill(Qt::white);
        // Text drawn into the image has the size it would have on the widget.
        m_image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
        m_image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    }
    return true;
}

// Gives the display's top left corner in the coordinates of the label's parent, which is what
// move() on the label expects. With a shared parent that is pos(); mapTo is used when the label
// sits in a widget further up, and needs that widget to be an ancestor.
QPoint TraceDisplay::originFor(const QLabel* label) const {
    QWidget* labelParent = label->parentWidget();
    if (labelParent != nullptr && labelParent != parentWidget() &&
        labelParent->isAncestorOf(this)) {
        return mapTo(labelParent, QPoint(0, 0));
    }
    return pos();
}

// The layout comes first, since the names and scales drawn at the end are placed by each channel's
// view. The image is not erased here.
void TraceDisplay::InitDisplay() {
    LayoutChannels(m_view.Channel, channelCount(), width(), height());

    const ChannelView& channel0 = m_view.Channel[0];
    const double msPerSample = m_experiment.CurrentRecord.Header.SampleInterval * 1000.0;
    const char separator = m_experiment.decimalSeparator();
    if (m_tMin != nullptr) {
        m_tMin->setText(QString::fromStdString(
            FormatNumbers("%5.4g ms", {channel0.xMin * msPerSample}, separator)));
    }
    if (m_tMax != nullptr) {
        m_tMax->setText(QString::fromStdString(
            FormatNumbers("%5.4g ms", {channel0.xMax * msPerSample}, separator)));
    }
    placeTimeLabels();
    DrawChannelNames();
}

// Wipes the cursor and zero-level lines along with the traces. They then have to be drawn as new
// ones, since "erasing" a line that is gone would draw it.
void TraceDisplay::EraseDisplay() {
    if (!ensureImage())
        return;
    m_image.fill(Qt::white);
    update();
}

void TraceDisplay::DrawLiveTrace(int channel, std::span<const PixelPoint> points) {
    if (channel < 0 || channel >= kMaxChannels)
        return;
    // The colour is stored even when there is nothing to draw, because DrawBaseline takes its pen
    // colour from the last trace.
    m_penColor = ToQColor(m_view.Channel[channel].Color);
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
    // Only the area around the new piece is repainted, with one pixel more on each side for the
    // pen, which keeps live drawing cheap.
    update(line.boundingRect().adjusted(-1, -1, 1, 1));
}

// Adds the record to what is already shown, so several records can be laid over each other. Cursor
// lines in the image are painted over where the trace crosses them.
void TraceDisplay::PlotRecord(const Record& record, Rgb colour) {
    m_penColor = ToQColor(colour);
    if (!ensureImage())
        return;
    const int channels = channelCount();
    QPainter painter(&m_image);
    painter.setPen(CosmeticPen(m_penColor));
    // Each run of points goes straight to the painter; m_run is a member so that its storage can
    // be used again from run to run and call to call.
    const auto drawRun = [&painter, this](TraceRun run) { DrawTraceRun(painter, run, m_run); };
    for (int ch = 0; ch < channels; ++ch) {
        const TChannel& channel = m_experiment.Channel[ch];
        const ChannelSamples samples{record.Samples, channels, channel.SampleOffset,
                                     m_experiment.FileHeader.NumSamples};
        // Each channel has its own TracePoints object, kept between calls. PerColumn asks for
        // detail to suit the pixel columns, where the zoom preview asks for every sample.
        m_tracePoints[ch].Trace(ChannelTraceFrame(m_view.Channel[ch], PixelRounding::Distances),
                                samples, TraceDetail::PerColumn, drawRun);
    }
    painter.end();
    update();
}

void TraceDisplay::DrawChannelNames() {
    if (!ensureImage())
        return;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    QPainter painter(&m_image);
    painter.setFont(font);
    // Measured for the image, whose resolution may differ from the default screen's, so the white
    // box fits the text as drawn.
    QFontMetrics metrics(font, &m_image);
    for (int ch = 0; ch < channelCount(); ++ch) {
        const ChannelView& view = m_view.Channel[ch];
        const QString name =
            QStringLiteral(" ") + QString::fromStdString(m_experiment.Channel[ch].ChannelName);
        // The text's top edge is at the middle of the channel's area: Top 0 and Bottom 199 give
        // 99.5, cut to 99. The sum is made in double, so it can't overflow int.
        const int top = TruncToInt((static_cast<double>(view.Top) + view.Bottom) / 2);
        const QRect box(view.Left, top, metrics.horizontalAdvance(name), metrics.height());
        // Clears what lies under the name, so that it stays readable over a trace.
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
        update(box);
    }
    // The scales follow the view; they come with the records (and need a calibration and a
    // record's sampling interval), so the display stays blank before the first record.
    if (m_experiment.FileHeader.NumRecords < 1)
        return;
    const double msPerSample = m_experiment.CurrentRecord.Header.SampleInterval * 1000.0;
    for (int ch = 0; ch < channelCount(); ++ch) {
        // DrawChannelScales returns the area it drew in; one pixel is added on each side before it
        // is repainted.
        update(DrawChannelScales(painter, m_experiment.Channel[ch], m_view.Channel[ch], msPerSample,
                                 m_experiment.decimalSeparator())
                   .adjusted(-1, -1, 1, 1));
    }
}

// Draws in the colour of the last trace, and does nothing when BaselineRow gives no row. Unlike
// the zero-level line this is ordinary painting, so a second call does not remove it.
void TraceDisplay::DrawBaseline() {
    const ChannelView& channel = m_view.Channel[0];
    const std::optional<int> row = BaselineRow(channel);
    if (!row || !ensureImage())
        return;
    const int y0 = *row;
    // One pixel on, one off.
    QPen pen = CosmeticPen(m_penColor, Qt::CustomDashLine);
    // Any other cap would lengthen each dash into the one-pixel gap and close it.
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({1, 1});
    QPainter painter(&m_image);
    painter.setPen(pen);
    painter.drawLine(channel.Left, y0, channel.Right, y0);
    painter.end();
    updateLine(QPoint(channel.Left, y0), QPoint(channel.Right, y0));
}

// Flips the line's pixels by the grey, so a second call with the same ends restores them: a white
// byte 255 becomes 127, and 127 becomes 255 again.
void TraceDisplay::drawXorLine(QPoint from, QPoint to) {
    if (!ensureImage())
        return;
    // Writing pixels directly needs widget coordinates to equal image pixels, which holds only at
    // a ratio of 1. Slanted lines and other ratios go through the painter.
    if ((from.x() == to.x() || from.y() == to.y()) && m_image.devicePixelRatio() == 1.0) {
        // Cursor and zero-level lines are vertical or horizontal: flip the pixels directly,
        // which is what the exclusive-or raster operation does, without its set-up cost.
        const QRect line = QRect(from, to).normalized().intersected(m_image.rect());
        // The top byte is masked out so that only the colour bytes change.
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
    // Antialiasing would blend edge pixels, and a second pass might then not restore them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(CosmeticPen(kLineGrey));
    painter.drawLine(from, to);
    painter.end();
    updateLine(from, to);
}

void TraceDisplay::updateLine(QPoint from, QPoint to) {
    // The ends may come in either order, hence normalized(); the extra pixel covers the pen's
    // width.
    update(QRect(from, to).normalized().adjusted(-1, -1, 1, 1).intersected(rect()));
}

void TraceDisplay::DrawZeroLevelLine(int channel, int level) {
    if (channel < 0 || channel >= kMaxChannels)
        return;
    const ChannelView& frame = m_view.Channel[channel];
    const int row = LevelRow(frame, level);
    drawXorLine(QPoint(frame.Left, row), QPoint(frame.Right, row));
}

// Positions are sample positions, turned into columns by channel 0's view. A negative oldPos means
// that no line is showing. If old and new fall in the same column, the two flips cancel and the
// line stays visible, as it should.
void TraceDisplay::DrawCursorLine(int newPos, int oldPos, Cursor which) {
    const ChannelView& channel0 = m_view.Channel[0];
    const int bottom = std::max(height() - 1, 0);
    if (oldPos >= 0) {
        const int oldColumn = ChannelColumn(channel0, oldPos);
        drawXorLine(QPoint(oldColumn, 0), QPoint(oldColumn, bottom));
    }
    const int column = ChannelColumn(channel0, newPos);
    drawXorLine(QPoint(column, 0), QPoint(column, bottom));

    if (which == Cursor::ZeroTime && m_zeroCursor != nullptr) {
        // The label under the display follows the zero-time line and is hidden when the line lies
        // outside channel 0's area.
        if (column < channel0.Left || column > channel0.Right) {
            m_zeroCursor->hide();
        } else {
            QPoint origin = originFor(m_zeroCursor);
            m_zeroCursor->move(origin.x() + column, origin.y() + height() + 2);
            m_zeroCursor->show();
        }
    }
}

// Meant for an image without these lines: -1 skips the erasing, so a second call on the same image
// would remove both.
void TraceDisplay::DrawCursorLines() {
    const ChannelView& channel0 = m_view.Channel[0];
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
    // drawImage takes its source in image pixels, while the event's rectangle is in widget units:
    // at a ratio of 2, a rectangle at (10, 20) of 30 x 40 reads from (20, 40), 60 x 80.
    const QRectF source(QPointF(event->rect().topLeft()) * ratio,
                        QSizeF(event->rect().size()) * ratio);
    painter.drawImage(QRectF(event->rect()), m_image, source);
}

void TraceDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The new image is white; the record, names and lines must be drawn again by whoever controls
    // the display.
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

// Replaces QWidget's handling, which would call mousePressEvent, so the second click of a pair is
// not reported to the controller as a press.
void TraceDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit doubleClicked();
}

void TraceDisplay::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const QPoint pointer(TruncToInt(at.x()), TruncToInt(at.y()));
    // The controller's button state decides, not the event's, so without a controller every move
    // is a hover.
    if (m_controller != nullptr && m_controller->mouseButtonDown()) {
        dragStep(pointer);
    } else {
        hoverTest(pointer);
    }
    event->accept();
}

void TraceDisplay::hoverTest(QPoint at) {
    // The cursor and zero-level lines are shown with the records: before the first record is
    // stored there is none to take hold of (a drag would draw a line the display never showed).
    const int lines = m_experiment.FileHeader.NumRecords > 0 ? channelCount() : 0;
    // With no lines the span is empty, so the hover test has no channel to find a line in.
    const std::span<const ChannelView> laidOut(m_view.Channel.data(), lines);
    setCursor(PointerShape(
        HoverCursorLines(m_view.CursorDrag, laidOut, m_experiment.Channel, at.x(), at.y())));
}

// Moves the line held in m_view.CursorDrag, the state hoverTest also works on, then redraws it
// from the old and new positions that DragCursorLine returns.
void TraceDisplay::dragStep(QPoint at) {
    const CursorLineMove move =
        DragCursorLine(m_view.CursorDrag, m_view.Channel, m_experiment.Channel, at.x(), at.y());
    switch (move.Line) {
        case CursorDragMode::ReadoutCursor:
            DrawCursorLine(move.To, move.From, Cursor::Readout);
            break;
        case CursorDragMode::ZeroTimeCursor:
            DrawCursorLine(move.To, move.From, Cursor::ZeroTime);
            break;
        case CursorDragMode::ZeroLevel:
            // The experiment gets the new zero level first; the two draws then erase the line at
            // the old level and show it at the new one. They take their levels from `move`, not
            // from the experiment.
            m_experiment.SetZeroLevel(move.Channel, move.To);
            DrawZeroLevelLine(move.Channel, move.From);
            DrawZeroLevelLine(move.Channel, move.To);
            break;
        case CursorDragMode::Nothing:
            break;
    }
    if (m_controller != nullptr)
        m_controller->RequestReadout();
}

}  // namespace talvane
