#include <climits>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QTextItem>
#include <QtTest>

#include "core/app/Experiment.h"
#include "core/app/ExperimentFile.h"
#include "core/app/NullSweepView.h"
#include "core/app/SweepController.h"
#include "core/model/FakeSweepInputs.h"
#include "core/print/PageLayout.h"
#include "gui/print/PrintedPage.h"
#include "support/FakePrompter.h"
#include "support/PrintedExperiment.h"
#include "support/TestFiles.h"

using namespace talvane;
using talvane::testing::PrintedExperiment;

namespace {

// A paint device that keeps what is drawn on it as primitives, in device units, so the
// page's geometry can be checked exactly.
class RecordingEngine : public QPaintEngine {
  public:
    struct Line {
        QLine line;
        QPen pen;
    };
    struct Polyline {
        QPolygon points;
        QPen pen;
    };
    struct Text {
        QPoint baseline;
        QString text;
    };

    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i)
            this->lines.push_back({lines[i], m_pen});
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            this->lines.push_back({lines[i].toLine(), m_pen});
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override {
        polylines.push_back({QPolygon(QList<QPoint>(points, points + count)), m_pen});
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        QPolygon polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i].toPoint();
        polylines.push_back({polygon, m_pen});
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts.push_back({p.toPoint(), item.text()});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    std::vector<Line> lines;
    std::vector<Polyline> polylines;
    std::vector<Text> texts;

  private:
    QPen m_pen;
};

class RecordingDevice : public QPaintDevice {
  public:
    RecordingDevice(int width, int height, int dpi)
        : m_width(width), m_height(height), m_dpi(dpi) {}
    QPaintEngine* paintEngine() const override { return &engine; }

    mutable RecordingEngine engine;

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return m_width;
            case PdmHeight:
                return m_height;
            case PdmWidthMM:
                return m_width * 254 / (10 * m_dpi);
            case PdmHeightMM:
                return m_height * 254 / (10 * m_dpi);
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return m_dpi;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return INT_MAX;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    int m_width;
    int m_height;
    int m_dpi;
};

// 8.5 x 11 inches at 600 dpi with the printable area of the worked example: 4800 units and
// 203 mm across.
const PageGeometry kLetter600{4800, 6600, 203.0, 279.4, 600};

QFontMetrics PageMetrics(double points, int dpi, const QPaintDevice& device) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points * dpi / device.logicalDpiY());
    return QFontMetrics(font, &device);
}

// X of sample i on a printed channel.
int SampleX(const ChannelView& channel, int i) {
    return static_cast<int>((i - double{channel.xMin}) * channel.xScale + channel.Left);
}

int SampleY(const ChannelView& channel, int v) {
    return static_cast<int>(channel.Bottom - (v - double{channel.yMin}) * channel.yScale);
}

// The channel as laid out for the page with the default settings.
ChannelView PrintedChannel(const ChannelViews& views, int plotTop) {
    ChannelViews channels = views;
    PageMargins margins{591, 590, 591, 1181};
    LayoutPrintedChannels(channels, 1, margins, plotTop, kLetter600);
    return channels[0];
}

const RecordingEngine::Text* FindText(const RecordingEngine& engine, const QString& text) {
    for (const auto& item : engine.texts) {
        if (item.text == text)
            return &item;
    }
    return nullptr;
}

const RecordingEngine::Line* FindLine(const RecordingEngine& engine, QPoint from, QPoint to) {
    for (const auto& item : engine.lines) {
        if (item.line.p1() == from && item.line.p2() == to)
            return &item;
    }
    return nullptr;
}

QRect InkBounds(const QImage& image, const QRect& area) {
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(row[x]) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

}  // namespace

class PrintWidgetTest : public QObject {
    Q_OBJECT

  private slots:

    void pageHeadingAndFooter();
    void pageHeadingNamesTheExperimentFile();
    void pageNamesTheRecordItsNoteAndItsConditions();
    void pageTracesAreClippedToThePlot();
    void pageZeroLineAndBars();
    void pageOfAZoomedDisplayStaysInItsPlot();
    void pageWithoutRecordsUsesTheModelTimeStep();
    void pageLeavesTheChannelTableAlone();
    void pageOnAnImageHasTextOfThePageResolution();

    void printerGeometryOfHighResolutionPdf();
};

