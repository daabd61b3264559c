/*
 * Runs a real trace display inside a shown window and checks it by the pixels of its image, the
 * positions of its labels and the state its mouse handling leaves behind. Each test begins with a
 * fresh experiment, window, display and controller, sets channel 0's ranges, draws, and then reads
 * single pixels or compares whole images. Most expected numbers rest on the fixed display size and
 * on ranges chosen to give one pixel per sample and per level. Ranges take effect only through
 * setRanges() or InitDisplay(), so a test that changes the view must lay the frame out before it
 * draws. Lines are drawn by inversion, which lets the drag tests find a leftover line by drawing
 * the lines once more and comparing images.
 */
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "core/app/Experiment.h"
#include "core/app/NullSweepView.h"
#include "core/app/SweepController.h"
#include "core/model/FakeSweepInputs.h"
#include "gui/display/TraceDisplay.h"
#include "support/FakePrompter.h"

using talvane::ChannelView;
using talvane::CursorDragMode;
using talvane::Experiment;
using talvane::PixelPoint;
using talvane::TChannel;
using talvane::TraceDisplay;

namespace {

// qRgb() gives opaque values, and pixel() on an RGB32 image gives opaque ones too, so the two can
// be compared directly.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBluePixel = qRgb(0, 0, 255);
const QRgb kAquaPixel = qRgb(0, 255, 255);

// The display sits at (10, 20) of its window, 473 x 305 pixels; the labels go 2 pixels below.
constexpr int kDisplayLeft = 10;
constexpr int kDisplayTop = 20;
// With x from 0 to 473 and y from -152 to 153 this size gives unit scales: 473 samples over 473
// columns and 305 levels over 305 rows. Several tests count on that, so a new size needs new
// ranges and new expected pixels.
constexpr int kWidth = 473;
constexpr int kHeight = 305;
// In window coordinates, as the labels are the window's children and not the display's: 20 + 305 +
// 2 = 327.
constexpr int kLabelTop = kDisplayTop + kHeight + 2;

// Names the one value a row of drag_data() expects to change; drag() checks that the other two
// keep their starting values.
enum class Field { ReadoutCursor, ZeroTimeCursor, ZeroLevel };

}  // namespace

// Test columns are stored as QVariants, which need the enum types declared. The macro has to stand
// outside any namespace and before the first use as a column type.
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(talvane::CursorDragMode)

class TraceDisplayWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each row of the
    // data-driven ones, so no row sees the cursors or pixels of the row before.
    void init();
    void cleanup();

    void startsAsTheDisplayControl();
    void resizeGivesAWhiteImageOfTheNewSize();
    void timeLabels_data();
    void timeLabels();
    void channelNamesOnWhiteAtTheFrameMiddle();
    void scalesFollowTheView();
    void recordDrawnAtMappedPixels();
    void recordLeavingTheFrameLiftsThePen();
    void recordLongerThanTheBufferStopsAtItsEnd();
    void liveTraceSetsThePenColour();
    void baseline_data();
    void baseline();
    void xorLinesDrawnTwiceLeaveTheImageUnchanged();
    void hoverTest_data();
    void hoverTest();
    void drag_data();
    void drag();
    void dragOverARangeOfZeroWidth();
    void noLineToTakeBeforeTheFirstRecord();
    void zeroCursorLabel_data();
    void zeroCursorLabel();
    void buttonsAndDoubleClick();

  private:
    ChannelView& channel0() { return m_display->View().Channel[0]; }
    TChannel& calibration0() { return m_experiment->Channel[0]; }
    // Sets channel 0's ranges and lays the frame out again.
    void setRanges(float xMin, float xMax, float yMin, float yMax);
    void fillBuffer(int level);
    // Plots the record in the sweep buffer in `colour`.
    void plot(talvane::Rgb colour = talvane::kBlue);
    // Reads the display's own image in its own coordinates, so a test sees a drawing at once,
    // without waiting for a repaint of the window.
    QRgb pixel(int x, int y) const { return m_display->image().pixel(x, y); }
    void sendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons);

    std::unique_ptr<talvane::testing::FakePrompter> m_prompter;
    std::unique_ptr<Experiment> m_experiment;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its parent, like the three labels below; these raw pointers are valid
    // from init() until cleanup() resets the window.
    TraceDisplay* m_display = nullptr;
    // This and m_inputs are not rebuilt by init(). They are declared ahead of m_controller, which
    // is built on them, so they are also destroyed after it.
    talvane::NullSweepView m_controls;
    talvane::testing::FakeSweepInputs m_inputs;
    std::unique_ptr<talvane::SweepController> m_controller;  // the mouse asks it for readouts
    QLabel* m_tMin = nullptr;
    QLabel* m_tMax = nullptr;
    QLabel* m_zeroCursor = nullptr;
};

