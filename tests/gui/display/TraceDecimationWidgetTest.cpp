#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QTest>

#include "core/app/Experiment.h"
#include "core/display/TracePoints.h"
#include "gui/display/TraceDisplay.h"
#include "support/FakePrompter.h"
#include "support/NoisyRecord.h"

using talvane::ChannelView;
using talvane::Experiment;
using talvane::PixelPoint;
using talvane::TChannel;
using talvane::TraceDisplay;

namespace {

constexpr float kTimeStep = 1e-5f;  // s, the model's

// The record in the sweep buffer drawn with one line per sample: the trace's runs with a
// point for every sample, each drawn as a polyline, on channel 0's frame `frame`.
QImage SampleBySampleDrawing(const Experiment& experiment, const ChannelView& frame, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPen pen(QColor(0, 0, 255), 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    const TChannel& channel = experiment.Channel[0];
    const talvane::ChannelSamples samples{experiment.SweepBuffer, 1, channel.SampleOffset,
                                          experiment.FileHeader.NumSamples};
    for (const auto& run : TraceRuns(ChannelTraceFrame(frame, talvane::PixelRounding::Distances),
                                     samples, talvane::TraceDetail::EverySample)) {
        QPolygon line;
        for (const PixelPoint& point : run)
            line.append(QPoint(point.x, point.y));
        painter.drawPolyline(line);
    }
    return image;
}

struct Comparison {
    int TracePixels = 0;  // not white in either picture
    int Differing = 0;
    bool RedrawnAlike = false;  // a second drawing on the erased display gave the same picture
};

Comparison Compare(const QImage& expected, const QImage& actual) {
    Comparison result;
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y);
            const QRgb a = actual.pixel(x, y);
            if (e != white || a != white)
                ++result.TracePixels;
            if (e != a)
                ++result.Differing;
        }
    }
    return result;
}

// An experiment whose sweep buffer holds `record`.
struct RecordedExperiment {
    explicit RecordedExperiment(const std::vector<int16_t>& record) {
        float duration = static_cast<float>(record.size()) * kTimeStep;
        experiment.NewExperiment(duration);
        std::copy(record.begin(), record.end(), experiment.SweepBuffer.begin());
        view = talvane::DefaultChannelView(experiment.FileHeader.NumSamples);
    }

    talvane::testing::FakePrompter prompter;
    Experiment experiment{prompter, '.'};
    ChannelView view;  // channel 0's on the display
};

// Draws the record in the experiment's sweep buffer with PlotRecord on a display of `size`,
// with channel 0's ranges `view`, twice, and compares the picture with the sample-by-sample
// drawing.
Comparison DrawAndCompare(Experiment& experiment, const ChannelView& view, QSize size) {
    const talvane::Record record{talvane::TRecordHeader{}, experiment.SweepBuffer};
    TraceDisplay display(experiment);
    display.View().Channel[0] = view;
    display.resize(size);
    display.InitDisplay();
    display.EraseDisplay();  // without the channel name
    display.PlotRecord(record, view.Color);
    const QImage first = display.image();
    display.EraseDisplay();
    display.PlotRecord(record, view.Color);  // with what the first prepared
    Comparison comparison = Compare(
        SampleBySampleDrawing(experiment, display.View().Channel[0], size), display.image());
    comparison.RedrawnAlike = display.image() == first;
    return comparison;
}

}  // namespace

class TraceDecimationWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void sameTraceAsSampleBySample_data();
    void sameTraceAsSampleBySample();
    void repeatedPointsAtTheEndsOfRuns_data();
    void repeatedPointsAtTheEndsOfRuns();
};

