/*
 * Drives the zoom dialog with synthetic mouse events and compares its box, labels and preview
 * image with expected values. A fresh experiment, set of views and dialog are built before a test
 * function or data row and torn down after it. Tests of drawing alone call FormActivate directly,
 * while the OK and Cancel tests run the real modal loop through execWith. The image checks rest on
 * the box being drawn by inversion: a second DrawZoomBox removes it, which yields the plain
 * picture that WithBox then decorates on its own. Expected ranges follow from the pixel geometry
 * of the plot frame.
 */
#include <cmath>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/app/Experiment.h"
#include "core/numbers/NumberFormat.h"
#include "gui/display/TZoomFrm.h"
#include "support/FakePrompter.h"

using talvane::ChannelView;
using talvane::ChannelViews;
using talvane::Experiment;
using talvane::TZoomFrm;
using talvane::ZoomRect;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBluePixel = qRgb(0, 0, 255);

// The box after "Zoom Out" with 1024 samples, in the 281 x 169 preview.
const ZoomRect kFullBox{5, 3, 275, 166};

// Right and Bottom are inclusive, so the outline of {5, 3, 275, 166} covers column 275 and row
// 166. A point on the extension of a side, such as (5, 167), is not on the outline.
bool OnOutline(const ZoomRect& box, int x, int y) {
    bool onSide = (x == box.Left || x == box.Right) && box.Top <= y && y <= box.Bottom;
    bool onTopOrBottom = (y == box.Top || y == box.Bottom) && box.Left <= x && x <= box.Right;
    return onSide || onTopOrBottom;
}

// `plain` with the dotted outline of `box` inverted: every other pixel of the outline, in a
// checkerboard phase.
QImage WithBox(const QImage& plain, const ZoomRect& box) {
    QImage expected = plain.copy();
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // The phase hangs on image coordinates, not on the distance from a corner: (100, 166)
            // sums to 266 and is inverted, (101, 166) sums to 267 and stays.
            if (OnOutline(box, x, y) && (x + y) % 2 == 0) {
                // The mask spares the alpha byte: white 0xFFFFFFFF becomes black 0xFF000000, and a
                // second inversion restores it.
                expected.setPixel(x, y, expected.pixel(x, y) ^ 0x00FFFFFFu);
            }
        }
    }
    return expected;
}

