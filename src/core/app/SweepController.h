#pragma once

#include <array>
#include <vector>

#include "core/app/Experiment.h"
#include "core/app/SweepView.h"
#include "core/model/SweepInputs.h"

namespace talvane {

// The 20 ms timer's state machine: all reading, writing and drawing of records happens in
// Tick(), one state action per call. Event handlers only request a state.
class SweepController {
  public:
    SweepController(Experiment& experiment, SweepView& view, SweepInputs& inputs);

    // One timer tick.
    void Tick();

    // "Do Sweep": quantises the duration; a new length needs a new work file (asking first
    // when records are unsaved). False when the user declined: nothing changes.
    bool RequestSweep();
    // A series of `count` sweeps, each started like "Do Sweep" as soon as the one before has
    // been stored and shown. False when the first could not start.
    bool RequestSweeps(int count);
    // Ends a series after the sweep in progress.
    void StopSweeps() { m_sweepsLeft = 0; }
    // Sweeps of the series still to start after the current one; 0 without a series.
    int sweepsLeft() const { return m_sweepsLeft; }
    // The new-experiment reset as the window performs it.
    void NewExperiment();
    // Requests one state for the next tick; the last request before a tick wins.
    void Request(int state) { m_experiment.SweepState = state; }
    // A new scroll position (scroll bar, or a typed record number), clamped to the bar.
    void SelectRecord(int position);
    // Sets the scroll bar's range and position, as the file commands do.
    void SetRecordScroll(int max, int position);
    const RecordScroll& recordScroll() const { return m_scroll; }

    // Tick flags.
    bool TimerBusy = false;
    bool DoubleClickSeen = false;  // the display's double click opened a modal dialog

    // Live-plot state.
    int PlotPos = 0;
    int PlotChannel = 0;
    float PlotX = 0;
    std::array<PixelPoint, kMaxChannels> LastPoint{};

  private:
    void DoIdle();
    void DoStartSweep();
    void DoRunSweep();
    void DoStoreSweep();
    void DoShowRecords();
    void DoUpdateReadout();
    void DisplayRecords();
    void AbandonSweep(const std::string& message);

    Experiment& m_experiment;
    SweepView& m_view;
    SweepInputs& m_inputs;
    RecordScroll m_scroll;
    int m_sweepsLeft = 0;
    int m_seriesLength = 0;
    RecordConditions m_sweepConditions;
    std::array<std::vector<PixelPoint>, kMaxChannels> m_livePoints;
    // Membrane state carried from sweep to sweep, kept to undo a sweep that fails.
    float m_savedVm = 0, m_savedSuxM = 0, m_savedSuxH = 0;
};

}  // namespace talvane