void TraceDisplayWidgetTest::init() {
    m_prompter = std::make_unique<talvane::testing::FakePrompter>();
    m_experiment = std::make_unique<Experiment>(*m_prompter, '.');
    // At the model's time step this duration must come to 1024 samples, checked below: the default
    // view's last sample, 1023, enters the time labels and the full-scale columns.
    float duration = 0.012f;
    m_experiment->NewExperiment(duration);
    m_experiment->SnapshotDefaults();
    QCOMPARE(m_experiment->FileHeader.NumSamples, 1024);
    // The cursor and zero-level lines come with a record on display.
    m_experiment->FileHeader.NumRecords = 1;

    m_window = std::make_unique<QWidget>();
    m_window->resize(600, 400);
    m_display = new TraceDisplay(*m_experiment, m_window.get());
    m_display->setGeometry(kDisplayLeft, kDisplayTop, kWidth, kHeight);
    // The view as a new experiment leaves it.
    m_display->View().Channel.fill(
        talvane::DefaultChannelView(m_experiment->FileHeader.NumSamples));
    m_tMin = new QLabel(m_window.get());
    m_tMax = new QLabel(m_window.get());
    m_zeroCursor = new QLabel(QStringLiteral("t0"), m_window.get());
    m_display->setLabels(m_tMin, m_tMax, m_zeroCursor);
    // The controller is built on the display, and the display is then told of the controller, so
    // the display has to exist first and the link is closed in a second step.
    m_controller =
        std::make_unique<talvane::SweepController>(*m_experiment, *m_display, m_controls, m_inputs);
    m_display->setController(m_controller.get());
    m_window->show();
    // A widget that is still hidden gets its resize event only when it is shown, and a resize
    // replaces the image. The frame is therefore erased and laid out after the window is up; done
    // earlier, the drawing could be lost.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_display->EraseDisplay();
    m_display->InitDisplay();
}

// Takes things down in the reverse order of their use: the controller refers to the display and
// the experiment, the display (deleted with its window) to the experiment, and the experiment to
// the prompter. Resetting the experiment first would leave the others holding a dead reference.
void TraceDisplayWidgetTest::cleanup() {
    m_controller.reset();
    m_window.reset();
    m_experiment.reset();
    m_prompter.reset();
}

void TraceDisplayWidgetTest::setRanges(float xMin, float xMax, float yMin, float yMax) {
    channel0().xMin = xMin;
    channel0().xMax = xMax;
    channel0().yMin = yMin;
    channel0().yMax = yMax;
    m_display->EraseDisplay();
    // InitDisplay() works out the scales from the new ranges but also writes the channel name,
    // hence the second erase. The tests that count white pixels or compare with an empty frame
    // need it.
    m_display->InitDisplay();
    m_display->EraseDisplay();  // without the channel name
}

void TraceDisplayWidgetTest::fillBuffer(int level) {
    std::fill(m_experiment->SweepBuffer.begin(), m_experiment->SweepBuffer.end(),
              static_cast<int16_t>(level));
}

void TraceDisplayWidgetTest::plot(talvane::Rgb colour) {
    talvane::Record record;
    record.Samples = m_experiment->SweepBuffer;
    m_display->PlotRecord(record, colour);
}

// Delivers the event straight to the display and returns when it has been handled, so state can be
// checked on the next line. `at` is in display coordinates and may lie outside the widget, as when
// a drag goes past an edge. `button` is the one that caused the event, none for a move; `buttons`
// are those held afterwards, so a release passes none.
void TraceDisplayWidgetTest::sendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button,
                                       Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), m_display->mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(m_display, &event);
}

void TraceDisplayWidgetTest::startsAsTheDisplayControl() {
    QCOMPARE(m_display->objectName(), QStringLiteral("pbDisplay"));
    // sendMouse() reaches the display whether or not tracking is on, so the hover tests would pass
    // without it. Real moves with no button held arrive only with tracking, and this is the line
    // that checks it.
    QVERIFY(m_display->hasMouseTracking());
    QCOMPARE(m_display->cursor().shape(), Qt::CrossCursor);
    QCOMPARE(m_display->image().size(), QSize(kWidth, kHeight));
    QCOMPARE(m_display->image().format(), QImage::Format_RGB32);
}

