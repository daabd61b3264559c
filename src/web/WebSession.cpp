#include "web/WebSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "core/analysis/ChartSvg.h"
#include "core/analysis/MeasurementExport.h"
#include "core/analysis/MeasurementSession.h"
#include "core/analysis/MeasurementTableText.h"
#include "core/analysis/QuantalSummaryText.h"
#include "core/analysis/RecordValues.h"
#include "core/app/Annotations.h"
#include "core/app/ConditionsFile.h"
#include "core/app/ExerciseFile.h"
#include "core/app/ExperimentFile.h"
#include "core/app/WorkFileRecovery.h"
#include "core/controls/EntryFields.h"
#include "core/display/CursorDrag.h"
#include "core/display/TraceGeometry.h"
#include "core/model/Drugs.h"
#include "core/model/IonFieldText.h"
#include "core/model/Ions.h"
#include "core/numbers/NumberFormat.h"
#include "core/report/LabReportContent.h"

namespace talvane::web {

namespace {

using emscripten::val;

// The page's files live in this in-memory folder while the core reads or writes them; the
// messages then name a file as the student chose it.
constexpr const char* kFileFolder = "/files";

std::string ColourText(Rgb c) {
    static const char* hex = "0123456789abcdef";
    std::string text = "#";
    for (uint8_t part : {c.Red, c.Green, c.Blue}) {
        text += hex[part >> 4];
        text += hex[part & 15];
    }
    return text;
}

// The name part of what the browser calls the file (never a path of the in-memory folder).
std::string FileNameOf(const std::string& name) {
    std::string base = std::filesystem::path(name).filename().string();
    if (base.empty() || base == "." || base == "..")
        base = "experiment.qel";
    return base;
}

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

val BytesOf(const std::vector<uint8_t>& bytes) {
    val array = val::global("Uint8Array").new_(bytes.size());
    array.call<void>("set", val(emscripten::typed_memory_view(bytes.size(), bytes.data())));
    return array;
}

// Pen-down runs as the page's drawRuns takes them: [n, x1, y1, ... xn, yn, n, ...].
void AppendRun(std::vector<int>& flat, TraceRun run) {
    flat.push_back(static_cast<int>(run.size()));
    for (const PixelPoint& p : run) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
}

val RunsOf(const std::vector<int>& flat) {
    return val::global("Int32Array")
        .new_(val(emscripten::typed_memory_view(flat.size(), flat.data())));
}

bool WriteBytes(const std::string& path, const val& bytes) {
    const std::vector<uint8_t> data = emscripten::convertJSArrayToNumberVector<uint8_t>(bytes);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

}  // namespace

WebSession::WebSession(val page)
    : m_page(std::move(page)),
      m_experiment(*this, '.'),
      m_controller(m_experiment, *this, *this, *this) {
    umask(022);  // emscripten starts with 0777, which would make new files unreadable
    std::filesystem::create_directories(kFileFolder);
    chdir(kFileFolder);
    SetUpDisplayDuration(m_duration.Value);
    SetUpStimulusAmplitude(m_amplitude.Value);
    SetUpStimulusPulse(m_pulse.Value);
    m_duration.Text = " 12 ms";
    m_amplitude.Text = " 2 nA";
    m_pulse.Text = " 2 ms";
    m_controller.StartUp();
}

void WebSession::tick() {
    m_controller.Tick();
}

void WebSession::doSweep(int count, bool fast) {
    if (m_controller.progress().SeriesRunning()) {
        m_controller.StopSweeps();
        ShowSweepProgress(m_controller.progress());
        return;
    }
    m_controller.RequestSweeps(count, fast ? SweepPace::Fast : SweepPace::Live);
}

bool WebSession::newExperiment() {
    m_controller.StopSweeps();
    const bool started = m_experiment.ConfirmDiscardUnsaved();
    if (started)
        m_controller.NewExperiment();
    m_controller.RequestFullRedraw();
    return started;
}

bool WebSession::newExperimentWithSequence(int sequence) {
    m_controller.StopSweeps();
    const bool started =
        sequence >= 0 && sequence <= maxSequence() && m_experiment.ConfirmDiscardUnsaved();
    if (started)
        m_controller.NewExperiment(static_cast<uint32_t>(sequence));
    m_controller.RequestFullRedraw();
    return started;
}

void WebSession::selectRecord(int position) {
    m_controller.SelectRecord(position);
}

void WebSession::resize(int width, int height) {
    m_width = width;
    m_height = height;
    m_controller.RequestFullRedraw();
}

void WebSession::setStimulus(int mode) {
    m_stimulus = mode == 1   ? StimulusMode::Nerve
                 : mode == 2 ? StimulusMode::Muscle
                             : StimulusMode::None;
}

void WebSession::setIdentLine(const std::string& text) {
    m_experiment.FileHeader.IdentLine = text;
    m_experiment.FileHeader.HeaderChanged = true;
}

void WebSession::enterRecordNote(const std::string& text) {
    m_experiment.SaveRecordAnnotation(StoredNote(text));
}

std::string WebSession::fieldText(const std::string& kind, const std::string& text) const {
    ValidatedValue field('.');
    if (kind == "duration")
        SetUpDisplayDuration(field);
    else if (kind == "amplitude")
        SetUpStimulusAmplitude(field);
    else if (kind == "pulse")
        SetUpStimulusPulse(field);
    else if (kind == "count")
        SetUpSweepCount(field);
    else
        SetUpDrugConcentration(field);
    field.ReadText(text);
    return field.UpdateText();
}

int WebSession::sweepCount(const std::string& text) const {
    ValidatedValue field('.');
    SetUpSweepCount(field);
    return SweepCountOf(field.ReadText(text));
}

val WebSession::drugs() const {
    val list = val::array();
    for (const DrugInfo& drug : Drugs()) {
        val item = val::object();
        item.set("caption", std::string(drug.MenuCaption));
        item.set("label", std::string(drug.DialogLabel));
        list.call<void>("push", item);
    }
    return list;
}

std::string WebSession::drugConcentrationText(int drug) const {
    ValidatedValue field('.');
    SetUpDrugConcentration(field);
    field.SetValue(
        m_experiment.Exercise.StudentDrug(m_experiment.Model, static_cast<size_t>(drug)));
    return field.UpdateText();
}

void WebSession::setDrugConcentration(int drug, const std::string& text) {
    if (drug < 0 || drug >= static_cast<int>(Drugs().size()))
        return;
    ValidatedValue field('.');
    SetUpDrugConcentration(field);
    const size_t index = static_cast<size_t>(drug);
    field.SetValue(m_experiment.Exercise.StudentDrug(m_experiment.Model, index));
    field.ReadText(text);
    m_experiment.Exercise.SetStudentDrug(m_experiment.Model, index, field.Value());
    m_controller.RequestFullRedraw();
}

void WebSession::removeAllDrugs() {
    m_experiment.Exercise.RemoveStudentDrugs(m_experiment.Model);
    m_controller.RequestFullRedraw();
}

namespace {

IonFieldTexts IonTextsOf(const val& texts) {
    IonFieldTexts result;
    for (std::size_t row = 0; row < result.External.size(); ++row) {
        const int i = static_cast<int>(row);
        result.External[row] = texts["external"][i].as<std::string>();
        result.Internal[row] = texts["internal"][i].as<std::string>();
        result.Reversal[row] = texts["reversal"][i].as<std::string>();
    }
    return result;
}

val IonTextsVal(const IonFieldTexts& texts, const IonRows& fixed) {
    val external = val::array(), internal = val::array(), reversal = val::array(),
        fixedRows = val::array();
    for (std::size_t row = 0; row < texts.External.size(); ++row) {
        external.call<void>("push", texts.External[row]);
        internal.call<void>("push", texts.Internal[row]);
        reversal.call<void>("push", texts.Reversal[row]);
        fixedRows.call<void>("push", static_cast<bool>(fixed[row]));
    }
    val result = val::object();
    result.set("external", external);
    result.set("internal", internal);
    result.set("reversal", reversal);
    result.set("fixed", fixedRows);
    return result;
}

}  // namespace

val WebSession::ionDialogShown() {
    const IonRows fixed = m_experiment.Exercise.FixedIons();
    IonFieldTexts texts = ConcentrationTexts(m_experiment.Model, '.');
    // An ion the exercise fixes shows nothing of its value, nor of the potential it gives, nor
    // of a value computed from it (the internal Cl- a sweep sets from the K+ potential).
    const IonRows internalHidden = InternalsHidden(fixed);
    for (std::size_t row = 0; row < texts.External.size(); ++row) {
        if (fixed[row])
            texts.External[row] = "hidden";
        if (internalHidden[row] && Ions()[row].In != nullptr)
            texts.Internal[row] = fixed[row] ? "" : "hidden";
    }
    UpdateReversalPotentials(m_experiment.Model, texts, '.', fixed);
    return IonTextsVal(texts, fixed);
}

val WebSession::ionEnter(val shown) {
    const IonRows fixed = m_experiment.Exercise.FixedIons();
    IonFieldTexts texts = IonTextsOf(shown);
    UpdateReversalPotentials(m_experiment.Model, texts, '.', fixed);
    return IonTextsVal(texts, fixed);
}

val WebSession::ionStore(val shown) {
    const std::optional<ConcentrationFault> fault = StoreExternalConcentrations(
        m_experiment.Model, IonTextsOf(shown), '.', m_experiment.Exercise.FixedIons());
    m_controller.RequestFullRedraw();
    if (!fault)
        return val::null();
    val result = val::object();
    result.set("row", fault->Row);
    result.set("message", fault->Message);
    return result;
}

val WebSession::ionReset() {
    CopyNormalComposition(m_experiment.Model, m_experiment.DefaultModel,
                          m_experiment.Exercise.FixedIons());
    return ionDialogShown();
}

val WebSession::measurements() const {
    std::vector<SessionRecord> records;
    for (int n = 1; n <= m_experiment.FileHeader.NumRecords; ++n) {
        SessionRecord record;
        if (std::optional<RecordValues> values = ReadRecordValues(m_experiment, n))
            record.Values = std::move(*values);
        record.Values.RecordNum = n;
        record.Conditions = m_experiment.Conditions.Get(n);
        records.push_back(std::move(record));
    }
    MeasurementSession session(m_experiment.Model);
    session.setRecords(std::move(records));
    // The table's columns, in the window's order, with the titles it shows and the JSON
    // members that hold their values.
    val columns = val::array();
    for (const MeasurementColumn& column : MeasurementColumns()) {
        val shown = val::object();
        shown.set("key", std::string(column.JsonKey));
        shown.set("title", std::string(column.Title));
        shown.set("description", std::string(column.Description));
        columns.call<void>("push", shown);
    }
    // Each group's amplitude histogram with its Poisson prediction, and the plot a report
    // would show (what varies among the records), with its lines and fit.
    val histograms = val::array();
    for (const SessionGroup& group : session.groups()) {
        const SessionSummary& summary = group.Summary;
        histograms.call<void>(
            "push",
            HistogramSvg("Amplitude histogram", ColumnOf(MeasuredQuantity::EvokedAmplitude).Title,
                         summary.AmplitudeHistogram, summary.PoissonCounts,
                         PoissonPredictionLabel(summary, '.')));
    }
    val plot = val::null();
    if (const std::optional<PlotRequest> request = ChooseReportPlot(session.rows())) {
        const PlotData data = session.plot(*request);
        plot = val::object();
        plot.set("svg", ScatterSvg(data.YTitle + " against " + data.XTitle, data.XTitle,
                                   data.YTitle, data.Points, data.Lines));
        plot.set("fit", PlotFitText(data, request->X, '.'));
    }
    val result = val::object();
    result.set("columns", columns);
    result.set("histograms", histograms);
    result.set("plot", plot);
    result.set("json", MeasurementJson(session.rows(), session.summary(), session.groups()));
    result.set("csv", MeasurementTableCsv(session.rows()) + "\n" +
                          GroupStatisticsCsv(session.groups(), false));
    return result;
}

std::string WebSession::statusText() const {
    std::string text;
    for (const std::string& line : m_experiment.Exercise.StatusLines(
             m_experiment.Model, m_experiment.DefaultModel, m_experiment.decimalSeparator())) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

bool WebSession::unsaved() const {
    return m_experiment.FileHeader.Unsaved;
}

val WebSession::save(const std::string& name) {
    const std::string path = FileNameOf(name);
    const std::string conditions = ConditionsPathFor(path);
    std::filesystem::remove(path);
    std::filesystem::remove(conditions);
    if (!SaveExperimentAs(m_experiment, path))
        return val::null();
    val result = val::object();
    const std::optional<std::vector<uint8_t>> qel = ReadAll(path);
    const std::optional<std::vector<uint8_t>> json = ReadAll(conditions);
    result.set("qel", qel ? BytesOf(*qel) : val::null());
    result.set("conditions", json ? BytesOf(*json) : val::null());
    result.set("conditionsName", conditions);
    std::filesystem::remove(path);
    std::filesystem::remove(conditions);
    return result;
}

val WebSession::keepCopy(const std::string& name) {
    const bool unsaved = m_experiment.FileHeader.Unsaved;
    const std::string fileName = m_experiment.ExperimentFileName;
    val copy = save(name);
    m_experiment.FileHeader.Unsaved = unsaved;
    m_experiment.ExperimentFileName = fileName;
    return copy;
}

bool WebSession::load(const std::string& name, val qel, val conditions) {
    const std::string path = FileNameOf(name);
    const std::string conditionsPath = ConditionsPathFor(path);
    std::filesystem::remove(conditionsPath);
    WriteBytes(path, qel);
    if (!conditions.isNull() && !conditions.isUndefined())
        WriteBytes(conditionsPath, conditions);
    const bool loaded = LoadExperimentFile(m_experiment, m_controller, path);
    std::filesystem::remove(path);
    std::filesystem::remove(conditionsPath);
    if (loaded)
        m_experiment.CursorDrag.Mode = CursorDragMode::Nothing;
    m_controller.RequestFullRedraw();
    return loaded;
}

std::string WebSession::recoverQuestion(const std::string& name, int records, double changedAt) {
    LeftWorkFile left;
    left.Path = FileNameOf(name);
    left.Records = records;
    left.ChangedAt = static_cast<int64_t>(changedAt);
    return RecoverQuestion(left);
}

bool WebSession::recover(const std::string& name, val qel, val conditions) {
    if (!load(name, std::move(qel), std::move(conditions)))
        return false;
    m_experiment.ExperimentFileName.clear();
    m_experiment.FileHeader.Unsaved = m_experiment.FileHeader.NumRecords > 0;
    return true;
}

bool WebSession::openExercise(const std::string& name, val bytes) {
    m_controller.StopSweeps();
    const std::string path = FileNameOf(name);
    WriteBytes(path, bytes);
    const ExerciseReadResult read = LoadExerciseFile(path);
    std::filesystem::remove(path);
    bool started = false;
    if (!read.Value) {
        Warn(read.Problem);
    } else if (m_experiment.ConfirmDiscardUnsaved()) {
        m_controller.StartExercise(*read.Value);
        started = true;
    }
    m_controller.RequestFullRedraw();
    return started;
}

val WebSession::zoomOpen(int width, int height) {
    const TFileHeader& file = m_experiment.FileHeader;
    m_zoom.ZoomChannel = MakeZoomChannel(m_experiment.Channel[0], file.NumSamples, width, height);
    TChannel& z = m_zoom.ZoomChannel;
    ComputeZoomScales(z);
    m_zoom.ZoomBox = ZoomBoxFromRanges(z, m_experiment.Channel[0]);
    m_zoom.ZoomButtonDown = false;
    // Channel 0 of the current record, a point for every sample.
    std::vector<int> flat;
    const ChannelSamples samples{m_experiment.CurrentRecord.Samples, channelCount(),
                                 m_experiment.Channel[0].SampleOffset, file.NumSamples};
    TracePoints().Trace(ZoomTraceFrame(z, width, height), samples, TraceDetail::EverySample,
                        [&flat](TraceRun run) { AppendRun(flat, run); });
    const double msPerSample = m_experiment.CurrentRecord.Header.SampleInterval * 1000.0;
    val result = val::object();
    result.set("runs", RunsOf(flat));
    result.set("colour", ColourText(z.Color));
    result.set("zeroRow", LevelRow(z, 0));
    result.set("left", z.Left);
    result.set("right", z.Right);
    result.set("tMin", FormatNumbers("%5.4g ms", {0.0}, '.'));
    result.set("tMax", FormatNumbers("%5.4g ms", {file.NumSamples * msPerSample}, '.'));
    result.set("box", zoomBox());
    return result;
}

val WebSession::zoomBox() const {
    val box = val::object();
    box.set("left", m_zoom.ZoomBox.Left);
    box.set("top", m_zoom.ZoomBox.Top);
    box.set("right", m_zoom.ZoomBox.Right);
    box.set("bottom", m_zoom.ZoomBox.Bottom);
    return box;
}

std::string WebSession::zoomPointerMove(int x, int y) {
    if (m_zoom.ZoomButtonDown) {
        DragZoomBox(m_zoom, x, y);
        return "";
    }
    switch (HoverZoomBox(m_zoom, x, y)) {
        case ZoomPointer::ResizeNwSe:
            return "nwse-resize";
        case ZoomPointer::ResizeNeSw:
            return "nesw-resize";
        case ZoomPointer::ResizeHorizontal:
            return "ew-resize";
        case ZoomPointer::ResizeVertical:
            return "ns-resize";
        case ZoomPointer::Move:
            return "move";
        case ZoomPointer::Default:
            break;
    }
    return "default";
}

void WebSession::zoomStep(int dx, int dy, bool resize) {
    const int mode = m_zoom.ZoomDragMode;
    const ZoomRect& b = m_zoom.ZoomBox;
    if (resize) {
        m_zoom.ZoomDragMode = DragBottomRight;
        DragZoomBox(m_zoom, b.Right + dx, b.Bottom + dy);
    } else {
        m_zoom.ZoomDragMode = DragWholeBox;
        m_zoom.ZoomLastMousePos = {b.Left, b.Top};
        DragZoomBox(m_zoom, b.Left + dx, b.Top + dy);
    }
    m_zoom.ZoomDragMode = mode;
}

void WebSession::zoomApply() {
    ApplyZoomBox(m_zoom.ZoomChannel, m_zoom.ZoomBox, m_experiment.Channel,
                 m_experiment.FileHeader.NumChannels);
    m_controller.RequestFullRedraw();
}

int WebSession::channelCount() const {
    const int n = static_cast<int>(m_experiment.FileHeader.NumChannels);
    return n < 1 ? 1 : n > kMaxChannels ? kMaxChannels : n;
}

void WebSession::InitDisplay() {
    LayoutChannels(m_experiment.Channel, channelCount(), m_width, m_height);
    const TChannel& channel0 = m_experiment.Channel[0];
    const double msPerSample = m_experiment.CurrentRecord.Header.SampleInterval * 1000.0;
    m_page.call<void>("initDisplay", FormatNumbers("%5.4g ms", {channel0.xMin * msPerSample}, '.'),
                      FormatNumbers("%5.4g ms", {channel0.xMax * msPerSample}, '.'));
    DrawChannelNames();
}

void WebSession::EraseDisplay() {
    m_page.call<void>("eraseDisplay");
}

void WebSession::DrawLiveTrace(int channel, std::span<const PixelPoint> points) {
    if (channel < 0 || channel >= kMaxChannels)
        return;
    m_penColour = m_experiment.Channel[channel].Color;
    if (points.size() < 2)
        return;
    val runs = val::array();
    runs.call<void>("push", static_cast<int>(points.size()));
    for (const PixelPoint& p : points) {
        runs.call<void>("push", p.x);
        runs.call<void>("push", p.y);
    }
    m_page.call<void>("drawRuns", runs, ColourText(m_penColour));
}

void WebSession::PlotRecord(const Record& record, Rgb colour) {
    m_penColour = colour;
    std::vector<int> flat;
    for (int ch = 0; ch < channelCount(); ++ch) {
        const TChannel& channel = m_experiment.Channel[ch];
        const ChannelSamples samples{record.Samples, channelCount(), channel.SampleOffset,
                                     m_experiment.FileHeader.NumSamples};
        m_tracePoints[ch].Trace(ChannelTraceFrame(channel, PixelRounding::Distances), samples,
                                TraceDetail::PerColumn,
                                [&flat](TraceRun run) { AppendRun(flat, run); });
    }
    m_page.call<void>("drawRuns", RunsOf(flat), ColourText(colour));
}

void WebSession::DrawChannelNames() {
    val names = val::array();
    for (int ch = 0; ch < channelCount(); ++ch) {
        const TChannel& channel = m_experiment.Channel[ch];
        val name = val::object();
        name.set("name", " " + channel.ChannelName);
        name.set("x", channel.Left);
        name.set("y", TruncToInt((static_cast<double>(channel.Top) + channel.Bottom) / 2));
        names.call<void>("push", name);
    }
    m_page.call<void>("drawChannelNames", names);
}

void WebSession::DrawBaseline() {
    const TChannel& channel = m_experiment.Channel[0];
    const std::optional<int> row = BaselineRow(channel);
    if (!row)
        return;
    m_page.call<void>("drawLine", channel.Left, *row, channel.Right, *row, ColourText(m_penColour),
                      true);
}

void WebSession::DrawZeroLevelLine(int channel, int level) {
    if (channel < 0 || channel >= kMaxChannels)
        return;
    const TChannel& frame = m_experiment.Channel[channel];
    const int row = LevelRow(frame, level);
    m_page.call<void>("xorLine", frame.Left, row, frame.Right, row);
}

void WebSession::DrawCursorLine(int newPos, int oldPos, bool zeroTime) {
    const TChannel& channel0 = m_experiment.Channel[0];
    const int bottom = m_height > 0 ? m_height - 1 : 0;
    if (oldPos >= 0) {
        const int oldColumn = ChannelColumn(channel0, oldPos);
        m_page.call<void>("xorLine", oldColumn, 0, oldColumn, bottom);
    }
    const int column = ChannelColumn(channel0, newPos);
    m_page.call<void>("xorLine", column, 0, column, bottom);
    if (zeroTime) {
        const bool onTrace = column >= channel0.Left && column <= channel0.Right;
        m_page.call<void>("zeroCursorLabel", onTrace ? column : -1);
    }
}

void WebSession::DrawCursorLines() {
    const TChannel& channel0 = m_experiment.Channel[0];
    DrawCursorLine(channel0.ReadoutCursor, -1, false);
    DrawCursorLine(channel0.ZeroTimeCursor, -1, true);
}

std::string WebSession::pointerMove(int x, int y) {
    if (m_controller.mouseButtonDown()) {
        DragTo(x, y);
        return m_experiment.CursorDrag.Mode == CursorDragMode::ZeroLevel ? "ns-resize"
               : m_experiment.CursorDrag.Mode == CursorDragMode::Nothing ? "default"
                                                                         : "ew-resize";
    }
    // The lines are shown with the records: before the first there is none to take hold of.
    const int lines = m_experiment.FileHeader.NumRecords > 0 ? channelCount() : 0;
    const std::span<const TChannel> laidOut(m_experiment.Channel.data(),
                                            static_cast<size_t>(lines));
    switch (HoverCursorLines(m_experiment.CursorDrag, laidOut, x, y)) {
        case CursorPointer::ResizeHorizontal:
            return "ew-resize";
        case CursorPointer::ResizeVertical:
            return "ns-resize";
        case CursorPointer::Arrow:
            break;
    }
    return "default";
}

void WebSession::stepCursor(int columns, bool zeroTime) {
    if (m_experiment.FileHeader.NumRecords <= 0)
        return;
    const TChannel& channel0 = m_experiment.Channel[0];
    m_experiment.CursorDrag.Mode =
        zeroTime ? CursorDragMode::ZeroTimeCursor : CursorDragMode::ReadoutCursor;
    const int32_t& cursor = zeroTime ? channel0.ZeroTimeCursor : channel0.ReadoutCursor;
    const int from = cursor;
    const int column = ChannelColumn(channel0, from);
    // A column can map back to the same sample: step on until the cursor moves or the
    // display ends.
    const int direction = columns < 0 ? -1 : 1;
    for (int step = columns; cursor == from && step * direction <= m_width; step += direction)
        DragTo(column + step, channel0.Top);
    m_experiment.CursorDrag.Mode = CursorDragMode::Nothing;
}

void WebSession::DragTo(int x, int y) {
    const CursorLineMove move = DragCursorLine(m_experiment.CursorDrag, m_experiment.Channel, x, y);
    switch (move.Line) {
        case CursorDragMode::ReadoutCursor:
        case CursorDragMode::ZeroTimeCursor:
            DrawCursorLine(move.To, move.From, move.Line == CursorDragMode::ZeroTimeCursor);
            break;
        case CursorDragMode::ZeroLevel:
            DrawZeroLevelLine(move.Channel, move.From);
            DrawZeroLevelLine(move.Channel, move.To);
            break;
        case CursorDragMode::Nothing:
            break;
    }
    m_controller.RequestReadout();
}

void WebSession::SetRecordButtonEnabled(bool enabled) {
    m_page.call<void>("recordButtonEnabled", enabled);
}

void WebSession::ShowRecordScroll(const RecordScroll& scroll) {
    m_page.call<void>("recordScroll", scroll.Min, scroll.Max, scroll.Position, scroll.Enabled);
}

void WebSession::ShowRecordNumber(int recordNum, int numRecords) {
    m_page.call<void>("recordNumber", recordNum, numRecords);
}

std::string WebSession::RecordAnnotation() {
    return m_page.call<std::string>("recordNote");
}

void WebSession::SetRecordAnnotation(const std::string& note) {
    m_page.call<void>("setRecordNote", note);
}

void WebSession::ShowIdentLine(const std::string& text) {
    m_page.call<void>("identLine", text);
}

bool WebSession::AutoErase() {
    return m_page.call<bool>("autoErase");
}

void WebSession::ShowReadout(const std::string& timeLine, const std::string& valueLine) {
    m_page.call<void>("readout", timeLine, valueLine);
}

void WebSession::ShowSweepProgress(const SweepProgress& progress) {
    m_page.call<void>("progress", SweepStatusText(progress, '.'), progress.SeriesRunning(),
                      m_controller.stopping());
}

void WebSession::ExperimentReset(bool workFileCreated) {
    m_page.call<void>("experimentReset", workFileCreated);
}

void WebSession::Warn(std::string_view text) {
    m_page.call<void>("warn", std::string(text));
}

bool WebSession::Ask(std::string_view question, Tone) {
    return m_page.call<bool>("ask", std::string(question));
}

}  // namespace talvane::web
