#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QPushButton>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "core/display/TraceGeometry.h"
#include "gui/app/MainWindow.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/TraceDisplay.h"

namespace talvane::bench {
namespace {

// A maximised main window leaves the trace display about this size.
constexpr int kDisplayWidth = 1700;
constexpr int kDisplayHeight = 800;
constexpr int kSuperimposed = TDisplayedRecords::kSlots;

// The sweep controller drawing on a real trace display.
struct DisplaySession {
    DisplaySession() { display.resize(kDisplayWidth, kDisplayHeight); }

    BenchPrompter prompter;
    Experiment experiment{prompter, '.'};
    BenchInputs inputs;
    QuietSweepView controls;
    TraceDisplay display{experiment};
    SweepController controller{experiment, display, controls, inputs};
};

// Sessions live until main() releases them, before the application object goes.
std::map<int, std::unique_ptr<DisplaySession>>& Sessions() {
    static std::map<int, std::unique_ptr<DisplaySession>> sessions;
    return sessions;
}

void ReleaseSessions() {
    Sessions().clear();
}

// A full redraw as a repaint or a resize asks for it: ShowRecords with NewDisplay set.
void Redraw(DisplaySession& session) {
    session.controller.RequestFullRedraw();
    session.controller.Tick();
}

// 201 model sweeps of `samples` samples in the work file, all of them superimposed on the
// display with the last one current, as "Display Auto Erase" off leaves them.
DisplaySession& RecordsSession(int samples) {
    std::unique_ptr<DisplaySession>& slot = Sessions()[samples];
    if (slot)
        return *slot;
    slot = std::make_unique<DisplaySession>();
    DisplaySession& session = *slot;
    {
        // Recording draws nothing.
        QuietSweepView quiet;
        SweepController recorder(session.experiment, quiet, quiet, session.inputs);
        RecordSweeps(session.experiment, recorder, session.inputs, session.prompter,
                     static_cast<float>(samples * kTimeStepDecimal), kSuperimposed);
    }
    Require(session.experiment.FileHeader.NumSamples == samples, "the record length",
            session.prompter);
    session.controls.autoErase = false;
    TDisplayedRecords& list = session.experiment.DisplayedRecords;
    list.Clear();
    for (int n = 1; n <= kSuperimposed; ++n)
        list.UpdateDisplayedRecords(n);
    session.controller.SetRecordScroll(kSuperimposed, kSuperimposed);
    Redraw(session);
    Require(session.controller.stateName() == "UpdateReadout" && session.prompter.warnings.empty(),
            "the first redraw", session.prompter);
    return session;
}

// An empty experiment of default 1024-sample sweeps, for the live plot.
DisplaySession& SweepSession() {
    std::unique_ptr<DisplaySession>& slot = Sessions()[0];
    if (!slot) {
        slot = std::make_unique<DisplaySession>();
        slot->inputs.duration = 0.012f;
        slot->controller.NewExperiment();
    }
    return *slot;
}

QPen TracePen(const QColor& color) {
    QPen pen(color, 1);
    pen.setCosmetic(true);
    return pen;
}

// One RunSweep tick in the middle of a sweep: 50 integration steps and the polyline of their
// samples on a 1700 x 800 display. The first tick of each sweep (erase and set-up) is left
// out: BM_RunSweepFirstTick times it.
void BM_RunSweepTick(benchmark::State& state) {
    DisplaySession& session = SweepSession();
    auto startSweep = [&session] {
        session.controller.RequestSweep();
        session.controller.Tick();  // StartSweep
        session.controller.Tick();  // the first RunSweep tick
    };
    startSweep();
    for (auto _ : state) {
        if (session.controller.stateName() != "RunSweep") {
            state.PauseTiming();
            startSweep();
            state.ResumeTiming();
        }
        session.controller.Tick();
    }
    Require(session.prompter.warnings.empty(), "the sweep", session.prompter);
}
BENCHMARK(BM_RunSweepTick)->Unit(benchmark::kMicrosecond);

// The first RunSweep tick of a sweep: the sweep set-up, the erase of the whole display, the
// frames, names and zero-level line, then 50 steps and their polyline.
void BM_RunSweepFirstTick(benchmark::State& state) {
    DisplaySession& session = SweepSession();
    for (auto _ : state) {
        state.PauseTiming();
        session.controller.RequestSweep();
        session.controller.Tick();  // StartSweep
        state.ResumeTiming();
        session.controller.Tick();
    }
    Require(session.prompter.warnings.empty(), "the sweep", session.prompter);
}
BENCHMARK(BM_RunSweepFirstTick)->Unit(benchmark::kMicrosecond);

// White over the whole 1700 x 800 display, part of every full redraw and of the floor.
void BM_EraseDisplay(benchmark::State& state) {
    DisplaySession& session = SweepSession();
    for (auto _ : state) {
        session.display.EraseDisplay();
        benchmark::DoNotOptimize(session.display.image().constBits());
    }
}
BENCHMARK(BM_EraseDisplay)->Unit(benchmark::kMicrosecond);

// The readout and t0 cursor lines (full height) and the zero-level line (full width), drawn by
// exclusive-or as every full redraw draws them once and every other redraw twice.
void BM_CursorAndZeroLevelLines(benchmark::State& state) {
    DisplaySession& session = SweepSession();
    session.display.InitDisplay();
    for (auto _ : state) {
        session.display.DrawCursorLines();
        session.display.DrawZeroLevelLine(0, session.experiment.Channel[0].ZeroLevel);
        benchmark::DoNotOptimize(session.display.image().constBits());
    }
}
BENCHMARK(BM_CursorAndZeroLevelLines)->Unit(benchmark::kMicrosecond);

// One record read from the work file as a value.
void BM_LoadRecord(benchmark::State& state) {
    DisplaySession& session = RecordsSession(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        n = n % kSuperimposed + 1;
        std::optional<Record> record = session.experiment.ReadRecord(n);
        Require(record.has_value(), "ReadRecord", session.prompter);
        benchmark::DoNotOptimize(record->Samples.data());
    }
    state.SetBytesProcessed(state.iterations() * session.experiment.FileHeader.RecordSize);
}
BENCHMARK(BM_LoadRecord)->Arg(1024)->Arg(16128)->Unit(benchmark::kMicrosecond);

// The full redraw of 201 superimposed records through the sweep controller (erase; each
// record read from the work file and plotted with clipping, 200 in aqua and the current one
// in blue; names, dotted line, cursor and zero-level lines).
void BM_FullRedraw(benchmark::State& state) {
    DisplaySession& session = RecordsSession(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Redraw(session);
        benchmark::DoNotOptimize(session.display.image().constBits());
    }
    Require(session.controller.stateName() == "UpdateReadout", "the redraw", session.prompter);
    state.SetItemsProcessed(state.iterations() * kSuperimposed);
}
BENCHMARK(BM_FullRedraw)->Arg(1024)->Arg(16128)->Unit(benchmark::kMillisecond);

// The floor of a full redraw: the same erase and the same points, one per sample, mapped and
// clamped beforehand, drawn as 201 plain polylines with the trace pen on an image of the
// display's size and format.
void BM_PolylineFloor(benchmark::State& state) {
    DisplaySession& session = RecordsSession(static_cast<int>(state.range(0)));
    Experiment& experiment = session.experiment;
    const ChannelView& channel = session.display.View().Channel[0];
    const int numSamples = experiment.FileHeader.NumSamples;
    std::vector<QPolygon> lines;
    for (int n = 1; n <= kSuperimposed; ++n) {
        const std::optional<Record> record = experiment.ReadRecord(n);
        Require(record.has_value(), "ReadRecord", session.prompter);
        QPolygon line;
        line.reserve(numSamples);
        for (int i = 0; i < numSamples; ++i) {
            const PixelPoint point = ChannelPoint(channel, i, record->Samples[i]);
            line.append(QPoint(std::clamp(point.x, channel.Left, channel.Right),
                               std::clamp(point.y, channel.Top, channel.Bottom)));
        }
        lines.push_back(std::move(line));
    }
    QImage image(session.display.image().size(), session.display.image().format());
    const QPen pen = TracePen(QColor(0, 255, 255));
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(pen);
        for (const QPolygon& line : lines)
            painter.drawPolyline(line);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kSuperimposed);
}
BENCHMARK(BM_PolylineFloor)->Arg(1024)->Arg(16128)->Unit(benchmark::kMillisecond);

// Sweeps of one click of "Do Sweep" with "Fast": 200 sweeps of 10.24 ms, nerve stimulus.
constexpr int kFastSweeps = 200;

// The series through the sweep controller on the 1700 x 800 display, "Display Auto Erase"
// on: each sweep computed in one tick, stored in the work file, then drawn with the lines and
// the readout, one tick each. At the live pace the same series takes 200 x 26 ticks of 20 ms
// (start, 21 ticks of 50 samples, store, show, readout, the idle tick that starts the next),
// 104 s.
void BM_FastSeries(benchmark::State& state) {
    std::unique_ptr<DisplaySession>& slot = Sessions()[-1];
    if (!slot)
        slot = std::make_unique<DisplaySession>();
    DisplaySession& session = *slot;
    for (auto _ : state) {
        state.PauseTiming();
        session.controller.NewExperiment();
        do {
            session.controller.Tick();
        } while (!session.controller.idle());
        state.ResumeTiming();
        Require(session.controller.RequestSweeps(kFastSweeps, SweepPace::Fast), "Do Sweep",
                session.prompter);
        do {
            session.controller.Tick();
        } while (!session.controller.idle());
    }
    Require(session.experiment.FileHeader.NumRecords == kFastSweeps &&
                session.prompter.warnings.empty(),
            "the fast series", session.prompter);
    state.SetItemsProcessed(state.iterations() * kFastSweeps);
}
BENCHMARK(BM_FastSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same series in the main window at its default size, as a student starts it: the sweep
// count typed, "Fast" checked, "Do Sweep" clicked; the window's own timer runs the sweeps
// while the event loop paints the window between its ticks.
void BM_FastSeriesInTheWindow(benchmark::State& state) {
    BenchPrompter prompter;
    TForm1 window(&prompter);
    window.show();
    window.rbNerveStim->setChecked(true);
    window.edSweepCount->setText(QStringLiteral("200"));
    window.ckFast->setChecked(true);
    auto runUntilIdle = [&window] {
        do {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } while (!window.controller().idle());
    };
    for (auto _ : state) {
        state.PauseTiming();
        window.New1Click();
        runUntilIdle();
        state.ResumeTiming();
        window.bRecord->click();
        runUntilIdle();
    }
    Require(window.experiment().FileHeader.NumRecords == kFastSweeps && prompter.warnings.empty(),
            "the fast series in the window", prompter);
    state.SetItemsProcessed(state.iterations() * kFastSweeps);
}
BENCHMARK(BM_FastSeriesInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace talvane::bench

// The benchmarks draw on widgets: the application object comes first, with the offscreen
// platform so that no display is needed.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    talvane::bench::ReleaseSessions();
    return 0;
}