void TraceDisplayWidgetTest::resizeGivesAWhiteImageOfTheNewSize() {
    // A trace is plotted first so that a white image afterwards proves the resize dropped the old
    // drawing.
    fillBuffer(0);
    plot();
    m_display->resize(200, 100);
    QImage white(200, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(m_display->image(), white);
}

void TraceDisplayWidgetTest::timeLabels_data() {
    QTest::addColumn<float>("sampleInterval");
    QTest::addColumn<float>("xMin");
    QTest::addColumn<float>("xMax");
    QTest::addColumn<QString>("tMinText");
    QTest::addColumn<QString>("tMaxText");
    // The labels are sample index times interval, padded to five characters before the unit: 1023
    // x 0.00001 s = 10.23 ms. With an interval of 0 both ends read 0 ms.
    QTest::newRow("full record") << 1e-5f << 0.0f << 1023.0f << "    0 ms"
                                 << "10.23 ms";
    QTest::newRow("no record stored yet") << 0.0f << 0.0f << 1023.0f << "    0 ms"
                                          << "    0 ms";
    QTest::newRow("magnified to 100..500") << 1e-5f << 100.0f << 500.0f << "    1 ms"
                                           << "    5 ms";
}

void TraceDisplayWidgetTest::timeLabels() {
    QFETCH(float, sampleInterval);
    QFETCH(float, xMin);
    QFETCH(float, xMax);
    m_experiment->CurrentRecord.Header.SampleInterval = sampleInterval;
    channel0().xMin = xMin;
    channel0().xMax = xMax;
    m_display->InitDisplay();

    QTEST(m_tMin->text(), "tMinText");
    QTEST(m_tMax->text(), "tMaxText");
    QCOMPARE(m_tMin->pos(), QPoint(kDisplayLeft, kLabelTop));
    QCOMPARE(m_tMax->y(), kLabelTop);
    // The right label is aligned by its right edge, 10 + 473 = 483, so its left edge moves with
    // the text. The width check after it makes sure the text is not cut off.
    QCOMPARE(m_tMax->x() + m_tMax->width(), kDisplayLeft + kWidth);
    QVERIFY(m_tMax->width() >= m_tMax->sizeHint().width());
}

void TraceDisplayWidgetTest::channelNamesOnWhiteAtTheFrameMiddle() {
    // A trace along row 158 runs under the name, which is written on white. (No sampling
    // interval: the names without the scales.)
    m_experiment->CurrentRecord.Header.SampleInterval = 0;
    // Unit scales, so level -5 lands on row 153 + 5 = 158, inside the 16 rows below the middle
    // where the name may stand.
    setRanges(0, 473, -152, 153);
    fillBuffer(-5);
    plot();
    m_display->DrawChannelNames();

    const int middle = kHeight / 2;  // (Top + Bottom) div 2 = 152
    int dark = 0;                    // black and grey pixels of the text; the trace is blue
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb p = pixel(x, y);
            // A pixel counts as text only if all three parts are below 128; the blue trace has 255
            // in one part and is passed over. The ticks of a scale are grey 80 and would count as
            // text outside the allowed area, which is why this test keeps the interval at 0.
            if (qRed(p) >= 128 || qGreen(p) >= 128 || qBlue(p) >= 128)
                continue;
            QVERIFY2(x < 30 && y >= middle && y < middle + 16,
                     qPrintable(QStringLiteral("dark pixel at %1,%2").arg(x).arg(y)));
            ++dark;
        }
    }
    QVERIFY(dark > 10);
    QCOMPARE(pixel(1, 158), kWhite);  // under the leading blank
    QCOMPARE(pixel(100, 158), kBluePixel);
}