// Delivers the event synchronously, so the widget's state can be checked as soon as this returns.
// `button` is the one that caused the event and `held` the state after it: a press has the left
// button in both, a move has it in `held` alone, a release in `button` alone.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void Hover(QWidget* preview, QPoint at) {
    SendMouse(preview, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

// Takes hold of the part of the box at `from` and drags it through `to`.
void Drag(QWidget* preview, QPoint from, std::initializer_list<QPoint> to) {
    // The hover comes first because it picks the drag mode from the part of the box under the
    // pointer; the press alone is not relied on to do so.
    Hover(preview, from);
    SendMouse(preview, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (QPoint point : to) {
        SendMouse(preview, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
    }
    // The release happens at the last point of `to`, which therefore must hold at least one point.
    SendMouse(preview, QEvent::MouseButtonRelease, to.end()[-1], Qt::LeftButton, Qt::NoButton);
}

}  // namespace

// Qt Test uses one object for the whole run, so what the members hold must be renewed in init()
// rather than in a constructor.
class ZoomWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    // Number formatting through the default locale then does not vary with the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init();
    void cleanup();

    void formLayoutAndTexts();
    void timeLabels_data();
    void timeLabels();
    void showingDrawsTheTraceZeroLineAndBox();
    void boxDrawnTwiceLeavesThePreviewUnchanged();
    void hoverPointerShapes_data();
    void hoverPointerShapes();
    void dragMovesTheBottomRightCornerAndStopsAtTheFrame();
    void activationRebuildsTheBoxAndKeepsTheDragMode();
    void okAppliesTheDraggedBox();
    void cancelLeavesTheRanges();
    void grabShowsTheDialog();

  private:
    // Children are found by object name, so a renamed control gives a null pointer here and in the
    // two lookups below.
    QWidget* preview() const { return m_dialog->findChild<QWidget*>(QStringLiteral("pbDisplay")); }
    QPushButton* button(const char* name) const {
        return m_dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QLabel* label(const char* name) const {
        return m_dialog->findChild<QLabel*>(QString::fromLatin1(name));
    }
    // Runs the dialog modally; `whileOpen` acts on it once it is the active window.
    int execWith(const std::function<void(TZoomFrm&)>& whileOpen);

    // Declared in order of dependence: the experiment is built on the prompter, and the dialog on
    // the experiment and the views. Implicit destruction runs the other way round.
    std::unique_ptr<talvane::testing::FakePrompter> m_prompter;
    std::unique_ptr<Experiment> m_experiment;
    ChannelViews m_views;  // the display's
    std::unique_ptr<TZoomFrm> m_dialog;
};

void ZoomWidgetTest::init() {
    m_prompter = std::make_unique<talvane::testing::FakePrompter>();
    m_experiment = std::make_unique<Experiment>(*m_prompter, '.');
    float duration = 0.012f;
    m_experiment->NewExperiment(duration);
    m_experiment->SnapshotDefaults();
    // The sample loop and the expected pixels assume this count; if it fails, Qt Test skips the
    // test function.
    QCOMPARE(m_experiment->FileHeader.NumSamples, 1024);
    // The current record: one sine period every 256 samples, 1000 levels high.
    m_experiment->CurrentRecord.Samples.resize(1024);
    // Four periods fill the record: sample 64 is at +1000, sample 192 at -1000, sample 256 back at
    // 0.
    for (int i = 0; i < 1024; ++i) {
        m_experiment->CurrentRecord.Samples[i] =
            static_cast<int16_t>(std::lround(1000 * std::sin(2 * M_PI * i / 256)));
    }
    m_experiment->CurrentRecord.Header.SampleInterval = 1e-5f;
    // The views outlive a single test, and the OK test changes them, so they are cleared before
    // the full ranges are set.
    m_views = {};
    talvane::ShowFullRanges(m_views, m_experiment->FileHeader.NumChannels,
                            m_experiment->FileHeader.NumSamples);
    // The trace and zero line checks look for this colour as kBluePixel.
    m_views[0].Color = talvane::kBlue;
    m_dialog = std::make_unique<TZoomFrm>(*m_experiment, m_views);
}

void ZoomWidgetTest::cleanup() {
    // Reverse order of creation, so that nothing outlives what it was built on.
    m_dialog.reset();
    m_experiment.reset();
    m_prompter.reset();
}

// Returns the dialog's result, or -1 if `whileOpen` never ran; -1 matches neither Accepted nor
// Rejected, so the caller's comparison fails.
int ZoomWidgetTest::execWith(const std::function<void(TZoomFrm&)>& whileOpen) {
    bool ran = false;
    // Queued before exec() blocks and fired by its event loop. Capturing locals by reference works
    // because the callback runs while this function is still waiting in exec().
    QTimer::singleShot(0, m_dialog.get(), [&] {
        auto* open = qobject_cast<TZoomFrm*>(QApplication::activeModalWidget());
        if (open == nullptr) {
            // Without this, exec() would keep waiting for a dialog nobody closes.
            m_dialog->reject();
            return;
        }
        // Activation rebuilds the box; let it happen before the drag. A platform that never
        // activates the window leaves the box as the show set it up.
        if (!QTest::qWaitForWindowActive(open))
            qWarning("the dialog did not become active");
        whileOpen(*open);
        ran = true;
        // A failed QCOMPARE inside `whileOpen` leaves just that lambda, with the dialog still
        // open. Rejecting it lets exec() return and the test end.
        if (open->isVisible())
            open->reject();
    });
    int result = m_dialog->exec();
    if (!ran)
        qWarning("the dialog was not the active modal widget");
    return ran ? result : -1;
}

void ZoomWidgetTest::formLayoutAndTexts() {
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Display Magnification"));
    QCOMPARE(m_dialog->size(), QSize(296, 233));
    QVERIFY(m_dialog->font().bold());
    QCOMPARE(m_dialog->font().pointSize(), 8);
    QVERIFY(preview() != nullptr);
    QCOMPARE(preview()->geometry(), QRect(8, 8, 281, 169));
    // The backing image has the widget's size, so mouse positions and image pixels share one
    // coordinate system.
    QCOMPARE(m_dialog->previewImage().size(), QSize(281, 169));
    QCOMPARE(button("bOK")->text(), QStringLiteral("OK"));
    QCOMPARE(button("bOK")->geometry(), QRect(8, 200, 57, 25));
    QCOMPARE(button("bCancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(button("bCancel")->pos(), QPoint(72, 200));
    for (const char* name : {"lbTMin", "lbTMax"}) {
        QVERIFY(label(name) != nullptr);
        QCOMPARE(label(name)->font().family(), QStringLiteral("Arial"));
        QVERIFY(label(name)->font().bold());
    }
}

// 1024 samples times 1e-5 s give 10.24 ms. The number fills five characters in both rows, hence
// the four blanks before a lone 0.
void ZoomWidgetTest::timeLabels_data() {
    QTest::addColumn<float>("sampleInterval");
    QTest::addColumn<QString>("tMax");
    QTest::newRow("record of 1024 samples every 1e-5 s") << 1e-5f << QStringLiteral("10.24 ms");
    QTest::newRow("no record read or stored yet") << 0.0f << QStringLiteral("    0 ms");
}

void ZoomWidgetTest::timeLabels() {
    QFETCH(float, sampleInterval);
    QFETCH(QString, tMax);
    m_experiment->CurrentRecord.Header.SampleInterval = sampleInterval;
    // The labels are refreshed on activation, so the interval has to be set before this call.
    // Calling it directly avoids needing a visible window.
    m_dialog->FormActivate();
    QCOMPARE(label("lbTMin")->text(), QStringLiteral("    0 ms"));
    QCOMPARE(label("lbTMax")->text(), tMax);
    // One pixel below the preview, at its left edge and right-aligned with its right edge.
    QCOMPARE(label("lbTMin")->pos(), QPoint(8, 8 + 169 + 1));
    QCOMPARE(label("lbTMax")->y(), 8 + 169 + 1);
    QCOMPARE(label("lbTMax")->x() + label("lbTMax")->width(), 8 + 281);
    // The whole text fits.
    QFontMetrics metrics(label("lbTMax")->font());
    QVERIFY(label("lbTMax")->width() >= metrics.horizontalAdvance(tMax));
}

void ZoomWidgetTest::showingDrawsTheTraceZeroLineAndBox() {
    // A sample at the top level falls one row above the plot frame and is drawn there.
    m_experiment->CurrentRecord.Samples[600] = 2047;
    // The changed sample must be in place by now, since showing draws the trace.
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QCOMPARE(m_dialog->zoom().ZoomBox, kFullBox);
    QVERIFY(!m_dialog->zoom().ZoomButtonDown);
    const QImage& image = m_dialog->previewImage();
    const ChannelView& z = m_dialog->zoom().ZoomChannel;
    // The frame spans columns 5 to 276 and rows 3 to 166. The box's right side, 275, is thus one
    // column short of the frame's right edge.
    QCOMPARE(QRect(z.Left, z.Top, z.Right - z.Left, z.Bottom - z.Top), QRect(5, 3, 271, 163));

    // Trace points of channel 0 in its colour.
    for (int i : {0, 64, 192, 300, 600, 1023}) {
        talvane::PixelPoint point = talvane::TracePixel(talvane::ZoomTraceFrame(z, 281, 169), i,
                                                        m_experiment->CurrentRecord.Samples[i]);
        // Where the trace meets the outline its colour may be inverted, so such points prove
        // nothing.
        if (OnOutline(kFullBox, point.x, point.y))
            continue;
        QCOMPARE(image.pixel(point.x, point.y), kBluePixel);
    }
    // Row 2 is one above the frame's top row 3.
    QCOMPARE(talvane::TracePixel(talvane::ZoomTraceFrame(z, 281, 169), 600, 2047).y, 2);
    // The zero line is dotted: blue and white alternate along row 84, well away from the trace.
    QCOMPARE(talvane::LevelRow(z, 0), 84);
    int blue = 0, white = 0;
    for (int x = 100; x < 120; ++x) {
        QRgb pixel = image.pixel(x, 84);
        blue += pixel == kBluePixel;
        white += pixel == kWhite;
    }
    // Asks for a mixture rather than an exact dot spacing; the sum of 20 rules out a third colour.
    QVERIFY(blue >= 5 && white >= 5 && blue + white == 20);
    // The box: every other pixel of its outline inverted, white to black.
    QCOMPARE(image.pixel(100, 166), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(101, 166), kWhite);
    QCOMPARE(image.pixel(275, 101), qRgb(0, 0, 0));
    // Column 276 lies just outside the box.
    QCOMPARE(image.pixel(276, 101), kWhite);
    // What the screen shows is the backing image.
    QCOMPARE(preview()->grab().toImage().convertToFormat(QImage::Format_RGB32), image);
    m_dialog->hide();
}

void ZoomWidgetTest::boxDrawnTwiceLeavesThePreviewUnchanged() {
    m_dialog->FormActivate();
    const QImage withBox = m_dialog->previewImage().copy();
    // Activation left the box drawn, so this call erases it.
    m_dialog->DrawZoomBox();
    const QImage plain = m_dialog->previewImage().copy();
    // Guards against a DrawZoomBox that does nothing, which would pass the final comparison.
    QVERIFY(plain != withBox);
    QCOMPARE(WithBox(plain, kFullBox), withBox);
    m_dialog->DrawZoomBox();
    QCOMPARE(m_dialog->previewImage(), withBox);
}

// Modes 0 to 3 are corners, 4 to 7 edges and 8 the inside. The edge rows aim a few pixels inside
// the box, as at row 160 for a bottom edge at 166, so they also check that the grip zone has some
// width.
void ZoomWidgetTest::hoverPointerShapes_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("mode");
    QTest::newRow("top-left corner") << QPoint(5, 3) << int(Qt::SizeFDiagCursor) << 0;
    QTest::newRow("top-right corner") << QPoint(275, 3) << int(Qt::SizeBDiagCursor) << 1;
    QTest::newRow("bottom-left corner") << QPoint(5, 166) << int(Qt::SizeBDiagCursor) << 2;
    QTest::newRow("bottom-right corner") << QPoint(275, 166) << int(Qt::SizeFDiagCursor) << 3;
    QTest::newRow("left edge") << QPoint(8, 80) << int(Qt::SizeHorCursor) << 4;
    QTest::newRow("right edge") << QPoint(270, 80) << int(Qt::SizeHorCursor) << 5;
    QTest::newRow("top edge") << QPoint(140, 6) << int(Qt::SizeVerCursor) << 6;
    QTest::newRow("bottom edge") << QPoint(140, 160) << int(Qt::SizeVerCursor) << 7;
    QTest::newRow("inside") << QPoint(140, 80) << int(Qt::SizeAllCursor) << 8;
}

void ZoomWidgetTest::hoverPointerShapes() {
    QFETCH(QPoint, at);
    QFETCH(int, shape);
    QFETCH(int, mode);
    m_dialog->FormActivate();
    const QImage before = m_dialog->previewImage().copy();
    Hover(preview(), at);
    // The attribute tells a pointer set on the widget itself from an inherited one; unsetting the
    // pointer clears it.
    QVERIFY(preview()->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(int(preview()->cursor().shape()), shape);
    QCOMPARE(m_dialog->zoom().ZoomDragMode, mode);
    // Hovering must not draw anything.
    QCOMPARE(m_dialog->previewImage(), before);

    // Away from the box the pointer is the default one and the mode stays.
    Hover(preview(), QPoint(140, 300));
    // Row 300 is below the 169 rows of the preview, so no part of the box is hit and the last mode
    // remains.
    QVERIFY(!preview()->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(m_dialog->zoom().ZoomDragMode, mode);
}

void ZoomWidgetTest::dragMovesTheBottomRightCornerAndStopsAtTheFrame() {
    m_dialog->FormActivate();
    // Erase, copy, redraw: this gets the picture without its box and leaves the dialog as it was.
    m_dialog->DrawZoomBox();
    const QImage plain = m_dialog->previewImage().copy();
    m_dialog->DrawZoomBox();

    Hover(preview(), QPoint(275, 166));
    // The steps are sent one by one instead of through Drag, so that the state can be checked
    // while the button is down.
    SendMouse(preview(), QEvent::MouseButtonPress, QPoint(275, 166), Qt::LeftButton,
              Qt::LeftButton);
    QVERIFY(m_dialog->zoom().ZoomButtonDown);
    SendMouse(preview(), QEvent::MouseMove, QPoint(200, 100), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(m_dialog->zoom().ZoomBox, (ZoomRect{5, 3, 200, 100}));
    // Comparing the whole image also proves that the old outline was erased.
    QCOMPARE(m_dialog->previewImage(), WithBox(plain, {5, 3, 200, 100}));

    // Beyond the preview (the pointer is held by it) the corner stops at the frame.
    SendMouse(preview(), QEvent::MouseMove, QPoint(400, 300), Qt::NoButton, Qt::LeftButton);
    // The limit is the frame's right edge 276, not the 275 the box started with; row 166 was
    // already the limit below.
    QCOMPARE(m_dialog->zoom().ZoomBox, (ZoomRect{5, 3, 276, 166}));
    QCOMPARE(m_dialog->previewImage(), WithBox(plain, {5, 3, 276, 166}));

    SendMouse(preview(), QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton,
              Qt::NoButton);
    QVERIFY(!m_dialog->zoom().ZoomButtonDown);
    // Moving without a button is a hover again: the box stays.
    Hover(preview(), QPoint(100, 100));
    QCOMPARE(m_dialog->zoom().ZoomBox, (ZoomRect{5, 3, 276, 166}));
}

void ZoomWidgetTest::activationRebuildsTheBoxAndKeepsTheDragMode() {
    m_dialog->FormActivate();
    Drag(preview(), QPoint(275, 166), {QPoint(200, 100)});
    QCOMPARE(m_dialog->zoom().ZoomBox, (ZoomRect{5, 3, 200, 100}));
    // Pressed again and not released, so the activation that follows meets a drag in progress.
    // Mode 3 is left from the drag before.
    SendMouse(preview(), QEvent::MouseButtonPress, QPoint(200, 100), Qt::LeftButton,
              Qt::LeftButton);

    m_dialog->FormActivate();
    QCOMPARE(m_dialog->zoom().ZoomBox, kFullBox);
    QCOMPARE(m_dialog->zoom().ZoomDragMode, 3);
    QVERIFY(!m_dialog->zoom().ZoomButtonDown);
    m_dialog->DrawZoomBox();
    const QImage plain = m_dialog->previewImage().copy();
    m_dialog->DrawZoomBox();
    // Matches only if no trace of the smaller box survived the rebuild.
    QCOMPARE(m_dialog->previewImage(), WithBox(plain, kFullBox));
}

void ZoomWidgetTest::okAppliesTheDraggedBox() {
    // The dialog says what the box spans: at full scale -150 mV to the top level and the
    // record to sample 1020.2; after the drag, what OK then shows.
    m_experiment->Channel[0].UnitsPerLevel = 0.0732421875f;
    // 0.0732421875 is 150 / 2048, so level -2048 reads -150 mV and level 2047 reads 149.93, shown
    // as 149.9.
    QString before, dragged;
    int result = execWith([&](TZoomFrm& dialog) {
        before = label("lbBoxRange")->text();
        Drag(preview(), QPoint(5, 3), {QPoint(40, 30), QPoint(72, 45)});
        QCOMPARE(dialog.zoom().ZoomBox, (ZoomRect{72, 45, 275, 166}));
        // Read before OK is clicked, to be compared later with the ranges that OK really stored.
        dragged = label("lbBoxRange")->text();
        button("bOK")->click();
    });
    QCOMPARE(before, QStringLiteral("-150 to 149.9 mV\n0 to 10.2 ms"));
    QCOMPARE(result, int(QDialog::Accepted));
    const ChannelView& channel = m_views[0];
    // 0.01 converts samples to milliseconds, at 1e-5 s per sample.
    QCOMPARE(dragged, QString::fromStdString(talvane::FormatNumbers(
                          "%.4g to %.4g mV\n%.4g to %.4g ms",
                          {channel.yMin * 0.0732421875, channel.yMax * 0.0732421875,
                           channel.xMin * 0.01, channel.xMax * 0.01},
                          '.')));
    // Column 72 is 67 columns into a frame of 271 that spans 1024 samples: sample 253.2.
    QVERIFY(std::abs(channel.xMin - 67.0 * 1024 / 271) < 1e-3);
    QVERIFY(std::abs(channel.xMax - 270.0 * 1024 / 271) < 1e-3);  // 1020.2
    // The bottom stayed on the frame's edge, so the lowest level is met exactly.
    QCOMPARE(channel.yMin, -2048.0f);
    // Row 45 is 121 rows above row 166: 121 * 4095 / 163 - 2048 = 991.8.
    QVERIFY(std::abs(channel.yMax - (121.0 * 4095 / 163 - 2048)) < 1e-2);
}

void ZoomWidgetTest::cancelLeavesTheRanges() {
    const ChannelView before = m_views[0];
    int result = execWith([this](TZoomFrm& dialog) {
        Drag(preview(), QPoint(140, 80), {QPoint(100, 60)});
        QCOMPARE(dialog.zoom().ZoomBox, kFullBox);  // a full-size box cannot move
        // The first drag changed nothing, so this one gives Cancel a real change to discard.
        Drag(preview(), QPoint(5, 3), {QPoint(72, 45)});
        QCOMPARE(dialog.zoom().ZoomBox, (ZoomRect{72, 45, 275, 166}));
        button("bCancel")->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    const ChannelView& after = m_views[0];
    QCOMPARE(after.xMin, before.xMin);
    QCOMPARE(after.xMax, before.xMax);
    QCOMPARE(after.yMin, before.yMin);
    QCOMPARE(after.yMax, before.yMax);
}

void ZoomWidgetTest::grabShowsTheDialog() {
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // A shrunken box makes the grabbed picture differ from the dialog's initial state.
    Drag(preview(), QPoint(5, 3), {QPoint(72, 45)});
    QImage shot = m_dialog->grab().toImage();
    QCOMPARE(shot.size(), QSize(296, 233));
    // The preview appears on the form as drawn.
    QCOMPARE(shot.copy(8, 8, 281, 169).convertToFormat(QImage::Format_RGB32),
             m_dialog->previewImage());
    // Saving is optional and its outcome is not checked; the directory has to exist, as saving an
    // image does not create it.
    if (qEnvironmentVariableIsSet("TALVANE_GRAB_DIR")) {
        shot.save(QDir(qEnvironmentVariable("TALVANE_GRAB_DIR")).filePath("zoom-dialog.png"));
    }
    m_dialog->hide();
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source.
QTEST_MAIN(ZoomWidgetTest)
#include "ZoomWidgetTest.moc"
