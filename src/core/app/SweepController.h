#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/Experiment.h"
#include "core/app/SweepControls.h"
#include "core/app/SweepProgress.h"
#include "core/display/TraceDrawing.h"
#include "core/model/SweepInputs.h"

namespace talvane {

// The timer's interval, ms: a sweep at the live pace computes kChunkSteps samples per tick.
inline constexpr int kTickInterval = 20;
// A sweep at the live pace that takes longer than this shows its progress, s.
inline constexpr double kLongSweepSeconds = 1.0;

// How a sweep is computed: at the live pace, kChunkSteps samples per tick with the trace drawn
// as it grows; or fast, all its samples in one tick and the record drawn once stored. Both
// store the same records.
enum class SweepPace { Live, Fast };

// The 20 ms timer's state machine: all reading, writing and drawing of records happens in
// Tick(), one state action per call. The window, the display and the command-line tool only
// ask for work through the request methods; the last request before a tick wins, and a request
// that arrives while a sweep is computed ends the sweep unstored (a sweep computed in full is
// stored first).
class SweepController {
  public:
    SweepController(Experiment& experiment, TraceDrawing& display, SweepControls& controls,
                    SweepInputs& inputs);

    // The program's start: a new experiment with the default preparation, the defaults taken
    // as the reference of normal values, the scroll bar at 1 of 1, full display ranges and a
    // first redisplay at the next tick.
    void StartUp();

    // One timer tick.
    void Tick();

    // "Do Sweep": quantises the duration; a new length needs a new work file (asking first
    // when records are unsaved). False when the user declined: nothing changes.
    bool RequestSweep(SweepPace pace = SweepPace::Live) { return RequestSweeps(1, pace); }
    // "Do Sweep" asking for `count` sweeps (1 to kMaxSweepsPerClick): each starts as soon as the
    // one before has been stored and shown, with the length the first one started with. Only
    // stored sweeps count: a sweep of a series that a request ended unstored is run again; a
    // sweep that fails ends the series. False when the first could not start.
    bool RequestSweeps(int count, SweepPace pace = SweepPace::Live);
    // Ends the sweeps asked for once the one under way has been stored.
    void StopSweeps();
    // How far the sweeps of the last click have come.
    const SweepProgress& progress() const { return m_progress; }
    // StopSweeps was asked while sweeps are under way.
    bool stopping() const { return m_run.Sweeps > 0 && m_run.StopAsked; }
    // A series of sweeps asked for by one request is under way (until its last is shown).
    bool inSeries() const { return m_run.Sweeps > 0; }
    // Fast sweeps are under way: the timer should tick without its pacing.
    bool unpaced() const { return m_run.Sweeps > 0 && m_run.Pace == SweepPace::Fast; }

    // The new-experiment reset, then a redisplay at the next tick. Sweeps under way end; the
    // experiment's comment line is kept for the new one; the scroll bar and the record field
    // show no record. An open exercise ends.
    void NewExperiment();
    // The same for records of `duration` (s): the "Simulation Time" field is set to it first,
    // since the reset takes the records' length from there (Load Experiment).
    void NewExperimentOfDuration(float duration);
    // The same, then the random generator started at the group's sequence `sequence`
    // (RandomDeviates.h; 0 the designed one), as at the program's start.
    void NewExperiment(uint32_t sequence);
    // Open Exercise: the new-experiment reset, then `exercise` (free of ExerciseProblem)
    // applied to the default preparation, and its group's sequence started when it has one.
    void StartExercise(const Exercise& exercise);
    // Makes `text` the experiment's comment line, in the file header and in the window.
    void SetIdentLine(const std::string& text);
    // "Zoom Out": full ranges and a full redraw.
    void ZoomOut();
    // A full redraw at the next tick: every listed record is drawn again on an erased display.
    // A drag of a cursor line ends. Repaints, resizes and closed dialogs ask for it.
    void RequestFullRedraw();
    // "Display Auto Erase" was switched on or off (SweepControls::AutoErase): the next redraw
    // erases the display and draws every listed record again. Nothing is asked of the tick.
    void AutoEraseChanged() { m_experiment.DisplayedRecords.NewDisplay = true; }
    // Shows the record at a new scroll position (scroll bar, or a typed record number),
    // clamped to the bar, at the next tick.
    void SelectRecord(int position);
    // Shows the record at the scroll bar's position again at the next tick.
    void RequestShowRecords() { RequestDisplay(); }
    // Refreshes the cursor readout at the next tick (a cursor or zero level was dragged). A
    // sweep being computed ends unstored, and the records are shown again with the readout.
    void RequestReadout();
    // Sets the scroll bar's range and position, as the file commands do.
    void SetRecordScroll(int max, int position);
    const RecordScroll& recordScroll() const { return m_scroll; }