// The scales' ticks stand at the right edge where the trace would pass round values of mV;
// magnified onto -90 to -70 mV they name the band. Before a record there is none.
void TraceDisplayWidgetTest::scalesFollowTheView() {
    calibration0().UnitsPerLevel = 0.0732421875f;
    const int tickColumn = kWidth - 2;
    // Reads the current image on each call and returns the rows from top to bottom where the tick
    // colour stands, so it has to be called again after each drawing.
    const auto tickRows = [&] {
        std::vector<int> rows;
        for (int y = 0; y < kHeight; ++y) {
            if (pixel(tickColumn, y) == qRgb(80, 80, 80))
                rows.push_back(y);
        }
        return rows;
    };
    m_experiment->CurrentRecord.Header.SampleInterval = 0;
    setRanges(0, 1023, -2048, 2047);
    m_display->DrawChannelNames();
    QVERIFY(tickRows().empty());
    // No record yet, though an interval is known (a new experiment after records).
    m_experiment->CurrentRecord.Header.SampleInterval = 1e-5f;
    m_experiment->FileHeader.NumRecords = 0;
    m_display->DrawChannelNames();
    QVERIFY(tickRows().empty());

    // Ticks need both a known interval and at least one record. The two steps above each left one
    // of them out; now both are there.
    m_experiment->FileHeader.NumRecords = 1;
    m_display->DrawChannelNames();
    std::vector<int> rows = tickRows();
    QVERIFY(rows.size() >= 3);
    // 0 mV and -100 mV are round values at any step the scale takes here.
    for (double mv : {0.0, -100.0}) {
        // The expected row comes from the display's own mapping of a fractional level: -100 mV /
        // 0.0732421875 is about level -1365.3. The test thus checks which values get ticks, not
        // the rounding of rows.
        const int row = talvane::LevelRow(channel0(), mv / 0.0732421875);
        QVERIFY2(std::find(rows.begin(), rows.end(), row) != rows.end(),
                 qPrintable(QString::number(mv)));
    }

    const double levelsPerMv = 1 / 0.0732421875;
    // The band reaches half a millivolt past -90 and -70 so that both round values fall inside the
    // frame and not on its edge. In levels it runs from about -1235.6 to -948.9.
    setRanges(0, 1023, static_cast<float>(-90.5 * levelsPerMv),
              static_cast<float>(-69.5 * levelsPerMv));
    m_display->DrawChannelNames();
    rows = tickRows();
    QVERIFY(rows.size() >= 5);
    for (double mv : {-90.0, -80.0, -70.0}) {
        const int row = talvane::LevelRow(channel0(), mv * levelsPerMv);
        QVERIFY2(std::find(rows.begin(), rows.end(), row) != rows.end(),
                 qPrintable(QString::number(mv)));
    }
}

void TraceDisplayWidgetTest::recordDrawnAtMappedPixels() {
    // Full scale: xScale = 473 / 1023, yScale = 305 / 4095. Level 500 maps to row
    // 305 - trunc(2548 x 305 / 4095) = 116, level -1000 to row 305 - trunc(1048 x 305 / 4095)
    // = 227. Sample 511 and 512 both map to column 236, sample 513 to 237.
    fillBuffer(-1000);
    plot(talvane::kAqua);
    std::vector<int16_t>& buffer = m_experiment->SweepBuffer;
    // Only the first 512 samples move to level 500; the rest stay at -1000. The blue plot
    // therefore covers the right part of the aqua line, joins the two levels in column 236 and
    // leaves the aqua visible to its left.
    std::fill(buffer.begin(), buffer.begin() + 512, static_cast<int16_t>(500));
    plot(talvane::kBlue);

    for (int x = 0; x <= 236; ++x)
        QCOMPARE(pixel(x, 116), kBluePixel);
    for (int x = 237; x < kWidth; ++x)
        QCOMPARE(pixel(x, 116), kWhite);
    for (int y = 116; y <= 227; ++y)
        QCOMPARE(pixel(236, y), kBluePixel);
    for (int x = 0; x < 236; ++x)
        QCOMPARE(pixel(x, 227), kAquaPixel);
    for (int x = 237; x < kWidth; ++x)
        QCOMPARE(pixel(x, 227), kBluePixel);
    QCOMPARE(pixel(100, 115), kWhite);
    QCOMPARE(pixel(100, 117), kWhite);
    QCOMPARE(pixel(300, 226), kWhite);
    QCOMPARE(pixel(300, 228), kWhite);
}

void TraceDisplayWidgetTest::recordLeavingTheFrameLiftsThePen() {
    // Unit scales: column = sample index, row = 153 - level; the frame's top is row 0.
    setRanges(0, 473, -152, 153);
    fillBuffer(0);
    std::vector<int16_t>& buffer = m_experiment->SweepBuffer;
    // Level 1000 would be row 153 - 1000 = -847 and is held at row 0. The pen goes up from sample
    // 99 to the edge at 100, lifts, and comes down again from 109 to 110, so columns 101 to 108
    // stay empty.
    std::fill(buffer.begin() + 100, buffer.begin() + 110, static_cast<int16_t>(1000));
    // Here the sample that ends the line up is also the one that starts the line down, so both
    // meet in the single edge pixel (200, 0).
    buffer[200] = 1000;  // an excursion of one sample
    plot();

    QCOMPARE(pixel(99, 153), kBluePixel);
    QCOMPARE(pixel(100, 0), kBluePixel);  // the line up to the edge
    for (int x = 101; x <= 108; ++x)
        QCOMPARE(pixel(x, 0), kWhite);  // nothing along the edge
    for (int y = 0; y < kHeight; ++y)
        QCOMPARE(pixel(105, y), kWhite);
    QCOMPARE(pixel(109, 0), kBluePixel);  // the line back starts at the last edge point
    QCOMPARE(pixel(109, 1), kBluePixel);
    QCOMPARE(pixel(110, 153), kBluePixel);
    QCOMPARE(pixel(200, 0), kBluePixel);
    QCOMPARE(pixel(199, 0), kWhite);
    QCOMPARE(pixel(201, 0), kWhite);
    QCOMPARE(pixel(200, 100), kBluePixel);
    QCOMPARE(pixel(201, 153), kBluePixel);
}