// The record on the display, its note and the conditions it was taken in, above the footer.
void PrintWidgetTest::pageNamesTheRecordItsNoteAndItsConditions() {
    PrintedExperiment fixture;
    Experiment& e = fixture.experiment;
    fixture.AddRecord([](int i) { return i % 100; });
    fixture.AddRecord([](int i) { return i % 50; });
    TModel model = e.Model;
    model.MgOut = 5.0f;
    e.Conditions.Set(2, RecordConditions::Capture(model, StimulusMode::Nerve));
    QVERIFY(e.MakeCurrentRecord(2));
    e.CurrentRecord.Header.Ident = "low Ca          ";
    RecordingDevice device(kLetter600.PageWidth, kLetter600.PageHeight, kLetter600.DotsPerInchX);
    {
        QPainter painter(&device);
        DrawPrintedPage(painter, kLetter600, PrintSettings{}, e, fixture.views,
                        QDateTime::currentDateTime());
    }
    QVERIFY(FindText(device.engine,
                     "Record 2: low Ca; nerve; Na 145 K 5 Cl 110 Ca 2 Mg 5 mM; none") != nullptr);
}

void PrintWidgetTest::pageHeadingAndFooter() {
    PrintedExperiment fixture;
    Experiment& e = fixture.experiment;
    e.FileHeader.IdentLine = "Group 3, fibre 2";
    RecordingDevice device(kLetter600.PageWidth, kLetter600.PageHeight, kLetter600.DotsPerInchX);
    QDateTime now(QDate(2024, 3, 9), QTime(14, 5, 7));
    {
        QPainter painter(&device);
        DrawPrintedPage(painter, kLetter600, PrintSettings{}, e, fixture.views, now);
    }
    const RecordingEngine& drawn = device.engine;
    QFontMetrics fm12 = PageMetrics(12, 600, device);
    QFontMetrics fm8 = PageMetrics(8, 600, device);
    // 12 points at 600 dpi are 100 units; a line of Arial is about 1.15 of that.
    QVERIFY2(fm12.height() >= 105 && fm12.height() <= 125,
             qPrintable(QString::number(fm12.height())));
    const int th = fm12.height();

    // Never saved or loaded: no name, and not the temporary work file's path.
    QVERIFY(FindText(drawn, QString::fromStdString(e.FileHeader.FileName)) == nullptr);
    const auto* fileName = FindText(drawn, "Untitled experiment");
    QVERIFY(fileName != nullptr);
    QCOMPARE(fileName->baseline, QPoint(591, 590 + fm12.ascent()));
    const auto* ident = FindText(drawn, "Group 3, fibre 2");
    QVERIFY(ident != nullptr);
    QCOMPARE(ident->baseline, QPoint(591, 590 + th + fm12.ascent()));

    // The channel name ends at the plot's left edge, its top at the plot's middle row.
    ChannelView channel = PrintedChannel(fixture.views, 590 + 2 * th);
    const auto* name = FindText(drawn, "Vm");
    QVERIFY(name != nullptr);
    QCOMPARE(name->baseline, QPoint(591 - fm12.horizontalAdvance("Vm"),
                                    (channel.Top + channel.Bottom) / 2 + fm12.ascent()));
    QCOMPARE(channel.Top, 590 + 2 * th);
    QCOMPARE(channel.Bottom, 6600 - 1181);

    QString footer = PrintedFooterText(now);
    QCOMPARE(footer, "Talvane : " + QLocale().toString(now.date(), QLocale::ShortFormat) + " " +
                         QLocale().toString(now.time(), QLocale::LongFormat));
    const auto* footerText = FindText(drawn, footer);
    QVERIFY(footerText != nullptr);
    QCOMPARE(footerText->baseline, QPoint(4800 / 20, 6600 - 2 * fm8.height() + fm8.ascent()));
}

