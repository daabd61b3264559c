/*
 * Lets the user pick the display's visible range by dragging a box over a full-scale preview.
 * TZoomPreview shows a backing image and passes mouse events to TZoomFrm through callbacks; the
 * dialog keeps the preview channel and the box in m_zoom. FormActivate sets up the channel and
 * FormPaint rebuilds the image, with the box inverted on top last. Each drag step inverts the old
 * box away, moves it and inverts the new one. The display's views change only when bOKClick
 * applies the box.
 */
#include "gui/display/TZoomFrm.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "core/app/Experiment.h"
#include "core/numbers/NumberFormat.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/TracePainting.h"

namespace talvane {

namespace {

// The sizes fit together: the preview ends at x = 8 + 281 = 289, which leaves a margin of 7 in a
// width of 296. The range label ends at 289 too.
constexpr int kClientWidth = 296;
constexpr int kClientHeight = 233;
const QRect kPreviewGeometry(8, 8, 281, 169);

QFont BoldFont(const char* family, int points) {
    QFont font(QString::fromLatin1(family), points);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    return font;
}

// A cosmetic pen stays one pixel wide whatever transform the painter has.
QPen CosmeticPen(const Rgb& rgb, Qt::PenStyle style) {
    QPen pen(QColor(rgb.Red, rgb.Green, rgb.Blue), 1, style);
    pen.setCosmetic(true);
    return pen;
}

Qt::CursorShape CursorOf(ZoomPointer pointer) {
    switch (pointer) {
        case ZoomPointer::ResizeNwSe:
            return Qt::SizeFDiagCursor;
        case ZoomPointer::ResizeNeSw:
            return Qt::SizeBDiagCursor;
        case ZoomPointer::ResizeHorizontal:
            return Qt::SizeHorCursor;
        case ZoomPointer::ResizeVertical:
            return Qt::SizeVerCursor;
        case ZoomPointer::Move:
            return Qt::SizeAllCursor;
        case ZoomPointer::Default:
            break;
    }
    return Qt::ArrowCursor;
}

// Whole pixel under a pointer position.
int PixelOf(qreal coordinate) {
    // Rounding down first matters left of or above the widget, where a drag can go: -0.4 becomes
    // pixel -1, while plain truncation would give 0.
    return TruncToInt(std::floor(coordinate));
}

QString TimeLabel(double milliseconds) {
    return QString::fromStdString(
        FormatNumbers("%5.4g ms", {milliseconds}, LocaleDecimalSeparator()));
}

// Inverts every other pixel of the outline of `box` (edges inclusive), each pixel once, so that
// a second call restores the image exactly. Parts outside the image are skipped.
void InvertDottedOutline(QImage& image, const ZoomRect& box) {
    // The box's sides may have crossed during a drag, so they are put in order here and the box
    // itself is left alone.
    const int left = std::min(box.Left, box.Right), right = std::max(box.Left, box.Right);
    const int top = std::min(box.Top, box.Bottom), bottom = std::max(box.Top, box.Bottom);
    const int width = image.width(), height = image.height();
    auto invert = [&image](int x, int y) {
        // Choosing pixels by the parity of x + y ties the dots to the image, not to the box, so
        // the same box always hits the same pixels.
        if ((x + y) % 2 != 0)
            return;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Flips the three colour bytes and leaves the top byte: white becomes black, and the same
        // step turns it back.
        line[x] ^= 0x00FFFFFFu;
    };
    auto inColumns = [width](int x) { return 0 <= x && x < width; };
    auto inRows = [height](int y) { return 0 <= y && y < height; };
    // The vertical sides take the corner pixels; the horizontal sides below leave them out. A
    // corner flipped twice would vanish.
    for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y) {
        if (inColumns(left))
            invert(left, y);
        // A box with no width has one vertical side; inverting it twice would cancel it.
        if (right != left && inColumns(right))
            invert(right, y);
    }
    // Columns strictly between the vertical sides, without overflowing at saturated edges.
    const int firstX = left < 0 ? 0 : left + 1;
    const int lastX = right >= width ? width - 1 : right - 1;
    // For a box from column 10 to 50 this runs from 11 to 49. A side beyond the image starts or
    // stops the loop at the image's edge.
    for (int x = firstX; x <= lastX; ++x) {
        if (inRows(top))
            invert(x, top);
        if (bottom != top && inRows(bottom))
            invert(x, bottom);
    }
}

}  // namespace

// Mouse tracking delivers moves with no button held, which the hover test needs. The opaque
// attribute stops Qt clearing the background first, as paintEvent covers the whole exposed area.
TZoomPreview::TZoomPreview(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TZoomPreview::paintEvent(QPaintEvent* event) {
    // An image of the wrong size is replaced by a white one, so the preview stays blank until
    // FormPaint draws it again.
    if (m_image.size() != size()) {
        m_image = QImage(size(), QImage::Format_RGB32);
        m_image.fill(Qt::white);
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), m_image, event->rect());
}