void TraceDisplayWidgetTest::recordLongerThanTheBufferStopsAtItsEnd() {
    // A damaged header must not make the plot read past the sweep buffer.
    fillBuffer(0);
    // The header now claims 1048576 samples per channel. It is plotted with two channels and then
    // with one, as the limit has to hold for both counts; the check at the end shows that the part
    // inside the buffer is still drawn.
    m_experiment->FileHeader.NumSamples = 1 << 20;
    m_experiment->FileHeader.NumChannels = 2;
    plot();
    m_experiment->FileHeader.NumChannels = 1;
    plot();
    QCOMPARE(pixel(0, 153), kBluePixel);
}

void TraceDisplayWidgetTest::liveTraceSetsThePenColour() {
    setRanges(0, 473, -152, 153);
    channel0().Color = talvane::kAqua;
    // Live points are pixels already, not samples and levels: the line goes right along row 10 and
    // then down column 30.
    const std::vector<PixelPoint> points{{10, 10}, {30, 10}, {30, 40}};
    m_display->DrawLiveTrace(0, points);
    QCOMPARE(pixel(20, 10), kAquaPixel);
    QCOMPARE(pixel(30, 25), kAquaPixel);
    QCOMPARE(pixel(20, 11), kWhite);
    m_display->DrawBaseline();
    // The baseline is dotted, so one of two neighbouring pixels carries the colour, and the test
    // does not depend on which one.
    QVERIFY(pixel(200, 153) == kAquaPixel || pixel(201, 153) == kAquaPixel);
}

void TraceDisplayWidgetTest::baseline_data() {
    QTest::addColumn<float>("yMin");
    QTest::addColumn<float>("yMax");
    // The row is 305 minus the scaled distance of level 0 from yMin. For -305 to 0 that is 305 -
    // 305 = 0, the topmost row; for 10 to 315 it is 315 and for -315 to -10 it is -10, both
    // outside the frame, so no line is drawn.
    QTest::addColumn<int>("row");  // -1: no line
    QTest::newRow("full scale") << -2048.0f << 2047.0f << 153;
    QTest::newRow("unit scale") << -152.0f << 153.0f << 153;
    QTest::newRow("0 at the top") << -305.0f << 0.0f << 0;
    QTest::newRow("range above 0") << 10.0f << 315.0f << -1;
    QTest::newRow("range below 0") << -315.0f << -10.0f << -1;
}

void TraceDisplayWidgetTest::baseline() {
    QFETCH(float, yMin);
    QFETCH(float, yMax);
    QFETCH(int, row);
    setRanges(0, 1023, yMin, yMax);
    // The last trace drawn was aqua: the dotted line takes its colour.
    channel0().Color = talvane::kAqua;
    // The short trace on row 300 only sets the pen colour; it stays clear of rows 0 and 153, where
    // the baseline may come.
    const std::vector<PixelPoint> points{{0, 300}, {5, 300}};
    m_display->DrawLiveTrace(0, points);
    // A copy, which keeps its pixels when the display draws on; `after` below is a reference to
    // the live image.
    const QImage before = m_display->image();
    m_display->DrawBaseline();
    const QImage& after = m_display->image();

    for (int y = 0; y < kHeight; ++y) {
        // With row -1 nothing is skipped, so the whole image has to be unchanged.
        if (y == row)
            continue;
        for (int x = 0; x < kWidth; ++x)
            QCOMPARE(after.pixel(x, y), before.pixel(x, y));
    }
    if (row < 0)
        return;
    for (int x = 0; x < kWidth; ++x) {
        QVERIFY(after.pixel(x, row) == kAquaPixel || after.pixel(x, row) == kWhite);
        if (x + 1 < kWidth)
            QVERIFY(after.pixel(x, row) != after.pixel(x + 1, row));
    }
}

