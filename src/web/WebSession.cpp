/*
 * Joins the simulation's controller to a web page: calls from the page become requests to the
 * controller, and the controller's display callbacks become calls on the page object. The channel
 * views are the shared state that drawing, cursors and zoom all work from; InitDisplay lays them
 * out from the size that resize stored. Traces cross to the page as flat lists of integers, other
 * marks as small objects. Cursor and zero lines are toggled rather than repainted, so moving one
 * needs the position where it was last drawn.
 */
#include "web/WebSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "core/app/Annotations.h"
#include "core/app/ExperimentFile.h"
#include "core/controls/EntryFields.h"
#include "core/display/ChannelScales.h"
#include "core/display/CursorDrag.h"
#include "core/display/TraceGeometry.h"
#include "core/numbers/NumberFormat.h"
#include "core/report/DisplayPictureSvg.h"

namespace talvane::web {

namespace {

using emscripten::val;

// The page's files live in this in-memory folder while the core reads or writes them; the
// messages then name a file as the student chose it.
constexpr const char* kFileFolder = "/files";

// Writes each part as two hex digits, high half first: red 0, green 128 and blue 255 give #0080ff.
std::string ColourText(Rgb c) {
    static const char* hex = "0123456789abcdef";
    std::string text = "#";
    for (uint8_t part : {c.Red, c.Green, c.Blue}) {
        text += hex[part >> 4];
        text += hex[part & 15];
    }
    return text;
}

// Pen-down runs as the page's drawRuns takes them: [n, x1, y1, ... xn, yn, n, ...].
void AppendRun(std::vector<int>& flat, TraceRun run) {
    // The count is of points, not integers: a run through (3, 4) and (5, 6) adds 2, 3, 4, 5, 6.
    flat.push_back(static_cast<int>(run.size()));
    for (const PixelPoint& p : run) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
}

// The memory view only looks into the vector's storage, but building an Int32Array from it copies
// the numbers. The result therefore stays valid after the vector is gone or the module's memory
// has grown.
val RunsOf(const std::vector<int>& flat) {
    return val::global("Int32Array")
        .new_(val(emscripten::typed_memory_view(flat.size(), flat.data())));
}

}  // namespace

// The session hands itself to the experiment and the controller as the object they call back.
// StartUp comes last, when the page, the folder and the entry fields are ready for such calls.
WebSession::WebSession(val page)
    : m_page(std::move(page)),
      m_experiment(*this, '.'),
      m_controller(m_experiment, *this, *this, *this) {
    umask(022);  // emscripten starts with 0777, which would make new files unreadable
    std::filesystem::create_directories(kFileFolder);
    // From here on relative file names resolve inside the folder, so it has to exist first.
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

// Doubles as the stop button: while a series runs, the call ends it and ignores both arguments.
// The progress is then shown at once, so the page learns of the stop without waiting for another
// update.
void WebSession::doSweep(int count, bool fast) {
    if (m_controller.progress().SeriesRunning()) {
        m_controller.StopSweeps();
        ShowSweepProgress(m_controller.progress());
        return;
    }
    m_controller.RequestSweeps(count, fast ? SweepPace::Fast : SweepPace::Live);
}

// Sweeps are stopped before the student is asked, and a refusal does not start them again. The
// redraw is requested either way; the result tells whether a new experiment began.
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
    // The range is tested first, so a number outside it returns false without a question. The test
    // also keeps negatives from the unsigned cast, where -1 would become 4294967295.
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

// Only stores the size; the channels get their new places when InitDisplay next lays them out.
void WebSession::resize(int width, int height) {
    m_width = width;
    m_height = height;
    m_controller.RequestFullRedraw();
}

void WebSession::setStimulus(int mode) {
    // Any number other than 1 or 2 selects no stimulus.
    m_stimulus = mode == 1   ? StimulusMode::Nerve
                 : mode == 2 ? StimulusMode::Muscle
                             : StimulusMode::None;
}

void WebSession::setIdentLine(const std::string& text) {
    m_experiment.SetIdentLine(text);
}

void WebSession::enterRecordNote(const std::string& text) {
    m_experiment.SaveRecordAnnotation(StoredNote(text));
}

// Gives back typed text as the named field would show it. A temporary field does the reading, so
// the session's own values do not change; a kind not listed here is treated as a drug
// concentration.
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

// Sets up the zoom state from channel 0 of the display and returns what the page needs to draw it.
// The scales are computed before the box, because the box is placed by them.
val WebSession::zoomOpen(int width, int height) {
    const TFileHeader& file = m_experiment.FileHeader;
    m_zoom.ZoomChannel = MakeZoomChannel(m_view.Channel[0], file.NumSamples, width, height);
    ChannelView& z = m_zoom.ZoomChannel;
    ComputeZoomScales(z);
    m_zoom.ZoomBox = ZoomBoxFromRanges(z, m_view.Channel[0]);
    // A drag that was not finished in an earlier zoom must not go on in this one.
    m_zoom.ZoomButtonDown = false;
    // Channel 0 of the current record, a point for every sample.
    std::vector<int> flat;
    // The record keeps the samples of all channels in one buffer; the channel count and this
    // channel's offset pick out its own.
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
    // At an interval of 0.0001 s a sample lasts 0.1 ms, so 1024 samples end at "102.4 ms".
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

// During a drag this moves the box and returns an empty string, which names no pointer. Otherwise
// it returns the CSS cursor for the part of the box under the pointer.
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

// Moves or resizes the box by a small step through the same code as a mouse drag. The drag mode is
// borrowed for the call and put back afterwards.
void WebSession::zoomStep(int dx, int dy, bool resize) {
    const int mode = m_zoom.ZoomDragMode;
    const ZoomRect& b = m_zoom.ZoomBox;
    if (resize) {
        m_zoom.ZoomDragMode = DragBottomRight;
        DragZoomBox(m_zoom, b.Right + dx, b.Bottom + dy);
    } else {
        m_zoom.ZoomDragMode = DragWholeBox;
        // A whole-box drag is measured from the last mouse position, so that is set to the box's
        // corner: with Left at 40 and dx of 5, the drag runs from 40 to 45.
        m_zoom.ZoomLastMousePos = {b.Left, b.Top};
        DragZoomBox(m_zoom, b.Left + dx, b.Top + dy);
    }
    m_zoom.ZoomDragMode = mode;
}

void WebSession::zoomApply() {
    // The box is read against the zoom channel's scales, so zoomOpen must have set both. The new
    // ranges go into the display's views and show after the redraw.
    ApplyZoomBox(m_zoom.ZoomChannel, m_zoom.ZoomBox, m_view.Channel,
                 m_experiment.FileHeader.NumChannels);
    m_controller.RequestFullRedraw();
}

int WebSession::channelCount() const {
    const int n = static_cast<int>(m_experiment.FileHeader.NumChannels);
    // Keeps the count between 1 and kMaxChannels whatever the header says, so loops over the
    // channel arrays stay within them and there is a channel 0 to lay out.
    return n < 1 ? 1 : n > kMaxChannels ? kMaxChannels : n;
}

void WebSession::InitDisplay() {
    // The layout has to come first: the channel names drawn at the end are placed by the edges it
    // sets.
    LayoutChannels(m_view.Channel, channelCount(), m_width, m_height);
    const ChannelView& channel0 = m_view.Channel[0];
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
    // The colour is kept even when there are too few points for a line, because DrawBaseline draws
    // in the last pen colour.
    m_penColour = m_view.Channel[channel].Color;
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

// Gathers the runs of all channels and sends them in one call, in the colour given and not the
// channels' own. That colour also becomes the one DrawBaseline uses.
void WebSession::PlotRecord(const Record& record, Rgb colour) {
    m_penColour = colour;
    std::vector<int> flat;
    for (int ch = 0; ch < channelCount(); ++ch) {
        const TChannel& channel = m_experiment.Channel[ch];
        const ChannelSamples samples{record.Samples, channelCount(), channel.SampleOffset,
                                     m_experiment.FileHeader.NumSamples};
        m_tracePoints[ch].Trace(ChannelTraceFrame(m_view.Channel[ch], PixelRounding::Distances),
                                samples, TraceDetail::PerColumn,
                                [&flat](TraceRun run) { AppendRun(flat, run); });
    }
    m_page.call<void>("drawRuns", RunsOf(flat), ColourText(colour));
}

void WebSession::DrawChannelNames() {
    val names = val::array();
    for (int ch = 0; ch < channelCount(); ++ch) {
        const ChannelView& view = m_view.Channel[ch];
        val name = val::object();
        name.set("name", " " + m_experiment.Channel[ch].ChannelName);
        name.set("x", view.Left);
        // The halfway row is computed in double and cut to a whole pixel: 10 and 35 give 22.5, so
        // row 22.
        name.set("y", TruncToInt((static_cast<double>(view.Top) + view.Bottom) / 2));
        names.call<void>("push", name);
    }
    m_page.call<void>("drawChannelNames", names);
    DrawChannelScales();
}

void WebSession::DrawChannelScales() {
    val shown = val::array();
    // The scales follow the view; they come with the records (and need a calibration and a
    // record's sampling interval), so the display stays blank before the first record.
    if (m_experiment.FileHeader.NumRecords >= 1) {
        // The page measures the label text because the page draws it; layout with other font sizes
        // would not fit what appears.
        const ScaleTextMetrics metrics{
            m_page.call<int>("scaleTextHeight"),
            [this](const std::string& text) { return m_page.call<int>("scaleTextWidth", text); }};
        const double msPerSample = m_experiment.CurrentRecord.Header.SampleInterval * 1000.0;
        const std::string colour = ColourText(kScaleColour);
        for (int ch = 0; ch < channelCount(); ++ch) {
            const ChannelScaleMarks marks =
                LayOutChannelScales(m_experiment.Channel[ch], m_view.Channel[ch], msPerSample,
                                    m_experiment.decimalSeparator(), metrics);
            // Signal labels are aligned right and time labels centred. The pairs hold pointers, so
            // the lists of marks are not copied.
            for (const auto& [scale, align] :
                 {std::pair{&marks.Signal, "right"}, std::pair{&marks.Time, "center"}}) {
                for (const ScaleMark& mark : *scale) {
                    val item = val::object();
                    item.set("x0", mark.From.x);
                    item.set("y0", mark.From.y);
                    item.set("x1", mark.To.x);
                    item.set("y1", mark.To.y);
                    item.set("colour", colour);
                    // A mark without text still carries a label entry, set to null, so all items
                    // have the same keys.
                    val label = val::null();
                    if (mark.Label) {
                        label = val::object();
                        label.set("left", mark.Label->Left);
                        label.set("top", mark.Label->Top);
                        label.set("width", mark.Label->Width);
                        label.set("height", mark.Label->Height);
                        label.set("text", mark.Label->Text);
                        label.set("align", std::string(align));
                    }
                    item.set("label", label);
                    shown.call<void>("push", item);
                }
            }
        }
    }
    // Sent even when the list is empty, so the page also hears that there are no scales to show.
    m_page.call<void>("drawChannelScales", shown);
}

std::string WebSession::pictureSvg(int width, int height) const {
    return DisplayPictureSvg(m_experiment, m_view.Channel, width, height);
}

void WebSession::DrawBaseline() {
    const ChannelView& channel = m_view.Channel[0];
    const std::optional<int> row = BaselineRow(channel);
    if (!row)
        return;
    m_page.call<void>("drawLine", channel.Left, *row, channel.Right, *row, ColourText(m_penColour),
                      true);
}

void WebSession::DrawZeroLevelLine(int channel, int level) {
    if (channel < 0 || channel >= kMaxChannels)
        return;
    const ChannelView& frame = m_view.Channel[channel];
    const int row = LevelRow(frame, level);
    // Drawing the same line a second time removes it, which is how DragTo clears the old one.
    m_page.call<void>("xorLine", frame.Left, row, frame.Right, row);
}

// Positions are samples, turned into columns through channel 0. A negative oldPos means no line is
// on the display yet; otherwise the old line is toggled off first, which works only if the layout
// is the same as when it was drawn.
void WebSession::DrawCursorLine(int newPos, int oldPos, bool zeroTime) {
    const ChannelView& channel0 = m_view.Channel[0];
    const int bottom = m_height > 0 ? m_height - 1 : 0;
    if (oldPos >= 0) {
        const int oldColumn = ChannelColumn(channel0, oldPos);
        m_page.call<void>("xorLine", oldColumn, 0, oldColumn, bottom);
    }
    const int column = ChannelColumn(channel0, newPos);
    m_page.call<void>("xorLine", column, 0, column, bottom);
    if (zeroTime) {
        const bool onTrace = column >= channel0.Left && column <= channel0.Right;
        // Column -1 tells the page that the zero-time cursor lies outside the trace.
        m_page.call<void>("zeroCursorLabel", onTrace ? column : -1);
    }
}

// Passes no old positions, so it is meant for a display without cursor lines; on one that already
// shows them it would toggle them off.
void WebSession::DrawCursorLines() {
    const ChannelView& channel0 = m_view.Channel[0];
    DrawCursorLine(channel0.ReadoutCursor, -1, false);
    DrawCursorLine(channel0.ZeroTimeCursor, -1, true);
}

std::string WebSession::pointerMove(int x, int y) {
    if (m_controller.mouseButtonDown()) {
        // The drag goes first, and the pointer is then chosen from the mode it leaves.
        DragTo(x, y);
        return m_view.CursorDrag.Mode == CursorDragMode::ZeroLevel ? "ns-resize"
               : m_view.CursorDrag.Mode == CursorDragMode::Nothing ? "default"
                                                                   : "ew-resize";
    }
    // The lines are shown with the records: before the first there is none to take hold of.
    const int lines = m_experiment.FileHeader.NumRecords > 0 ? channelCount() : 0;
    // Before the first record the span is empty, so no line can be found under the pointer.
    const std::span<const ChannelView> laidOut(m_view.Channel.data(), static_cast<size_t>(lines));
    switch (HoverCursorLines(m_view.CursorDrag, laidOut, m_experiment.Channel, x, y)) {
        case CursorPointer::ResizeHorizontal:
            return "ew-resize";
        case CursorPointer::ResizeVertical:
            return "ns-resize";
        case CursorPointer::Arrow:
            break;
    }
    return "default";
}

// Moves a cursor by columns as if it were dragged, setting the drag mode for DragTo and clearing
// it at the end so that later moves do not count as a drag.
void WebSession::stepCursor(int columns, bool zeroTime) {
    if (m_experiment.FileHeader.NumRecords <= 0)
        return;
    const ChannelView& channel0 = m_view.Channel[0];
    m_view.CursorDrag.Mode =
        zeroTime ? CursorDragMode::ZeroTimeCursor : CursorDragMode::ReadoutCursor;
    // A reference into the view, so the loop below sees the change as soon as DragTo makes it.
    const int32_t& cursor = zeroTime ? channel0.ZeroTimeCursor : channel0.ReadoutCursor;
    const int from = cursor;
    const int column = ChannelColumn(channel0, from);
    // A column can map back to the same sample: step on until the cursor moves or the
    // display ends.
    const int direction = columns < 0 ? -1 : 1;
    // With 100 samples over 400 columns, one sample spans about four columns, so a step of 1 may
    // have to grow to 2, 3 or 4 before the cursor changes. The display's width limits the search
    // in either direction.
    for (int step = columns; cursor == from && step * direction <= m_width; step += direction)
        DragTo(column + step, channel0.Top);
    m_view.CursorDrag.Mode = CursorDragMode::Nothing;
}

void WebSession::DragTo(int x, int y) {
    const CursorLineMove move =
        DragCursorLine(m_view.CursorDrag, m_view.Channel, m_experiment.Channel, x, y);
    switch (move.Line) {
        case CursorDragMode::ReadoutCursor:
        case CursorDragMode::ZeroTimeCursor:
            DrawCursorLine(move.To, move.From, move.Line == CursorDragMode::ZeroTimeCursor);
            break;
        case CursorDragMode::ZeroLevel:
            // The experiment takes the new level, then the line is toggled off at the old one and
            // on at the new one.
            m_experiment.SetZeroLevel(move.Channel, move.To);
            DrawZeroLevelLine(move.Channel, move.From);
            DrawZeroLevelLine(move.Channel, move.To);
            break;
        case CursorDragMode::Nothing:
            break;
    }
    // Requested after every drag call, even one that moved no line.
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

// The page holds the note being typed, so it is fetched at each call and no copy is kept here.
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
    // The view is copied into a std::string, a type Embind can turn into a script string.
    m_page.call<void>("warn", std::string(text));
}

// The answer is this call's return value, so the page's ask has to give its boolean directly and
// not a promise. The tone is not passed on.
bool WebSession::Ask(std::string_view question, Tone) {
    return m_page.call<bool>("ask", std::string(question));
}

}  // namespace talvane::web