void TraceDecimationWidgetTest::sameTraceAsSampleBySample_data() {
    QTest::addColumn<int>("numSamples");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("xMin");
    QTest::addColumn<float>("xMax");
    QTest::addColumn<float>("yMin");
    QTest::addColumn<float>("yMax");
    // Whether the picture must match pixel for pixel; elsewhere an occasional pixel where a
    // line meets a column of merged points may differ, at most 1 % of the trace's pixels.
    QTest::addColumn<bool>("identical");

    QTest::newRow("16128 samples, maximised window")
        << 16128 << QSize(1700, 800) << 0.0f << 16127.0f << -2048.0f << 2047.0f << false;
    QTest::newRow("16128 samples, default window")
        << 16128 << QSize(473, 305) << 0.0f << 16127.0f << -2048.0f << 2047.0f << false;
    QTest::newRow("16128 samples, magnified")
        << 16128 << QSize(1700, 800) << 1000.0f << 9000.0f << -1500.0f << 500.0f << false;
    QTest::newRow("16128 samples, range reversed")
        << 16128 << QSize(1700, 800) << 16127.0f << 0.0f << 2047.0f << -2048.0f << false;
    QTest::newRow("16128 samples, magnified beyond the int range")
        << 16128 << QSize(1700, 800) << 0.0f << 16127.0f << -1149.0f << -1148.9998f << false;
    QTest::newRow("16128 samples, time range of zero width")
        << 16128 << QSize(1700, 800) << 500.0f << 500.0f << -2048.0f << 2047.0f << true;
    QTest::newRow("1024 samples, default window")
        << 1024 << QSize(473, 305) << 0.0f << 1023.0f << -2048.0f << 2047.0f << false;
    QTest::newRow("1024 samples, maximised window")
        << 1024 << QSize(1700, 800) << 0.0f << 1023.0f << -2048.0f << 2047.0f << true;
    QTest::newRow("1024 samples, magnified")
        << 1024 << QSize(1700, 800) << 100.0f << 500.0f << -1500.0f << 500.0f << true;
    QTest::newRow("1024 samples, range reversed")
        << 1024 << QSize(1700, 800) << 1023.0f << 0.0f << -2048.0f << 2047.0f << true;
}

void TraceDecimationWidgetTest::sameTraceAsSampleBySample() {
    QFETCH(int, numSamples);
    QFETCH(QSize, size);
    QFETCH(float, xMin);
    QFETCH(float, xMax);
    QFETCH(float, yMin);
    QFETCH(float, yMax);
    QFETCH(bool, identical);

    RecordedExperiment recorded(talvane::testing::NoisyRecord(numSamples));
    Experiment& experiment = recorded.experiment;
    QCOMPARE(experiment.FileHeader.NumSamples, numSamples);
    ChannelView& channel = recorded.view;
    channel.xMin = xMin;
    channel.xMax = xMax;
    channel.yMin = yMin;
    channel.yMax = yMax;

    const Comparison comparison = DrawAndCompare(experiment, channel, size);
    qInfo("%d of %d trace pixels differ", comparison.Differing, comparison.TracePixels);
    QVERIFY(comparison.RedrawnAlike);
    QVERIFY(comparison.TracePixels >= size.height());
    if (identical)
        QCOMPARE(comparison.Differing, 0);
    else
        QVERIFY(comparison.Differing * 100 <= comparison.TracePixels);
}

void TraceDecimationWidgetTest::repeatedPointsAtTheEndsOfRuns_data() {
    QTest::addColumn<float>("xMin");
    QTest::addColumn<float>("xMax");
    QTest::newRow("time forward") << 0.0f << 16127.0f;
    QTest::newRow("time reversed") << 16127.0f << 0.0f;
}

void TraceDecimationWidgetTest::repeatedPointsAtTheEndsOfRuns() {
    // Where the trace leaves the frame from its top edge, two points on the same pixel end a
    // run, and where it comes back to the edge, two begin one. The lines at the ends of runs
    // go right, or left with the time axis reversed, where the record's last two samples
    // share a pixel too.
    QFETCH(float, xMin);
    QFETCH(float, xMax);
    std::vector<int16_t> record(16128, 0);
    std::fill(record.begin() + 4000, record.begin() + 4030, int16_t{2047});
    std::fill(record.begin() + 4030, record.begin() + 4060, int16_t{3000});
    std::fill(record.begin() + 4060, record.begin() + 4120, int16_t{2047});
    std::fill(record.end() - 40, record.end(), int16_t{-500});
    RecordedExperiment recorded(record);
    ChannelView& channel = recorded.view;
    channel.xMin = xMin;
    channel.xMax = xMax;

    const Comparison comparison = DrawAndCompare(recorded.experiment, channel, QSize(1700, 800));
    QVERIFY(comparison.RedrawnAlike);
    QVERIFY(comparison.TracePixels >= 1700);
    QCOMPARE(comparison.Differing, 0);
}

QTEST_MAIN(TraceDecimationWidgetTest)
#include "TraceDecimationWidgetTest.moc"