    // The mouse over the display: a button pressed or released there, and the double click
    // that opens the magnification dialog. A button still held at the tick after a double
    // click is taken as released, with a redisplay.
    void MouseButtonPressed() { m_mouseButtonDown = true; }
    void MouseButtonReleased() { m_mouseButtonDown = false; }
    void DisplayDoubleClicked() { m_doubleClickSeen = true; }
    bool mouseButtonDown() const { return m_mouseButtonDown; }

    // Nothing to do: no sweep, redisplay or readout is pending, and no sweep asked for is left.
    bool idle() const;
    // A sweep has been asked for and is not yet stored.
    bool sweeping() const;
    // A tick is running (a modal message shown inside it lets further ticks arrive).
    bool tickRunning() const { return m_timerBusy; }
    // The state's name, for diagnostics and tests: "Idle", "StartSweep", "RunSweep",
    // "StoreSweep", "ShowRecords" or "UpdateReadout".
    std::string_view stateName() const;
    // The next sample of the sweep to plot (1 at the start of a sweep).
    int plotPosition() const { return m_plotPos; }

  private:
    // The reset of NewExperiment, keeping the open exercise.
    void ResetExperiment();
    enum class SweepState { Idle, StartSweep, RunSweep, StoreSweep, ShowRecords, UpdateReadout };

    // Each display request shows the records at the next tick, but for a sweep computed and
    // waiting to be stored: storing it shows the records next.
    void RequestDisplay();
    // Quantises the duration and starts a sweep (a new work file for a new length).
    bool StartSweep();
    // What a new experiment for records of `numSamples` would undo of the bath and drugs the
    // student set, in words; empty when they are the normal ones.
    std::string BathUndoneText(int numSamples) const;
    // Ends the sweeps of the last click and says how far they came.
    void EndRun(SweepProgress::Stage stage);
    void ShowRunning(int percent);
    // The sweep's samples, up to the end of the record for a fast sweep; false when the sweep
    // was abandoned.
    bool ComputeChunk();

    void DoIdle();
    void DoStartSweep();
    void DoRunSweep();
    void DoStoreSweep();
    void DoShowRecords();
    void DoUpdateReadout();
    // Redraws the superimposed records and the current one; `alreadyCurrent` is the record
    // this tick made current already (0 for none).
    void DisplayRecords(int alreadyCurrent);
    void AbandonSweep(const std::string& message);

    Experiment& m_experiment;
    TraceDrawing& m_display;
    SweepControls& m_controls;
    SweepInputs& m_inputs;
    SweepState m_state = SweepState::Idle;
    RecordScroll m_scroll;
    // The sweeps of the last click of "Do Sweep"; Sweeps 0 when none are under way.
    struct Run {
        int Sweeps = 0;
        int Stored = 0;
        bool StopAsked = false;
        SweepPace Pace = SweepPace::Live;
    };
    Run m_run;
    SweepProgress m_progress;
    RecordConditions m_sweepConditions;

    // Tick flags.
    bool m_timerBusy = false;
    bool m_doubleClickSeen = false;  // the display's double click opened a modal dialog
    bool m_mouseButtonDown = false;  // a button pressed over the display is held

    // Live-plot state: sample m_plotPos - 1 is plotted once sample m_plotPos is computed.
    int m_plotPos = 0;
    int m_plotChannel = 0;
    float m_plotX = 0;
    std::array<PixelPoint, kMaxChannels> m_lastPoint{};
    std::array<std::vector<PixelPoint>, kMaxChannels> m_livePoints;
    // Membrane state carried from sweep to sweep, kept to undo a sweep that fails.
    float m_savedVm = 0, m_savedSuxM = 0, m_savedSuxH = 0;
};

}  // namespace talvane