void TZoomPreview::mousePressEvent(QMouseEvent* event) {
    // The callbacks are optional; an empty std::function would throw if called. Any mouse button
    // counts as a press.
    if (OnMouseDown)
        OnMouseDown();
    event->accept();
}

void TZoomPreview::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        OnMouseMove(PixelOf(event->position().x()), PixelOf(event->position().y()));
    event->accept();
}

void TZoomPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp)
        OnMouseUp();
    event->accept();
}

// The child widgets belong to the dialog through their parent. `experiment` and `views` are kept
// as references and must outlive it.
TZoomFrm::TZoomFrm(const Experiment& experiment, ChannelViews& views, QWidget* parent)
    : QDialog(parent), m_experiment(experiment), m_views(views) {
    setObjectName(QStringLiteral("ZoomFrm"));
    setWindowTitle(QStringLiteral("Display Magnification"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(BoldFont("MS Sans Serif", 8));

    pbDisplay = new TZoomPreview(this);
    pbDisplay->setObjectName(QStringLiteral("pbDisplay"));
    pbDisplay->setGeometry(kPreviewGeometry);
    pbDisplay->image() = QImage(kPreviewGeometry.size(), QImage::Format_RGB32);
    pbDisplay->image().fill(Qt::white);
    pbDisplay->OnMouseDown = [this] { pbDisplayMouseDown(); };
    pbDisplay->OnMouseMove = [this](int x, int y) { pbDisplayMouseMove(x, y); };
    pbDisplay->OnMouseUp = [this] { pbDisplayMouseUp(); };

    lbTMin = new QLabel(this);
    lbTMin->setObjectName(QStringLiteral("lbTMin"));
    lbTMax = new QLabel(this);
    lbTMax->setObjectName(QStringLiteral("lbTMax"));
    for (QLabel* label : {lbTMin, lbTMax}) {
        label->setFont(BoldFont("Arial", 8));
        label->setTextFormat(Qt::PlainText);
    }

    // The box's ranges, beside the buttons.
    lbBoxRange = new QLabel(this);
    lbBoxRange->setObjectName(QStringLiteral("lbBoxRange"));
    QFont rangeFont(QStringLiteral("Arial"), 7);
    lbBoxRange->setFont(rangeFont);
    lbBoxRange->setTextFormat(Qt::PlainText);
    lbBoxRange->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbBoxRange->setGeometry(150, 196, kClientWidth - 150 - 7, 32);

    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setGeometry(8, 200, 57, 25);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setGeometry(72, 200, 73, 17);
    connect(bOK, &QPushButton::clicked, this, &TZoomFrm::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

const QImage& TZoomFrm::previewImage() const {
    return pbDisplay->image();
}

// The preview channel is built before FormPaint, which computes its scales and places the box by
// it. The view of channel 0 is the starting point, together with the number of samples and the
// preview's size.
void TZoomFrm::FormActivate() {
    m_zoom.ZoomChannel = MakeZoomChannel(m_views[0], m_experiment.FileHeader.NumSamples,
                                         pbDisplay->width(), pbDisplay->height());
    FormPaint();
    m_zoom.ZoomButtonDown = false;
}

// Rebuilds the preview from nothing. The box is taken from the display's views again, so a box
// that was dragged but not applied with OK is lost on each call.
void TZoomFrm::FormPaint() {
    QImage& image = pbDisplay->image();
    if (image.size() != pbDisplay->size()) {
        image = QImage(pbDisplay->size(), QImage::Format_RGB32);
    }
    image.fill(Qt::white);

    ChannelView& z = m_zoom.ZoomChannel;
    // The scales come first because the box, the trace and the zero level are all placed on this
    // channel afterwards.
    ComputeZoomScales(z);
    m_zoom.ZoomBox = ZoomBoxFromRanges(z, m_views[0]);

    const TFileHeader& file = m_experiment.FileHeader;
    lbTMin->setText(TimeLabel(0.0));
    // The sample interval is in seconds: 1000 samples at 0.00001 s give 10 ms.
    lbTMax->setText(TimeLabel(static_cast<double>(file.NumSamples) *
                              m_experiment.CurrentRecord.Header.SampleInterval * 1000));
    const QRect preview = pbDisplay->geometry();
    // The labels take their new text's size before they are moved, as the right one is placed by
    // its width.
    for (QLabel* label : {lbTMin, lbTMax})
        label->adjustSize();
    lbTMin->move(preview.left(), preview.bottom() + 2);
    lbTMax->move(preview.left() + preview.width() - lbTMax->width(), preview.bottom() + 2);

    QPainter painter(&image);
    painter.setPen(CosmeticPen(z.Color, Qt::SolidLine));
    // Channel 0 of the current record, a point for every sample.
    const ChannelSamples samples{m_experiment.CurrentRecord.Samples, std::max(file.NumChannels, 1),
                                 m_experiment.Channel[0].SampleOffset, file.NumSamples};
    // A buffer handed to each DrawTraceRun call, so the runs of one trace can share it.
    QPolygon run;
    TracePoints().Trace(ZoomTraceFrame(z, image.width(), image.height()), samples,
                        TraceDetail::EverySample,
                        [&painter, &run](TraceRun points) { DrawTraceRun(painter, points, run); });
    const int y0 = LevelRow(z, 0);
    painter.setPen(CosmeticPen(z.Color, Qt::DotLine));
    painter.drawLine(z.Left, y0, z.Right, y0);
    DrawChannelScales(painter, m_experiment.Channel[0], z, msPerSample(), LocaleDecimalSeparator());
    // The painter has to let go of the image before DrawZoomBox writes its pixels directly.
    painter.end();

    // The image is freshly drawn and holds no box, so one inversion makes it appear. It must come
    // last: anything drawn over the outline would keep a later inversion from restoring the
    // pixels.
    DrawZoomBox();
    pbDisplay->update();
    m_zoom.ZoomButtonDown = false;
}

void TZoomFrm::DrawZoomBox() {
    InvertDottedOutline(pbDisplay->image(), m_zoom.ZoomBox);
    pbDisplay->update();
    ShowBoxRange();
}

double TZoomFrm::msPerSample() const {
    return m_experiment.CurrentRecord.Header.SampleInterval * 1000.0;
}

// Applies the box to a copy of the views, so the ranges can be shown while the display's own stay
// unchanged until OK. Only channel 0 is read, hence the count of 1.
void TZoomFrm::ShowBoxRange() {
    // What OK will show: the box's ranges as the display's scales will read them.
    ChannelViews shown = m_views;
    ApplyZoomBox(m_zoom.ZoomChannel, m_zoom.ZoomBox, shown, 1);
    const ChannelView& c = shown[0];
    const TChannel& calibration = m_experiment.Channel[0];
    const double mvPerLevel = calibration.UnitsPerLevel;
    // Written as negated comparisons so that NaN, like zero or a negative value, clears the label
    // instead of giving meaningless numbers.
    if (!(mvPerLevel > 0) || !(msPerSample() > 0)) {
        lbBoxRange->clear();
        return;
    }
    // Levels count from the channel's zero level: with ZeroLevel 100 and 0.5 mV per level, a yMin
    // of 20 reads (20 - 100) * 0.5 = -40 mV.
    lbBoxRange->setText(
        QString::fromStdString(FormatNumbers("%.4g to %.4g mV\n%.4g to %.4g ms",
                                             {(c.yMin - calibration.ZeroLevel) * mvPerLevel,
                                              (c.yMax - calibration.ZeroLevel) * mvPerLevel,
                                              c.xMin * msPerSample(), c.xMax * msPerSample()},
                                             LocaleDecimalSeparator())));
}

void TZoomFrm::pbDisplayMouseDown() {
    m_zoom.ZoomButtonDown = true;
}

void TZoomFrm::pbDisplayMouseUp() {
    m_zoom.ZoomButtonDown = false;
}

void TZoomFrm::pbDisplayMouseMove(int X, int Y) {
    if (!m_zoom.ZoomButtonDown) {
        // The pointer's shape shows which part of the box lies under it; away from the box the
        // widget drops its own cursor.
        ZoomPointer pointer = HoverZoomBox(m_zoom, X, Y);
        if (pointer == ZoomPointer::Default) {
            pbDisplay->unsetCursor();
        } else {
            pbDisplay->setCursor(CursorOf(pointer));
        }
        return;
    }
    // The order is essential: the first call removes the outline at its old place, so it must run
    // before DragZoomBox changes the box. The second draws it at the new one.
    DrawZoomBox();
    DragZoomBox(m_zoom, X, Y);
    DrawZoomBox();
}

void TZoomFrm::bOKClick() {
    // All channels of the file get the new range before accept() ends exec(), so the caller finds
    // the views already changed.
    ApplyZoomBox(m_zoom.ZoomChannel, m_zoom.ZoomBox, m_views, m_experiment.FileHeader.NumChannels);
    accept();
}

// Each time the window becomes active the preview is rebuilt, which picks up a changed record or
// view but also puts the box back to the display's ranges.
bool TZoomFrm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TZoomFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window; the
    // dialog then keeps its place and its box.
    if (event->spontaneous())
        return;
    if (QScreen* screen = this->screen()) {
        // frameGeometry includes the title bar and borders, and move() places the frame too, so
        // the whole window is centred and not just its client area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormActivate();
}

}  // namespace talvane