void TraceDisplayWidgetTest::xorLinesDrawnTwiceLeaveTheImageUnchanged() {
    setRanges(0, 473, -152, 153);
    fillBuffer(50);  // row 103
    plot();
    m_display->DrawChannelNames();
    const QImage before = m_display->image();

    // The second argument is the old position to take away, with -1 for none. Inversion flips the
    // top bit of each colour part: 255 becomes 127 and 0 becomes 128, and a second pass restores
    // both.
    m_display->DrawCursorLine(128, -1, TraceDisplay::Cursor::Readout);
    QCOMPARE(pixel(128, 10), qRgb(127, 127, 127));   // white inverted
    QCOMPARE(pixel(128, 103), qRgb(128, 128, 127));  // blue inverted
    QCOMPARE(pixel(127, 10), kWhite);
    QCOMPARE(pixel(128, 0), qRgb(127, 127, 127));
    QCOMPARE(pixel(128, kHeight - 1), qRgb(127, 127, 127));
    m_display->DrawZeroLevelLine(0, 0);  // row 153, crossing the cursor line
    QCOMPARE(pixel(300, 153), qRgb(127, 127, 127));
    QCOMPARE(pixel(128, 153), kWhite);  // inverted twice where the lines cross
    QVERIFY(m_display->image() != before);

    m_display->DrawZeroLevelLine(0, 0);
    m_display->DrawCursorLine(128, -1, TraceDisplay::Cursor::Readout);
    QCOMPARE(m_display->image(), before);

    // Moving a line removes it at the old position.
    m_display->DrawCursorLines();
    // Inverts column 128 back and draws at 300. The next call draws at 300 again and so removes
    // that line, and the last one removes the t0 line that DrawCursorLines() had added.
    m_display->DrawCursorLine(300, channel0().ReadoutCursor, TraceDisplay::Cursor::Readout);
    m_display->DrawCursorLine(300, -1, TraceDisplay::Cursor::Readout);
    m_display->DrawCursorLine(channel0().ZeroTimeCursor, -1, TraceDisplay::Cursor::ZeroTime);
    QCOMPARE(m_display->image(), before);
}

void TraceDisplayWidgetTest::hoverTest_data() {
    // Columns are sample index - 10: the readout cursor (128) is at column 118, the t0 cursor
    // (100, or 130) at column 90 (120); the zero level (0) at row 153.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("zeroTime");
    QTest::addColumn<CursorDragMode>("mode");
    QTest::addColumn<Qt::CursorShape>("shape");
    QTest::addColumn<int>("zeroLevelChannel");
    QTest::newRow("readout cursor, 3 right")
        << QPoint(121, 50) << 100 << CursorDragMode::ReadoutCursor << Qt::SizeHorCursor << 1;
    QTest::newRow("readout cursor, 3 left")
        << QPoint(115, 50) << 100 << CursorDragMode::ReadoutCursor << Qt::SizeHorCursor << 1;
    // The reach is 3 pixels to either side: 121 - 118 = 3 still takes the cursor, 122 - 118 = 4
    // does not.
    QTest::newRow("4 right of the readout")
        << QPoint(122, 50) << 100 << CursorDragMode::Nothing << Qt::ArrowCursor << 1;
    QTest::newRow("t0 cursor") << QPoint(87, 50) << 100 << CursorDragMode::ZeroTimeCursor
                               << Qt::SizeHorCursor << 1;
    // The pointer is on both lines here, and the cursor is taken ahead of the zero level.
    QTest::newRow("t0 cursor over the zero level")
        << QPoint(90, 153) << 100 << CursorDragMode::ZeroTimeCursor << Qt::SizeHorCursor << 1;
    QTest::newRow("both cursors near: readout wins")
        << QPoint(119, 50) << 130 << CursorDragMode::ReadoutCursor << Qt::SizeHorCursor << 1;
    QTest::newRow("zero level, 3 above")
        << QPoint(300, 150) << 100 << CursorDragMode::ZeroLevel << Qt::SizeVerCursor << 0;
    QTest::newRow("zero level, 3 below")
        << QPoint(300, 156) << 100 << CursorDragMode::ZeroLevel << Qt::SizeVerCursor << 0;
    QTest::newRow("4 below the zero level")
        << QPoint(300, 157) << 100 << CursorDragMode::Nothing << Qt::ArrowCursor << 1;
}