// The heading names the file the experiment was last saved to or loaded from, until a new
// experiment starts.
void PrintWidgetTest::pageHeadingNamesTheExperimentFile() {
    testing::FakePrompter prompter;
    Experiment e(prompter, '.');
    NullSweepView view;
    testing::FakeSweepInputs inputs;
    SweepController controller(e, view, view, inputs);
    controller.StartUp();
    testing::TempDir dir;
    const QString saved = QString::fromStdString(dir.file("run 3.qel"));
    auto heading = [&e, &view] {
        RecordingDevice device(kLetter600.PageWidth, kLetter600.PageHeight,
                               kLetter600.DotsPerInchX);
        {
            QPainter painter(&device);
            DrawPrintedPage(painter, kLetter600, PrintSettings{}, e, view.View().Channel,
                            QDateTime::currentDateTime());
        }
        return device.engine.texts.empty() ? QString() : device.engine.texts.front().text;
    };

    QCOMPARE(heading(), QString("Untitled experiment"));
    QVERIFY(SaveExperimentAs(e, saved.toStdString()));
    QCOMPARE(heading(), saved);
    QVERIFY(!SaveExperimentAs(e, dir.file("missing/other.qel")));
    QCOMPARE(heading(), saved);
    controller.NewExperiment();
    QCOMPARE(heading(), QString("Untitled experiment"));
    QVERIFY(LoadExperimentFile(e, controller, saved.toStdString()));
    QCOMPARE(heading(), saved);
    QCOMPARE(prompter.warnings.size(), size_t{1});  // the failed save's
}

