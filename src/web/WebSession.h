#pragma once

#include <optional>
#include <string>
#include <vector>

#include <emscripten/val.h>

#include "core/analysis/MeasurementSession.h"
#include "core/app/Experiment.h"
#include "core/app/Prompter.h"
#include "core/app/SweepController.h"
#include "core/app/SweepControls.h"
#include "core/controls/ValidatedValue.h"
#include "core/display/TraceDrawing.h"
#include "core/display/TracePoints.h"
#include "core/display/ZoomBox.h"
#include "core/model/RandomDeviates.h"
#include "core/model/SweepInputs.h"

namespace talvane::web {

// An entry field of the page: its text as typed, read through the window's value rules.
struct WebEntryField {
    ValidatedValue Value{'.'};
    std::string Text;

    float Read() { return Value.ReadText(Text); }
    void Write(float value) {
        Value.SetValue(value);
        Text = Value.UpdateText();
    }
};

// The page's experiment: the same Experiment and SweepController the window and the
// command-line tool run, with the page (a JavaScript object, `page`) as the display, the
// controls and the prompter. The page's 20 ms timer calls Tick(); files live in memory.
//
// What the page must answer, as methods of `page`:
//   initDisplay(), eraseDisplay(), drawRuns(runs, colour) (runs: [n, x1, y1, ... xn, yn, n...]),
//   drawLine(x0, y0, x1, y1, colour, dotted), xorLine(x0, y0, x1, y1),
//   drawChannelNames([{name, x, y}]), drawChannelScales([{x0, y0, x1, y1, colour, label}]) (a
//   tick and, unless null, its label {left, top, width, height, text, align}, in drawing
//   order), scaleTextHeight() and scaleTextWidth(text) (the scales' type in display pixels),
//   recordButtonEnabled(bool), recordScroll(min, max, pos, enabled), recordNumber(n, total),
//   recordNote() -> text, setRecordNote(text),
//   identLine(text), autoErase() -> bool, readout(time, value), progress(text, series,
//   stopping), experimentReset(created), warn(text), ask(question) -> bool,
//   zeroCursorLabel(column) (the "t0" label under that column of the display; -1 hides it).
class WebSession final : public TraceDrawing,
                         public SweepControls,
                         public SweepInputs,
                         public Prompter {
  public:
    explicit WebSession(emscripten::val page);

    // The timer's tick; `unpaced()` asks for the next at once.
    void tick();
    bool idle() const { return m_controller.idle(); }
    bool unpaced() const { return m_controller.unpaced(); }
    bool seriesRunning() const { return m_controller.progress().SeriesRunning(); }
    std::string stateName() const { return std::string(m_controller.stateName()); }

    // "Do Sweep" (or "Stop" while a series runs) with `count` sweeps per click.
    void doSweep(int count, bool fast);
    // New Experiment, after the question about unsaved records; false when the student kept
    // the records.
    bool newExperiment();
    // "New Experiment with Sequence Number": the same, its random events following the
    // sequence a teacher gave the group; false (nothing changed) for a number outside
    // 0..maxSequence() or when the student kept the records.
    bool newExperimentWithSequence(int sequence);
    static int maxSequence() { return static_cast<int>(kMaxSequence); }
    void selectRecord(int position);
    int recordPosition() const { return m_controller.recordScroll().Position; }
    // The display's size in pixels changed, or it needs drawing again.
    void resize(int width, int height);
    void redraw() { m_controller.RequestFullRedraw(); }

    // The pointer (mouse, pen or touch) over the display, in display pixels: with no button
    // held it picks the line a drag will move and returns the pointer's CSS shape ("default",
    // "ew-resize", "ns-resize"); held, it drags that line. The window's rules (CursorDrag).
    std::string pointerMove(int x, int y);
    void pointerDown() { m_controller.MouseButtonPressed(); }
    void pointerUp() { m_controller.MouseButtonReleased(); }
    // The keyboard's way: moves the readout cursor (or, `zeroTime`, the t0 cursor) by
    // `columns` pixels (further when that leaves it on the same sample), as a drag would.
    void stepCursor(int columns, bool zeroTime);

    // The inputs as the page's fields hold them.
    void setStimulus(int mode);  // 0 none, 1 nerve, 2 muscle
    void setDurationText(const std::string& text) { m_duration.Text = text; }
    std::string durationText() const { return m_duration.Text; }
    void setAmplitudeText(const std::string& text) { m_amplitude.Text = text; }
    void setPulseText(const std::string& text) { m_pulse.Text = text; }
    // The comment line typed, and Enter in the record's note field.
    void setIdentLine(const std::string& text);
    void enterRecordNote(const std::string& text);

    // An entry field's text as the window shows it once read: `kind` is "duration", "amplitude",
    // "pulse", "count" (sweeps per click) or "concentration".
    std::string fieldText(const std::string& kind, const std::string& text) const;
    // The sweeps one click runs for the text of "Sweeps per click".
    int sweepCount(const std::string& text) const;

    // The Drugs menu: [{caption, label}] in the catalogue's order; the concentration a drug's
    // dialog shows (the student's part of an exercise's), and OK in it with `text` typed.
    emscripten::val drugs() const;
    std::string drugConcentrationText(int drug) const;
    void setDrugConcentration(int drug, const std::string& text);
    void removeAllDrugs();
    // The Ions dialog, by the window's rules: its fields when it opens ({external, internal,
    // reversal, fixed}, arrays by the rows of Ions()); Enter in an external field; OK, which
    // stores all five external concentrations or none and returns the first fault ({row,
    // message}) or null; "Reset to Normal ".
    emscripten::val ionDialogShown();
    emscripten::val ionEnter(emscripten::val texts);
    emscripten::val ionStore(emscripten::val texts);
    emscripten::val ionReset();

    // "Zoom In", the magnification dialog, on a width x height preview: channel 0 of the
    // current record at full scale and the box around the part the display shows, as {runs
    // (as drawRuns takes them), colour, zeroRow, left, right (the 0 level's dotted line),
    // tMin, tMax (the time labels), box: {left, top, right, bottom}}.
    emscripten::val zoomOpen(int width, int height);
    // The pointer over the preview, in its pixels: with no button held it picks the part of
    // the box a drag moves and returns the pointer's CSS shape; held, it drags that part.
    std::string zoomPointerMove(int x, int y);
    void zoomPointerDown() { m_zoom.ZoomButtonDown = true; }
    void zoomPointerUp() { m_zoom.ZoomButtonDown = false; }
    // The keyboard's way: the whole box, or (`resize`) its bottom-right corner, moved by
    // (dx, dy) pixels as a drag would move it.
    void zoomStep(int dx, int dy, bool resize);
    emscripten::val zoomBox() const;
    // OK: the part inside the box becomes the display range. "Zoom Out": the full ranges.
    void zoomApply();
    void zoomOut() { m_controller.ZoomOut(); }

    // "Exercise: ..." while a coded exercise is open, else empty.
    std::string exerciseCaption() const { return m_experiment.Exercise.Caption(); }

    // The Measurements view of every record, as the window measures them: {columns, rows,
    // json, csv, histograms, plot}: the measurement columns ({key, title, description}: the
    // JSON member, the window's title and tool tip), each record's cells in those columns
    // ({text, words}: the window's text, and whether it is words rather than a number), the
    // JSON of `talvane-cli measure --json`, the CSV the window saves (its table, statistics
    // and the plot's fit), each group's amplitude histogram (SVG, in the groups' order), and
    // the plot ({name, svg, fit}): the one named `plotName` ("EPP against Tubocurarine", as
    // plotNames() gives its sides), or with an empty name the one a report shows (null when
    // no condition varies).
    emscripten::val measurements(const std::string& plotName) const;
    // The names of the plots' sides, in the Plot page's order: {measurements, conditions}.
    static emscripten::val plotNames();

    // The lab report of `request` ({records, student, group, answers, plot, saved, printed}):
    // the records chosen ("1-5, 8"), who hands it in, the answers typed for the boxes, the plot
    // (named as for measurements()), the page's words for when the records were saved (used
    // only when they are) and the date printed. {html, title} of the report (LabReportHtml),
    // or null after the window's message when the records or a text cannot be used.
    emscripten::val labReport(emscripten::val request);
    // The labels of the report's answer boxes, in order.
    static emscripten::val answerBoxLabels();
    // The records a report suggests: those on display ("1-5, 8").
    std::string reportRecordsShown() const;

    // Export Picture: the display's picture as SVG text of width x height pixels, as the
    // window's picture shows it (DisplayPictureSvg).
    std::string pictureSvg(int width, int height) const;

    // The status panel's lines, joined by newlines.
    std::string statusText() const;

    // Save: the bytes of NAME.qel and NAME.conditions.json as the window writes them, in
    // {qel, conditions} (conditions null when it could not be written); null on failure,
    // after the window's message.
    emscripten::val save(const std::string& name);
    // Load: `qel` (Uint8Array) as the file NAME, with its conditions file when given
    // (`conditions` null or a Uint8Array); the window's checks and messages.
    bool load(const std::string& name, emscripten::val qel, emscripten::val conditions);
    // The same bytes as save(), for the browser's storage of the work in progress: the
    // experiment still counts as unsaved and keeps its file name.
    emscripten::val keepCopy(const std::string& name);
    // The question the page asks when it opens and the browser's storage holds records kept
    // by keepCopy() under `name` (`records` of them, last changed at `changedAt`, s since
    // 1970): the desktop's question about a work file its program left behind.
    static std::string recoverQuestion(const std::string& name, int records, double changedAt);
    // Loads those records (`qel`, `conditions` as for load()) as the desktop recovers a left
    // work file: unsaved, and named by no file. False, after the window's message, when they
    // cannot be loaded.
    bool recover(const std::string& name, emscripten::val qel, emscripten::val conditions);
    // Open Exercise: `bytes` (Uint8Array) as the exercise file NAME, with the window's
    // message when it is not one, and its question about unsaved records. True when started.
    bool openExercise(const std::string& name, emscripten::val bytes);
    bool confirmDiscardUnsaved() { return m_experiment.ConfirmDiscardUnsaved(); }
    int numRecords() const { return m_experiment.FileHeader.NumRecords; }
    bool unsaved() const;

    // TraceDrawing
    DisplayView& View() override { return m_view; }
    void InitDisplay() override;
    void EraseDisplay() override;
    void DrawLiveTrace(int channel, std::span<const PixelPoint> points) override;
    void PlotRecord(const Record& record, Rgb colour) override;
    void DrawChannelNames() override;
    void DrawBaseline() override;
    void DrawZeroLevelLine(int channel, int level) override;
    void DrawCursorLines() override;

    // SweepControls
    void SetRecordButtonEnabled(bool enabled) override;
    void ShowRecordScroll(const RecordScroll& scroll) override;
    void ShowRecordNumber(int recordNum, int numRecords) override;
    std::string RecordAnnotation() override;
    void SetRecordAnnotation(const std::string& note) override;
    void ShowIdentLine(const std::string& text) override;
    bool AutoErase() override;
    void ShowReadout(const std::string& timeLine, const std::string& valueLine) override;
    void ShowSweepProgress(const SweepProgress& progress) override;
    void ExperimentReset(bool workFileCreated) override;

    // SweepInputs
    StimulusMode stimulusMode() const override { return m_stimulus; }
    float displayDuration() override { return m_duration.Read(); }
    void setDisplayDuration(float seconds) override { m_duration.Write(seconds); }
    float stimulusAmplitude() override { return m_amplitude.Read(); }
    float stimulusDuration() override { return m_pulse.Read(); }

    // Prompter
    void Warn(std::string_view text) override;
    bool Ask(std::string_view question, Tone tone) override;

  private:
    // save() and keepCopy(): the files `write` makes of the experiment under `name`, as the
    // page downloads or keeps them ({qel, conditions, conditionsName}).
    emscripten::val saveWith(const std::string& name,
                             bool (*write)(Experiment&, const std::string&));
    // The records `recordNums` measured and analysed as the Measurements window does.
    MeasurementSession measured(const std::vector<int>& recordNums) const;
    static std::optional<PlotRequest> chosenPlot(const MeasurementSession& session,
                                                 const std::string& name);
    std::string reportTracesLegend(const std::vector<int>& records) const;
    // The traces of a report of `records` as SVG (at most kMaxReportTraces of them).
    std::string reportTraces(const std::vector<int>& records) const;
    std::string recordNote(int recordNum) const;
    // The record a report of `records` draws in blue: the one on display, else the first.
    int reportCurrentRecord(const std::vector<int>& records) const;
    int channelCount() const;
    // The scales of every channel, with the records (LayOutChannelScales, in the page's type).
    void DrawChannelScales();
    void DragTo(int x, int y);
    // Moves a cursor line from `oldPos` (a sample; -1: none drawn) to `newPos`; the t0 cursor's
    // label follows its line under the display, hidden while the line is off the trace.
    void DrawCursorLine(int newPos, int oldPos, bool zeroTime);

    emscripten::val m_page;
    DisplayView m_view;  // what the page's display shows: ranges, frames, cursors
    Experiment m_experiment;
    SweepController m_controller;
    WebEntryField m_duration, m_amplitude, m_pulse;
    StimulusMode m_stimulus = StimulusMode::None;
    Rgb m_penColour = kBlue;
    int m_width = 0, m_height = 0;
    TracePoints m_tracePoints[kMaxChannels];
    ZoomState m_zoom;  // the magnification dialog's, kept from one use to the next
};

}  // namespace talvane::web