void TraceDisplayWidgetTest::hoverTest() {
    QFETCH(QPoint, at);
    QFETCH(int, zeroTime);
    setRanges(10, 483, -152, 153);
    channel0().ZeroTimeCursor = zeroTime;
    // Both fields start with values that a hover has to replace or leave alone. The channel
    // becomes 0 only when the zero level is hit and otherwise stays 1; the mode has to be set to
    // Nothing when no line is near.
    m_display->View().CursorDrag.ZeroLevelChannel = 1;
    m_display->View().CursorDrag.Mode = CursorDragMode::ReadoutCursor;

    sendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    QTEST(m_display->View().CursorDrag.Mode, "mode");
    QTEST(m_display->cursor().shape(), "shape");
    QTEST(m_display->View().CursorDrag.ZeroLevelChannel, "zeroLevelChannel");
    QVERIFY(m_controller->idle());
}

void TraceDisplayWidgetTest::drag_data() {
    // Unit scales with xMin 10: sample index = column + 10, level = 153 - row. The pointer
    // goes from `from` to `via` and then to `to` with the button held.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("via");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("expected");
    QTest::newRow("readout cursor")
        << QPoint(118, 50) << QPoint(150, 60) << QPoint(200, 50) << Field::ReadoutCursor << 210;
    // Past the frame the value stops at the end of the range: column 600 would be sample 610 but
    // gives xMax, 483, and column -20 gives xMin, 10.
    QTest::newRow("readout past the right end")
        << QPoint(118, 50) << QPoint(150, 60) << QPoint(600, 50) << Field::ReadoutCursor << 483;
    QTest::newRow("readout past the left end")
        << QPoint(118, 50) << QPoint(150, 60) << QPoint(-20, 50) << Field::ReadoutCursor << 10;
    QTest::newRow("t0 cursor") << QPoint(90, 50) << QPoint(10, 60) << QPoint(300, 50)
                               << Field::ZeroTimeCursor << 310;
    // Row 53 is level 153 - 53 = 100. Rows beyond the frame stop at yMax, 153, or yMin, -152.
    QTest::newRow("zero level") << QPoint(300, 153) << QPoint(305, 158) << QPoint(300, 53)
                                << Field::ZeroLevel << 100;
    QTest::newRow("zero level past the top")
        << QPoint(300, 153) << QPoint(305, 158) << QPoint(300, -50) << Field::ZeroLevel << 153;
    QTest::newRow("zero level past the bottom")
        << QPoint(300, 153) << QPoint(305, 158) << QPoint(300, 400) << Field::ZeroLevel << -152;
}

void TraceDisplayWidgetTest::drag() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, via);
    QFETCH(QPoint, to);
    QFETCH(Field, field);
    QFETCH(int, expected);
    setRanges(10, 483, -152, 153);
    channel0().ZeroTimeCursor = 100;
    m_display->DrawChannelNames();
    // Taken with the names but before any line, as the picture that must come back once all lines
    // are removed.
    const QImage withoutLines = m_display->image();
    m_display->DrawCursorLines();
    m_display->DrawZeroLevelLine(0, calibration0().ZeroLevel);

    // The hover chooses which line the press will take, so a move without a button has to come
    // before the press.
    sendMouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    sendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(m_controller->mouseButtonDown());
    // A press alone does not leave the idle state; the moves with the button held do.
    QVERIFY(m_controller->idle());
    // The stop on the way makes the second move start from a line that has already been shifted.
    // If a move took away the line at its first position instead of its latest, the image
    // comparison at the end would fail.
    sendMouse(QEvent::MouseMove, via, Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(m_controller->stateName(), std::string_view("UpdateReadout"));
    sendMouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!m_controller->mouseButtonDown());

    const ChannelView& channel = channel0();
    QCOMPARE(channel.ReadoutCursor, field == Field::ReadoutCursor ? expected : 128);
    QCOMPARE(channel.ZeroTimeCursor, field == Field::ZeroTimeCursor ? expected : 100);
    // The zero level is the file's: the drag sets it in the experiment.
    QCOMPARE(calibration0().ZeroLevel, field == Field::ZeroLevel ? expected : 0);

    // Drawing the lines once more where they now are leaves none behind.
    m_display->DrawCursorLines();
    m_display->DrawZeroLevelLine(0, calibration0().ZeroLevel);
    QCOMPARE(m_display->image(), withoutLines);
}

void TraceDisplayWidgetTest::noLineToTakeBeforeTheFirstRecord() {
    // No record yet: the display shows no lines, and a drag where the zero level and the
    // readout cursor would be draws none.
    m_experiment->FileHeader.NumRecords = 0;
    setRanges(10, 483, -152, 153);
    const QImage empty = m_display->image();
    for (const QPoint at : {QPoint(300, 153), QPoint(118, 50)}) {
        sendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        QCOMPARE(m_display->View().CursorDrag.Mode, CursorDragMode::Nothing);
        QCOMPARE(m_display->cursor().shape(), Qt::ArrowCursor);
        sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        // Goes far enough to shift a line in both directions, had one been taken. The image, the
        // zero level and the readout cursor must all stay as they were.
        sendMouse(QEvent::MouseMove, at + QPoint(40, -40), Qt::NoButton, Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, at + QPoint(40, -40), Qt::LeftButton, Qt::NoButton);
    }
    QCOMPARE(m_display->image(), empty);
    QCOMPARE(calibration0().ZeroLevel, 0);
    QCOMPARE(channel0().ReadoutCursor, 128);
}