void PrintWidgetTest::pageTracesAreClippedToThePlot() {
    PrintedExperiment fixture;
    Experiment& e = fixture.experiment;
    fixture.views[0].yMin = -1000;
    fixture.views[0].yMax = 1000;
    fixture.AddRecord([](int i) { return i >= 100 && i < 110 ? 1500 : 200; });
    fixture.AddRecord([](int i) { return i % 400 - 200; });
    e.DisplayedRecords.Records[2] = 99;  // not in the file: left out
    const float currentNumber = e.CurrentRecord.Header.Number;
    const std::vector<int16_t> sweepBuffer = e.SweepBuffer;
    const int recordNum = e.FileHeader.RecordNum;
    RecordingDevice device(kLetter600.PageWidth, kLetter600.PageHeight, kLetter600.DotsPerInchX);
    {
        QPainter painter(&device);
        DrawPrintedPage(painter, kLetter600, PrintSettings{}, e, fixture.views,
                        QDateTime::currentDateTime());
    }
    const auto& polylines = device.engine.polylines;
    const int th = PageMetrics(12, 600, device).height();
    ChannelView channel = PrintedChannel(fixture.views, 590 + 2 * th);
    QRect plot(QPoint(channel.Left, channel.Top), QPoint(channel.Right, channel.Bottom));
    QCOMPARE(channel.Right, 4800 - 591);

    // Record 1 leaves the plot at sample 100 and comes back after sample 109; record 2 stays
    // inside and is one line.
    QCOMPARE(polylines.size(), size_t{3});
    for (const auto& line : polylines) {
        QCOMPARE(line.pen.width(), 16);
        QCOMPARE(line.pen.style(), Qt::SolidLine);
        for (QPoint p : line.points)
            QVERIFY2(plot.contains(p), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    }
    const int n = e.FileHeader.NumSamples;
    QCOMPARE(polylines[0].points.size(), 101);
    QCOMPARE(polylines[0].points.first(), QPoint(channel.Left, SampleY(channel, 200)));
    QCOMPARE(polylines[0].points.last(), QPoint(SampleX(channel, 100), channel.Top));
    QCOMPARE(polylines[1].points.size(), n - 109);
    QCOMPARE(polylines[1].points[0], QPoint(SampleX(channel, 109), channel.Top));
    QCOMPARE(polylines[1].points[1], QPoint(SampleX(channel, 110), SampleY(channel, 200)));
    QCOMPARE(polylines[1].points.last(), QPoint(SampleX(channel, n - 1), SampleY(channel, 200)));
    QCOMPARE(polylines[2].points.size(), n);
    QCOMPARE(polylines[2].points[1], QPoint(SampleX(channel, 1), SampleY(channel, -199)));

    // Reading the records changed nothing of the experiment.
    QCOMPARE(e.CurrentRecord.Header.Number, currentNumber);
    QVERIFY(e.SweepBuffer == sweepBuffer);
    QCOMPARE(e.FileHeader.RecordNum, recordNum);
}

void PrintWidgetTest::pageZeroLineAndBars() {
    PrintedExperiment fixture;
    Experiment& e = fixture.experiment;
    fixture.AddRecord([](int) { return 0; });
    RecordingDevice device(kLetter600.PageWidth, kLetter600.PageHeight, kLetter600.DotsPerInchX);
    PrintSettings settings;
    settings.Thickness = "3 pts";
    {
        QPainter painter(&device);
        DrawPrintedPage(painter, kLetter600, settings, e, fixture.views,
                        QDateTime::currentDateTime());
    }
    const RecordingEngine& drawn = device.engine;
    QFontMetrics fm = PageMetrics(12, 600, device);
    const int th = fm.height();
    const int tick = th / 2;
    ChannelView channel = PrintedChannel(fixture.views, 590 + 2 * th);

    // Zero line: dotted, one unit wide, across the plot at the zero level.
    int zeroY = SampleY(channel, 0);
    const auto* zero = FindLine(drawn, QPoint(channel.Left, zeroY), QPoint(channel.Right, zeroY));
    QVERIFY(zero != nullptr);
    QCOMPARE(zero->pen.style(), Qt::DotLine);
    QCOMPARE(zero->pen.width(), 1);

    // 1 ms bar: one text line below the bottom margin, from the left margin, 100 samples of
    // 10 us long, with its ticks and label.
    QPoint p1(591, 6600 - 1181 + th);
    int length = static_cast<int>(0.001 * channel.xScale / 1e-5f);
    QVERIFY(length > 300);
    QPoint p2(p1.x() + length, p1.y());
    const auto* timeBar = FindLine(drawn, p1, p2);
    QVERIFY(timeBar != nullptr);
    QCOMPARE(timeBar->pen.width(), 25);  // 3 x 600 / 72
    QVERIFY(FindLine(drawn, p1 + QPoint(0, tick), p1 - QPoint(0, tick)) != nullptr);
    QVERIFY(FindLine(drawn, p2 + QPoint(0, tick), p2 - QPoint(0, tick)) != nullptr);
    const auto* timeLabel = FindText(drawn, "1.0 ms");
    QVERIFY(timeLabel != nullptr);
    QCOMPARE(timeLabel->baseline, QPoint(p1.x(), p1.y() + th + fm.ascent()));

    // 10 mV bar: up from the plot's bottom, its label's width to the left of the plot.
    int w = fm.horizontalAdvance("   10  mV");
    QPoint q1(channel.Left - w, channel.Bottom);
    int height = static_cast<int>(10 * channel.yScale / 0.0732421875f);
    QVERIFY(height > 100);
    QPoint q2(q1.x(), channel.Bottom - height);
    QVERIFY(FindLine(drawn, q1, q2) != nullptr);
    QVERIFY(FindLine(drawn, q1 - QPoint(tick, 0), q1 + QPoint(tick, 0)) != nullptr);
    QVERIFY(FindLine(drawn, q2 + QPoint(tick, 0), q2 - QPoint(tick, 0)) != nullptr);
    const auto* signalLabel = FindText(drawn, "   10  mV");
    QVERIFY(signalLabel != nullptr);
    QCOMPARE(signalLabel->baseline, QPoint(q1.x() - w / 2, channel.Bottom + th + fm.ascent()));
}

// Zoomed onto 80 levels below 0 mV (5.9 mV) and 40 samples (0.4 ms): the zero line is left
// out rather than drawn across the heading, and the bars are the longest of 1, 2, 5, 10, ...
// that fit the plot instead of running off the page.
void PrintWidgetTest::pageOfAZoomedDisplayStaysInItsPlot() {
    PrintedExperiment fixture;
    Experiment& e = fixture.experiment;
    fixture.views[0].yMin = -100;
    fixture.views[0].yMax = -20;
    fixture.views[0].xMin = 100;
    fixture.views[0].xMax = 140;
    fixture.AddRecord([](int i) { return -60 + i % 7; });
    auto draw = [&e, &fixture](RecordingDevice& device) {
        QPainter painter(&device);
        DrawPrintedPage(painter, kLetter600, PrintSettings{}, e, fixture.views,
                        QDateTime::currentDateTime());
    };
    RecordingDevice device(kLetter600.PageWidth, kLetter600.PageHeight, kLetter600.DotsPerInchX);
    draw(device);
    const RecordingEngine& drawn = device.engine;
    const int th = PageMetrics(12, 600, device).height();
    const ChannelView channel = PrintedChannel(fixture.views, 590 + 2 * th);

    for (const auto& line : drawn.lines) {
        QVERIFY(line.pen.style() != Qt::DotLine);
        QVERIFY2(line.line.y1() >= channel.Top && line.line.y2() >= channel.Top,
                 qPrintable(QString("line at %1..%2").arg(line.line.y1()).arg(line.line.y2())));
    }
    // 5 mV: Trunc(5 x yScale / UnitsPerLevel) units up from the plot's bottom.
    QVERIFY(FindText(drawn, "    5  mV") != nullptr);
    const int w = PageMetrics(12, 600, device).horizontalAdvance("    5  mV");
    const int bar = static_cast<int>(5 * static_cast<double>(channel.yScale) / 0.0732421875);
    QVERIFY(bar > (channel.Bottom - channel.Top) / 2);
    QVERIFY(FindLine(drawn, QPoint(channel.Left - w, channel.Bottom),
                     QPoint(channel.Left - w, channel.Bottom - bar)) != nullptr);
    // 0.2 ms: half the plot's width.
    QVERIFY(FindText(drawn, "0.2 ms") != nullptr);
    QVERIFY(FindText(drawn, "1.0 ms") == nullptr);

    // A zero level within the range brings the line back, at its row.
    e.Channel[0].ZeroLevel = -50;
    RecordingDevice again(kLetter600.PageWidth, kLetter600.PageHeight, kLetter600.DotsPerInchX);
    draw(again);
    const int y = SampleY(channel, -50);
    const auto* zero = FindLine(again.engine, QPoint(channel.Left, y), QPoint(channel.Right, y));
    QVERIFY(zero != nullptr);
    QCOMPARE(zero->pen.style(), Qt::DotLine);
}

void PrintWidgetTest::pageWithoutRecordsUsesTheModelTimeStep() {
    PrintedExperiment fixture;
    Experiment& e = fixture.experiment;
    // No record gives an interval: the page takes the model's time step.
    e.CurrentRecord.Header.SampleInterval = 0;
    e.Model.dt = 2e-5f;
    RecordingDevice device(kLetter600.PageWidth, kLetter600.PageHeight, kLetter600.DotsPerInchX);
    {
        QPainter painter(&device);
        DrawPrintedPage(painter, kLetter600, PrintSettings{}, e, fixture.views,
                        QDateTime::currentDateTime());
    }
    const int th = PageMetrics(12, 600, device).height();
    ChannelView channel = PrintedChannel(fixture.views, 590 + 2 * th);
    QPoint p1(591, 6600 - 1181 + th);
    int length = static_cast<int>(0.001 * channel.xScale / 2e-5f);
    QVERIFY(FindLine(device.engine, p1, p1 + QPoint(length, 0)) != nullptr);
    // Without records the page still has its heading, name, zero line and bars.
    QVERIFY(device.engine.polylines.empty());
    QVERIFY(FindText(device.engine, "Vm") != nullptr);
    QVERIFY(FindText(device.engine, "1.0 ms") != nullptr);
    QVERIFY(FindText(device.engine, "   10  mV") != nullptr);
    // The 10 mV bar uses the calibration sweeps are recorded with, not the new experiment's
    // volts per level (which would draw it across the whole page).
    const int bar = static_cast<int>(10 * channel.yScale / (0.15 / (0.001f * 2048.0)));
    bool found = false;
    for (const auto& line : device.engine.lines) {
        const QLine& l = line.line;
        found = found || (l.x1() == l.x2() && l.y1() == channel.Bottom && l.y1() - l.y2() == bar);
    }
    QVERIFY(found);

    // With no time step either, the time bar is left out rather than drawn without end.
    e.Model.dt = 0;
    RecordingDevice bare(kLetter600.PageWidth, kLetter600.PageHeight, kLetter600.DotsPerInchX);
    {
        QPainter painter(&bare);
        DrawPrintedPage(painter, kLetter600, PrintSettings{}, e, fixture.views,
                        QDateTime::currentDateTime());
    }
    QVERIFY(FindText(bare.engine, "1.0 ms") == nullptr);
    QVERIFY(FindText(bare.engine, "   10  mV") != nullptr);
}

void PrintWidgetTest::pageLeavesTheChannelTableAlone() {
    PrintedExperiment fixture;
    Experiment& e = fixture.experiment;
    fixture.AddRecord([](int i) { return i; });
    ChannelViews& views = fixture.views;
    views[0].Left = 3;
    views[0].Right = 640;
    views[0].Top = 7;
    views[0].Bottom = 400;
    views[0].xScale = 0.6f;
    views[0].yScale = 0.1f;
    e.Channel[0].UnitsPerLevel = 0.5f;
    const ChannelViews before = views;
    const float unitsPerLevel = e.Channel[0].UnitsPerLevel;
    QImage image(1200, 1650, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawPrintedPage(painter, {1200, 1650, 203.2, 279.4, 150}, PrintSettings{}, e, fixture.views,
                        QDateTime::currentDateTime());
    }
    for (int c = 0; c < kMaxChannels; ++c) {
        QCOMPARE(views[c].Left, before[c].Left);
        QCOMPARE(views[c].Right, before[c].Right);
        QCOMPARE(views[c].Top, before[c].Top);
        QCOMPARE(views[c].Bottom, before[c].Bottom);
        QCOMPARE(views[c].xScale, before[c].xScale);
        QCOMPARE(views[c].yScale, before[c].yScale);
    }
    QCOMPARE(e.Channel[0].UnitsPerLevel, unitsPerLevel);
}

// The same page on an ordinary image (96 dpi for fonts) drawn as a 300 dpi page: text is as
// tall as 12 points at 300 dpi, and nothing but text and bars lies outside the plot.
void PrintWidgetTest::pageOnAnImageHasTextOfThePageResolution() {
    PrintedExperiment fixture;
    Experiment& e = fixture.experiment;
    fixture.AddRecord([](int i) { return (i * 37) % 4000 - 2000; });
    const PageGeometry page{2400, 3300, 203.2, 279.4, 300};
    QImage image(page.PageWidth, page.PageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawPrintedPage(painter, page, PrintSettings{}, e, fixture.views,
                        QDateTime::currentDateTime());
    }
    const int left = CmToPrinterUnits('H', 2.5, page);    // 295
    const int top = CmToPrinterUnits('V', 2.5, page);     // 295
    const int bottom = CmToPrinterUnits('V', 5.0, page);  // 590
    QCOMPARE(left, 295);
    const int pen = PointsToPrinterUnits(2, page);  // 8

    // Nothing above the top margin.
    QVERIFY(InkBounds(image, QRect(0, 0, page.PageWidth, top)).isEmpty());
    // The heading's first line: capitals about 0.72 of 50 units tall, from the left margin.
    QRect heading = InkBounds(image, QRect(left, top, page.PageWidth - left, 58));
    QVERIFY2(heading.height() >= 30 && heading.height() <= 50,
             qPrintable(QString::number(heading.height())));
    QVERIFY(heading.left() >= left && heading.left() <= left + 8);

    // The traces stay in the plot (widened by half the pen); to its right there is nothing.
    QRect rightOfPlot(page.PageWidth - left + pen / 2 + 1, top, left - pen, 3300 - top);
    QVERIFY(InkBounds(image, rightOfPlot).isEmpty());
    const int plotTop = top + 2 * PageMetrics(12, 300, image).height();
    QRect plotInk = InkBounds(image, QRect(left, plotTop + pen, page.PageWidth - 2 * left + 1,
                                           page.PageHeight - bottom - plotTop - 2 * pen));
    QVERIFY(plotInk.left() <= left + pen);
    QVERIFY(plotInk.right() >= page.PageWidth - left - pen);

    // Footer: 8 points, two of its lines above the bottom, from a twentieth of the width.
    QRect footer = InkBounds(image, QRect(0, page.PageHeight - 90, page.PageWidth, 90));
    QVERIFY(!footer.isEmpty());
    QVERIFY(footer.left() >= page.PageWidth / 20 && footer.left() <= page.PageWidth / 20 + 6);
    QVERIFY(footer.bottom() < page.PageHeight - 20);
}

void PrintWidgetTest::printerGeometryOfHighResolutionPdf() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    PageGeometry page = PrinterPageGeometry(printer);
    QCOMPARE(page.DotsPerInchX, 1200);
    QCOMPARE(page.PageWidth, 9583);
    QCOMPARE(page.PageHeight, 13699);
    QVERIFY(qAbs(page.WidthMm - page.PageWidth * 25.4 / 1200) < 0.1);
    QVERIFY(qAbs(page.HeightMm - page.PageHeight * 25.4 / 1200) < 0.1);
}

QTEST_MAIN(PrintWidgetTest)
#include "PrintWidgetTest.moc"