void TraceDisplayWidgetTest::dragOverARangeOfZeroWidth() {
    // Zero scales: every column is sample 50 and every row level 7.
    setRanges(50, 50, 7, 7);
    QCOMPARE(channel0().xScale, 0.0f);
    QCOMPARE(channel0().yScale, 0.0f);

    // With a zero scale sample 128 maps to column 0, so the readout cursor is found at the left
    // edge, and dragging it to column 200 still gives sample 50.
    sendMouse(QEvent::MouseMove, QPoint(0, 50), Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_display->View().CursorDrag.Mode, CursorDragMode::ReadoutCursor);
    sendMouse(QEvent::MouseButtonPress, QPoint(0, 50), Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, QPoint(200, 50), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, QPoint(200, 50), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(channel0().ReadoutCursor, 50);

    // Level 0 maps to row 305, just below the frame. The last row, 304, is within the reach of 3,
    // and column 300 is far from the cursors at column 0.
    sendMouse(QEvent::MouseMove, QPoint(300, kHeight - 1), Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_display->View().CursorDrag.Mode, CursorDragMode::ZeroLevel);
    sendMouse(QEvent::MouseButtonPress, QPoint(300, kHeight - 1), Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, QPoint(300, 100), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(calibration0().ZeroLevel, 7);
    QCOMPARE(m_controller->stateName(), std::string_view("UpdateReadout"));
}

void TraceDisplayWidgetTest::zeroCursorLabel_data() {
    QTest::addColumn<float>("xMin");
    QTest::addColumn<int>("zeroTime");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("left");
    QTest::newRow("at the left edge") << 0.0f << 0 << true << kDisplayLeft;
    QTest::newRow("inside") << 0.0f << 50 << true << kDisplayLeft + 50;
    // The right edge counts as inside: column 473 still shows the label, at 10 + 473 = 483, and
    // 474 hides it. `left` is not looked at in the hidden rows.
    QTest::newRow("at the right edge") << 0.0f << 473 << true << kDisplayLeft + kWidth;
    QTest::newRow("right of the frame") << 0.0f << 474 << false << 0;
    QTest::newRow("left of the frame") << 100.0f << 99 << false << 0;
    QTest::newRow("magnified, at the left edge") << 100.0f << 100 << true << kDisplayLeft;
}

void TraceDisplayWidgetTest::zeroCursorLabel() {
    QFETCH(float, xMin);
    QFETCH(int, zeroTime);
    QFETCH(bool, shown);
    QFETCH(int, left);
    setRanges(xMin, xMin + 473, -152, 153);
    // Hidden first, so a label that shows must have been shown by the drawing. With xMin 0 the
    // cursor at sample 0 brings it up, and the row for 474 then proves that it is hidden again.
    m_zeroCursor->hide();
    m_display->DrawCursorLine(0, -1, TraceDisplay::Cursor::ZeroTime);  // a visible position
    m_display->DrawCursorLine(zeroTime, -1, TraceDisplay::Cursor::ZeroTime);
    QCOMPARE(!m_zeroCursor->isHidden(), shown);
    if (shown)
        QCOMPARE(m_zeroCursor->pos(), QPoint(left, kLabelTop));
    // The readout cursor never moves the label.
    m_display->DrawCursorLine(1000, -1, TraceDisplay::Cursor::Readout);
    QCOMPARE(!m_zeroCursor->isHidden(), shown);
}

void TraceDisplayWidgetTest::buttonsAndDoubleClick() {
    QSignalSpy doubleClicks(m_display, &TraceDisplay::doubleClicked);
    // The right button counts as a button held as well, and a plain press and release must not
    // send the double-click signal.
    sendMouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    QVERIFY(m_controller->mouseButtonDown());
    sendMouse(QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton, Qt::NoButton);
    QVERIFY(!m_controller->mouseButtonDown());
    QCOMPARE(doubleClicks.count(), 0);
    sendMouse(QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(doubleClicks.count(), 1);
}

QTEST_MAIN(TraceDisplayWidgetTest)
#include "TraceDisplayWidgetTest.moc"
