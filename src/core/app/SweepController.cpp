/*
 * Runs sweeps and redraws as a state machine that a timer advances by one state per tick. A sweep
 * goes from StartSweep through RunSweep, which computes and plots chunks, to StoreSweep, which
 * appends the record; ShowRecords then draws the selected records, UpdateReadout writes the values
 * at the cursor, and Idle starts the next sweep of a series or ends it. Requests from the controls
 * mostly just set the state and leave the work to the next tick. The experiment's sweep buffer,
 * its file header and m_run, which counts the sweeps of a series, carry the data between the
 * states.
 */
#include "core/app/SweepController.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/app/Annotations.h"
#include "core/controls/EntryFields.h"
#include "core/datafile/DataFile.h"
#include "core/display/StatusPanel.h"
#include "core/model/SweepComputation.h"
#include "core/model/SweepLength.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// "(why)" to follow a failed write's designed text, from the write's errno.
std::string WhyWriteFailed(int error) {
    // An errno of 0 means that no reason is known, and the message then ends without brackets.
    return error != 0 ? "(" + std::string(std::strerror(error)) + ")" : std::string();
}

// Clears a flag on every way out of a scope.
class FlagReset {
  public:
    explicit FlagReset(bool& flag) : m_flag(flag) {}
    ~FlagReset() { m_flag = false; }
    // A copy would clear the flag a second time, when its own scope ends.
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

  private:
    bool& m_flag;
};

}  // namespace

SweepController::SweepController(Experiment& experiment, TraceDrawing& display,
                                 SweepControls& controls, SweepInputs& inputs)
    : m_experiment(experiment), m_display(display), m_controls(controls), m_inputs(inputs) {}

// SnapshotDefaults comes after NewExperiment, so the defaults are those of a fresh experiment;
// ZoomOut comes last of the display steps because it needs the channel and sample counts set by
// then.
void SweepController::StartUp() {
    NewExperiment();
    m_experiment.SnapshotDefaults();
    m_display.View().CursorDrag.Mode = CursorDragMode::Nothing;
    m_mouseButtonDown = false;
    SetRecordScroll(1, 1);
    ZoomOut();
    m_doubleClickSeen = false;
    m_timerBusy = false;
}

// A state set by a handler is acted on at the next tick, so the window can take input between two
// steps.
void SweepController::Tick() {
    // A handler may open a modal prompt, during which timer ticks can still arrive. Without this
    // test such a tick would enter the state machine in the middle of a step.
    if (m_timerBusy)
        return;
    if (m_doubleClickSeen && m_mouseButtonDown) {
        m_mouseButtonDown = false;
        m_state = SweepState::ShowRecords;
    }
    m_doubleClickSeen = false;
    m_timerBusy = true;
    // Each handler can leave early, and an exception could too; a flag left set would stop all
    // later ticks.
    FlagReset busy(m_timerBusy);
    switch (m_state) {
        case SweepState::StartSweep:
            DoStartSweep();
            break;
        case SweepState::RunSweep:
            DoRunSweep();
            break;
        case SweepState::StoreSweep:
            DoStoreSweep();
            break;
        case SweepState::ShowRecords:
            DoShowRecords();
            break;
        case SweepState::UpdateReadout:
            DoUpdateReadout();
            break;
        case SweepState::Idle:
            DoIdle();
            break;
    }
}

bool SweepController::idle() const {
    // A series passes through the Idle state between two sweeps, so the state alone does not show
    // that the work is over.
    return m_state == SweepState::Idle && m_run.Sweeps == 0;
}

bool SweepController::sweeping() const {
    return m_state == SweepState::StartSweep || m_state == SweepState::RunSweep ||
           m_state == SweepState::StoreSweep;
}

std::string_view SweepController::stateName() const {
    switch (m_state) {
        case SweepState::Idle:
            return "Idle";
        case SweepState::StartSweep:
            return "StartSweep";
        case SweepState::RunSweep:
            return "RunSweep";
        case SweepState::StoreSweep:
            return "StoreSweep";
        case SweepState::ShowRecords:
            return "ShowRecords";
        case SweepState::UpdateReadout:
            return "UpdateReadout";
    }
    return "Idle";
}

// Returns false when the user keeps the present experiment; nothing has been changed by then. On
// true the sweep is only scheduled, and the first tick in StartSweep prepares it.
bool SweepController::StartSweep() {
    Experiment& e = m_experiment;
    int n = QuantiseSweepLength(m_inputs.displayDuration(), e.Model.dt);
    if (n != e.FileHeader.NumSamples) {
        // The new length starts a new experiment in the normal bath: the student is told
        // what that undoes before it happens.
        const std::string undone = BathUndoneText(n);
        // Unsaved records bring up the discard question, which is given the list of bath changes
        // too. Without unsaved records, changes to the bath alone are asked about, and with
        // neither the new experiment starts without a question.
        if (e.FileHeader.Unsaved ? !e.ConfirmDiscardUnsaved(undone)
                                 : !undone.empty() && !e.prompter().Ask(undone + " Proceed?",
                                                                        Prompter::Tone::Warning)) {
            return false;
        }
        // A new work file of the new length: an exercise open goes on in it.
        ResetExperiment();
    }
    // The field shows the length the sweep takes, whatever was typed.
    m_inputs.setDisplayDuration(static_cast<float>(n * static_cast<double>(e.Model.dt)));
    // Set after ResetExperiment, which leaves the state at ShowRecords and would otherwise cancel
    // the sweep just asked for.
    m_state = SweepState::StartSweep;
    m_controls.SetRecordButtonEnabled(false);
    return true;
}

// Returns an empty text when the shown model has no status lines against the defaults, which
// StartSweep takes as nothing to ask. The length is turned into milliseconds: 600 samples at a dt
// of 0.0001 s read as "60 ms".
std::string SweepController::BathUndoneText(int numSamples) const {
    const Experiment& e = m_experiment;
    const std::vector<std::string> changed = StatusPanelLines(
        e.Exercise.ShownModel(e.Model, e.DefaultModel), e.DefaultModel, e.decimalSeparator());
    if (changed.empty())
        return {};
    std::string list;
    for (const std::string& line : changed)
        list += (list.empty() ? "" : ", ") + line;
    return "The new Simulation Time (" +
           FormatNumbers("%.4g ms", {numSamples * static_cast<double>(e.Model.dt) * 1000.0},
                         e.decimalSeparator()) +
           ") starts a new experiment in the normal bath, without drugs: " + list +
           " will be undone. To keep them, answer No, choose File > New Experiment (it takes "
           "the new length) and set them again.";
}

bool SweepController::RequestSweeps(int count, SweepPace pace) {
    // Cleared before StartSweep, so that a refusal leaves no series behind and a reset inside it
    // has no run to report as stopped.
    m_run = Run{};
    if (!StartSweep())
        return false;
    // The count is brought into the permitted range, so Sweeps is at least kMinSweepsPerClick. The
    // percentage of -1 passed next differs from every real one, so the first live percentage is
    // always shown.
    m_run = Run{.Sweeps = std::clamp(count, kMinSweepsPerClick, kMaxSweepsPerClick), .Pace = pace};
    ShowRunning(-1);
    return true;
}

// Only leaves a mark: the sweep under way is still completed and stored, and DoIdle then ends the
// run. If that was the last sweep of the series, the run counts as completed.
void SweepController::StopSweeps() {
    if (m_run.Sweeps > 0)
        m_run.StopAsked = true;
}

void SweepController::ShowRunning(int percent) {
    // Stored counts finished sweeps, so the one under way is the next: with 2 of 5 stored, sweep 3
    // of 5 is shown.
    m_progress = {.Now = SweepProgress::Stage::Running,
                  .Sweep = m_run.Stored + 1,
                  .Sweeps = m_run.Sweeps,
                  .Percent = percent};
    m_controls.ShowSweepProgress(m_progress);
}

// Does nothing without a run, so resets and failures may call it at any time.
void SweepController::EndRun(SweepProgress::Stage stage) {
    if (m_run.Sweeps == 0)
        return;
    // The report is built before m_run is cleared, since it takes the number of stored sweeps from
    // there.
    m_progress = {.Now = stage, .Sweep = m_run.Stored, .Sweeps = m_run.Sweeps};
    m_run = Run{};
    m_controls.ShowSweepProgress(m_progress);
}

// Leaves an open exercise as well, unlike ResetExperiment alone, which StartSweep uses to go on
// with the exercise in a work file of another length.
void SweepController::NewExperiment() {
    m_experiment.Exercise.Clear();
    ResetExperiment();
}

void SweepController::NewExperimentOfDuration(float duration) {
    m_inputs.setDisplayDuration(duration);
    NewExperiment();
}

// The sequence is started after the reset, so it applies to the new experiment from its first
// sweep.
void SweepController::NewExperiment(uint32_t sequence) {
    NewExperiment();
    m_experiment.StartSequence(sequence);
}

void SweepController::StartExercise(const Exercise& exercise) {
    m_experiment.Exercise.Clear();
    ResetExperiment();
    // The exercise is applied to the model only after the reset, which would otherwise undo its
    // bath and drugs.
    m_experiment.Exercise.Start(m_experiment.Model, exercise);
    if (exercise.Sequence != 0)
        m_experiment.StartSequence(exercise.Sequence);
}

void SweepController::ResetExperiment() {
    // Comes first, so that the controls hear of the stopped series before the experiment it
    // belonged to is replaced.
    EndRun(SweepProgress::Stage::Stopped);
    float duration = m_inputs.displayDuration();
    bool created = m_experiment.NewExperiment(duration);
    m_inputs.setDisplayDuration(duration);
    // The default views depend on the sample count, so they are rebuilt only after the experiment
    // has its new header.
    for (ChannelView& view : m_display.View().Channel)
        view = DefaultChannelView(m_experiment.FileHeader.NumSamples);
    m_controls.ExperimentReset(created);
    m_controls.ShowIdentLine(m_experiment.FileHeader.IdentLine);
    // No record yet: no scroll position and no record number of the experiment before.
    m_scroll = RecordScroll{.Enabled = false};
    m_controls.ShowRecordScroll(m_scroll);
    m_controls.ShowRecordNumber(0, 0);
    m_state = SweepState::ShowRecords;
}

void SweepController::SetIdentLine(const std::string& text) {
    m_experiment.SetIdentLine(text);
    m_controls.ShowIdentLine(text);
}

void SweepController::ZoomOut() {
    ShowFullRanges(m_display.View().Channel, m_experiment.FileHeader.NumChannels,
                   m_experiment.FileHeader.NumSamples);
    RequestFullRedraw();
}

// A finished sweep waiting in StoreSweep is left alone, since its record would be lost; storing
// leads on to ShowRecords anyway. A sweep still starting or running is given up unstored.
void SweepController::RequestDisplay() {
    if (m_state != SweepState::StoreSweep)
        m_state = SweepState::ShowRecords;
}

void SweepController::RequestFullRedraw() {
    RequestDisplay();
    // Set even when a sweep is waiting to be stored, so the redraw that follows the storing is a
    // full one.
    m_experiment.DisplayedRecords.NewDisplay = true;
    m_display.View().CursorDrag.Mode = CursorDragMode::Nothing;
    m_mouseButtonDown = false;
}

// Only from Idle can the readout be made directly. Elsewhere the request relies on ShowRecords,
// which passes on to UpdateReadout when there are records.
void SweepController::RequestReadout() {
    switch (m_state) {
        case SweepState::Idle:
        case SweepState::UpdateReadout:
            m_state = SweepState::UpdateReadout;
            break;
        case SweepState::StartSweep:
        case SweepState::RunSweep:
            // The half-drawn sweep gives way to the records, which the readout then reads.
            m_state = SweepState::ShowRecords;
            break;
        case SweepState::StoreSweep:
        case SweepState::ShowRecords:
            break;  // the readout follows
    }
}

void SweepController::SelectRecord(int position) {
    // std::clamp needs an upper bound not below the lower one, which the inner max guarantees.
    m_scroll.Position = std::clamp(position, m_scroll.Min, std::max(m_scroll.Min, m_scroll.Max));
    m_controls.ShowRecordScroll(m_scroll);
    RequestDisplay();
}

void SweepController::SetRecordScroll(int max, int position) {
    m_scroll.Min = 1;
    // The range is never empty: SetRecordScroll(0, 5) gives a maximum of 1 and position 1. Whether
    // there are records at all is told by Enabled instead.
    m_scroll.Max = std::max(max, 1);
    m_scroll.Position = std::clamp(position, 1, m_scroll.Max);
    m_controls.ShowRecordScroll(m_scroll);
}

void SweepController::DoIdle() {
    TFileHeader& header = m_experiment.FileHeader;
    bool wanted = header.NumRecords > 0;
    if (m_scroll.Enabled != wanted) {
        m_scroll.Enabled = wanted;
        m_controls.ShowRecordScroll(m_scroll);
    }
    // Header changes are written here, when no sweep step is in progress, and several changes made
    // before an idle tick cost one write.
    if (header.HeaderChanged) {
        m_experiment.SaveFileHeader();
        header.HeaderChanged = false;
    }
    if (m_run.Sweeps > 0) {
        // Sweeps of a series that a request ended unstored are run again.
        if (m_run.Sweeps > 1 && m_run.Stored < m_run.Sweeps && !m_run.StopAsked) {
            // The next sweep keeps the length of the work file: a duration changed since is
            // refused by the sweep's set-up.
            m_state = SweepState::StartSweep;
            m_controls.SetRecordButtonEnabled(false);
            ShowRunning(-1);
            return;
        }
        EndRun(m_run.Stored == m_run.Sweeps ? SweepProgress::Stage::Completed
                                            : SweepProgress::Stage::Stopped);
    }
}

void SweepController::DoStartSweep() {
    Experiment& e = m_experiment;
    m_display.InitDisplay();
    // The filler marks samples not yet computed. DoRunSweep plots and tests for completion by it,
    // so values left from the sweep before would pass for new ones.
    std::fill(e.SweepBuffer.begin(), e.SweepBuffer.end(), kUnfilled);
    e.FileHeader.VoltageRange = kVoltageRange;
    for (int ch = 0; ch < e.FileHeader.NumChannels && ch < kMaxChannels; ++ch) {
        TChannel& channel = e.Channel[ch];
        channel.VoltsPerUnit = kVoltsPerUnit;
        channel.Gain = 1.0f;
        // Uses the voltage range and VoltsPerUnit set just above; ComputeChunk hands the result to
        // the computation as the scale of the stored levels.
        channel.UnitsPerLevel =
            static_cast<float>(UnitsPerLevelOf(e.FileHeader.VoltageRange, channel.VoltsPerUnit));
    }
    m_plotX = 0;
    // m_plotPos counts one ahead of the sample being plotted, so it starts at 1 while m_plotX
    // starts at 0.
    m_plotPos = 1;
    // Samples of several channels are interleaved with the highest channel first, so plotting
    // begins there and counts down.
    m_plotChannel = e.FileHeader.NumChannels - 1;
    e.Model.SampleCount = 0;
    // The membrane state before the sweep, which AbandonSweep puts back so that a failed sweep
    // leaves no trace in the next one.
    m_savedVm = e.Model.Vm;
    m_savedSuxM = e.Model.SuxM;
    m_savedSuxH = e.Model.SuxH;
    m_state = SweepState::RunSweep;
}

// Serves a sweep that failed in its computation or set-up. The run is ended and the state set
// before the warning, so everything is settled while the message is open.
void SweepController::AbandonSweep(const std::string& message) {
    Experiment& e = m_experiment;
    EndRun(SweepProgress::Stage::Failed);
    e.Model.Vm = m_savedVm;
    e.Model.SuxM = m_savedSuxM;
    e.Model.SuxH = m_savedSuxH;
    m_state = SweepState::ShowRecords;
    e.prompter().Warn(message);
}

// Computes the next piece of the sweep into the buffer. False means that AbandonSweep has already
// ended the sweep and changed the state, so callers must return at once.
bool SweepController::ComputeChunk() {
    Experiment& e = m_experiment;
    TFileHeader& header = e.FileHeader;
    SweepOutput output{e.SweepBuffer, e.Channel[0].UnitsPerLevel};
    ChunkResult chunk =
        ComputeSweepChunk(e.Model, e.Random, m_inputs, output, e.decimalSeparator());
    // A positive count comes from the chunk that ran the set-up. The conditions are captured at
    // that moment and kept until DoStoreSweep, so bath or drug changes made during the sweep do
    // not alter what is noted for it.
    if (chunk.SetupNumSamples > 0) {
        if (chunk.SetupNumSamples != header.NumSamples) {
            // Records of another length cannot join the work file, whose length the click
            // (or the first sweep of a series) fixed.
            AbandonSweep(
                "The sweep was stopped: the simulation time was changed after \"Do "
                "Sweep\" was pressed. No record was stored.");
            return false;
        }
        header.NumSamples = chunk.SetupNumSamples;
        header.NumChannels = 1;
        m_sweepConditions =
            e.Exercise.Shown(RecordConditions::Capture(e.Model, m_inputs.stimulusMode()));
        // Assigned last, because the assignment above replaces the whole structure.
        m_sweepConditions.Sequence = e.Sequence;
    }
    if (chunk.Fault) {
        AbandonSweep(chunk.FaultMessage);
        return false;
    }
    return true;
}

void SweepController::DoRunSweep() {
    Experiment& e = m_experiment;
    TFileHeader& header = e.FileHeader;
    if (!ComputeChunk())
        return;
    if (m_run.Pace == SweepPace::Fast) {
        // The chunks the live pace computes, one after the other: the sweep is complete when
        // the live plot would have reached the end of the record, and the membrane state it
        // leaves is the same.
        const int last = std::clamp(header.SamplesPerRecord - 1, 0, kLastSampleSlot - 1);
        while (e.SweepBuffer[last] == kUnfilled) {
            const int before = e.Model.SampleCount;
            if (!ComputeChunk())
                return;
            // No new sample was computed although the record is incomplete, so going on would loop
            // forever.
            if (e.Model.SampleCount == before) {
                RequestDisplay();  // a record that cannot be completed is not stored
                return;
            }
        }
        m_state = SweepState::StoreSweep;
        return;
    }

    const int channels = std::clamp(header.NumChannels, 1, kMaxChannels);
    const int lastSlot = static_cast<int>(e.SweepBuffer.size()) - 1;
    for (auto& points : m_livePoints)
        points.clear();
    // Plots sample m_plotPos - 1 only once the one after it is filled, and stops at the first
    // unfilled slot; the next tick resumes there.
    while (m_state == SweepState::RunSweep && m_plotPos <= lastSlot &&
           e.SweepBuffer[m_plotPos] != kUnfilled) {
        if (m_plotPos == 1) {
            m_display.EraseDisplay();
            m_display.InitDisplay();
            for (int ch = 0; ch < channels; ++ch) {
                m_display.DrawZeroLevelLine(ch, e.Channel[ch].ZeroLevel);
            }
            // The erase took the superimposed records and the cursor lines away: the next
            // redraw must be a full one.
            e.DisplayedRecords.NewDisplay = true;
        }
        const int i = m_plotPos - 1;
        const int ch = m_plotChannel;
        const ChannelView& channel = m_display.View().Channel[ch];
        float v = e.SweepBuffer[i];
        if (v < channel.yMin)
            v = channel.yMin;
        if (v > channel.yMax)
            v = channel.yMax;
        PixelPoint point = ChannelPoint(channel, m_plotX, v);
        // The first point of a channel has no predecessor, so the line starts at the point itself.
        if (m_plotX == 0)
            m_lastPoint[ch] = point;
        std::vector<PixelPoint>& points = m_livePoints[ch];
        // Each chunk begins with the last point of the chunk before, which joins the pieces into
        // one unbroken trace.
        if (points.empty())
            points.push_back(m_lastPoint[ch]);
        points.push_back(point);
        m_lastPoint[ch] = point;

        ++m_plotPos;
        // One step in x covers one sample of each channel. With 2 channels the order is 1, 0, then
        // x moves on and channel 1 follows.
        if (--m_plotChannel < 0) {
            m_plotChannel = channels - 1;
            m_plotX += 1;
        }
        if (m_plotPos >= header.SamplesPerRecord)
            m_state = SweepState::StoreSweep;
    }
    for (int ch = 0; ch < channels; ++ch) {
        // A line needs two points; a channel that got no new sample in this tick has none.
        if (m_livePoints[ch].size() >= 2)
            m_display.DrawLiveTrace(ch, m_livePoints[ch]);
    }

    // A long sweep says how far it has come.
    const double sweepSeconds =
        static_cast<double>(header.SamplesPerRecord) / kChunkSteps * kTickInterval / 1000.0;
    if (m_run.Sweeps > 0 && sweepSeconds > kLongSweepSeconds && header.SamplesPerRecord > 0) {
        // At position 250 of 1000 this gives 25. The product is formed in long long, so a long
        // record cannot overflow it, and the controls are told only when the whole percentage
        // changes.
        const int percent = static_cast<int>(std::min<long long>(
            100, static_cast<long long>(m_plotPos) * 100 / header.SamplesPerRecord));
        if (percent != m_progress.Percent)
            ShowRunning(percent);
    }
}

void SweepController::DoStoreSweep() {
    Experiment& e = m_experiment;
    TFileHeader& header = e.FileHeader;
    // Fields the sweep does not set keep what the current record's header holds.
    TRecordHeader record = e.CurrentRecord.Header;
    m_controls.SetRecordButtonEnabled(true);

    const int n = header.NumRecords + 1;
    record.Status = "ACCEPTED";
    record.RecType = "TEST";
    record.Number = static_cast<float>(n);
    record.SampleInterval = e.Model.dt;
    record.Ident = StoredNote(m_controls.RecordAnnotation());
    for (int ch = 0; ch < header.NumChannels && ch < kMaxChannels; ++ch) {
        record.ChannelVoltageRange[ch] = header.VoltageRange / e.Channel[ch].Gain;
    }
    // The header given to SaveRecord already counts the new record; the failure branch takes the
    // count back.
    header.NumRecords = n;
    // Cleared so that an error left by some earlier call is not given as the reason for this
    // failure.
    errno = 0;
    if (!SaveRecord(header, record, n, e.SweepBuffer)) {
        const int error = errno;
        // The record did not reach the file: it is not counted, so that no later read
        // presents the missing bytes as a record.
        header.NumRecords = n - 1;
        EndRun(SweepProgress::Stage::Failed);
        e.prompter().Warn(header.FileName + " Write - Failed " + WhyWriteFailed(error));
        m_state = SweepState::ShowRecords;
        return;
    }
    // The count reaches the file only after the record has, so the stored header does not announce
    // a record whose write failed.
    e.SaveFileHeader();
    e.NoteConditions(n, m_sweepConditions);
    // A sweep begun through StartSweep alone belongs to no run and is not counted.
    if (m_run.Sweeps > 0)
        ++m_run.Stored;

    // Selects the new record, which DoShowRecords then draws as the current one.
    SetRecordScroll(n, n);
    m_controls.ShowRecordNumber(n, n);
    header.RecordNum = n;
    header.Unsaved = true;
    m_state = SweepState::ShowRecords;
}

void SweepController::DoShowRecords() {
    Experiment& e = m_experiment;
    TFileHeader& header = e.FileHeader;
    if (header.NumRecords <= 0) {
        m_display.EraseDisplay();
        m_display.InitDisplay();
        if (m_scroll.Enabled) {
            m_scroll.Enabled = false;
            m_controls.ShowRecordScroll(m_scroll);
        }
        m_controls.ShowRecordNumber(0, 0);
        m_state = SweepState::Idle;
    } else {
        if (!m_scroll.Enabled) {
            m_scroll.Enabled = true;
            m_controls.ShowRecordScroll(m_scroll);
        }
        const int selected = m_scroll.Position;
        header.RecordNum = selected;
        const bool read = e.MakeCurrentRecord(selected);
        m_display.InitDisplay();
        // With automatic erasing the list is emptied first, so only the selected record is shown.
        // Otherwise it joins the records already displayed.
        if (m_controls.AutoErase()) {
            e.DisplayedRecords.NewDisplay = true;
            e.DisplayedRecords.Clear();
        }
        e.DisplayedRecords.UpdateDisplayedRecords(selected);
        // Passing the number spares a second read of the same record; 0 after a failed read makes
        // DisplayRecords try again itself.
        DisplayRecords(read ? selected : 0);
        m_controls.SetRecordAnnotation(ShownNote(e.CurrentRecord.Header.Ident));
        m_controls.ShowRecordNumber(header.RecordNum, header.NumRecords);
        m_state = SweepState::UpdateReadout;
        m_mouseButtonDown = false;
    }
    // A sweep that was abandoned or interrupted never reaches DoStoreSweep, so the button is
    // enabled again here.
    m_controls.SetRecordButtonEnabled(true);
}

void SweepController::DisplayRecords(int alreadyCurrent) {
    Experiment& e = m_experiment;
    TDisplayedRecords& list = e.DisplayedRecords;
    const int channels = std::clamp(e.FileHeader.NumChannels, 1, kMaxChannels);
    auto drawLines = [&] {
        m_display.DrawCursorLines();
        for (int ch = 0; ch < channels; ++ch)
            m_display.DrawZeroLevelLine(ch, e.Channel[ch].ZeroLevel);
    };

    if (list.NewDisplay) {
        m_display.EraseDisplay();
        for (int i = 0; i < TDisplayedRecords::kSlots; ++i) {
            // The screen has just been erased, so records marked as drawn must be plotted again;
            // the marker change lets the loop below do so.
            if (list.Records[i] > 0 && list.Markers[i] == TDisplayedRecords::OnDisplay) {
                list.Markers[i] = TDisplayedRecords::Erased;
            }
        }
    } else {
        // Drawing these lines twice takes them off the screen. After a full erase there is nothing
        // to remove, and drawing them here would make the call at the end wipe them out.
        drawLines();  // removes the lines of the previous redraw
    }
    // The list is filled from the front, and the first slot without a record number ends it. The
    // current record is only remembered here, while the others are plotted in aqua and marked, so
    // the next partial redraw skips them.
    for (int i = 0; i < TDisplayedRecords::kSlots && list.Records[i] > 0; ++i) {
        if (list.Markers[i] == TDisplayedRecords::OnDisplay)
            continue;
        if (list.Markers[i] == TDisplayedRecords::Current) {
            list.CurrentRecord = list.Records[i];
        } else {
            if (std::optional<Record> record = e.ReadRecord(list.Records[i]))
                m_display.PlotRecord(*record, kAqua);
            list.Markers[i] = TDisplayedRecords::OnDisplay;
        }
    }
    // The current record is drawn last, over the others.
    if ((alreadyCurrent > 0 && list.CurrentRecord == alreadyCurrent) ||
        e.MakeCurrentRecord(list.CurrentRecord)) {
        m_display.PlotRecord(e.CurrentRecord, kBlue);
    }
    m_display.DrawChannelNames();
    m_display.DrawBaseline();

    ChannelView& channel0 = m_display.View().Channel[0];
    // A zoom can leave the cursor outside the visible range; it then goes to the middle, for
    // instance to 499 for a range of 0 to 999.
    if (channel0.ReadoutCursor < channel0.xMin || channel0.ReadoutCursor > channel0.xMax) {
        channel0.ReadoutCursor =
            TruncToInt((static_cast<double>(channel0.xMin) + channel0.xMax) / 2);
    }
    drawLines();
    list.NewDisplay = false;
}

void SweepController::DoUpdateReadout() {
    Experiment& e = m_experiment;
    const int channels = std::clamp(e.FileHeader.NumChannels, 1, kMaxChannels);
    ChannelViews& views = m_display.View().Channel;
    ChannelView& channel0 = views[0];
    // Time counts from the zero-time cursor: with cursors at 150 and 50 and an interval of 0.0001
    // s it is 0.01 s, shown as 10.00 ms. It is negative when the readout cursor stands before the
    // zero.
    channel0.ReadoutTime =
        static_cast<float>((static_cast<double>(channel0.ReadoutCursor) - channel0.ZeroTimeCursor) *
                           e.CurrentRecord.Header.SampleInterval);
    const char sep = e.decimalSeparator();
    std::string timeLine = FormatNumbers("T= %5.2f ms", {channel0.ReadoutTime * 1000.0}, sep);
    std::string valueLine;
    const std::vector<int16_t>& samples = e.CurrentRecord.Samples;
    const long long lastSlot = static_cast<long long>(samples.size()) - 1;
    for (int ch = 0; ch < channels; ++ch) {
        const TChannel& channel = e.Channel[ch];
        ChannelView& view = views[ch];
        // All channels share the time of channel 0, whose cursor also picks their samples.
        view.ReadoutTime = channel0.ReadoutTime;
        // Follows the interleaving with the highest channel first: at cursor 10 with 2 channels,
        // channel 1 is read from index 20 and channel 0 from index 21. The clamp that follows
        // keeps a cursor beyond the end on the last sample.
        long long index =
            static_cast<long long>(channel0.ReadoutCursor) * channels + (channels - 1 - ch);
        // No record read yet: the readout reads level 0.
        int16_t v = lastSlot < 0 ? int16_t{0} : samples[std::clamp<long long>(index, 0, lastSlot)];
        // With level 200, zero level 0 and 0.5 units per level the value is 100.
        view.ReadoutValue = static_cast<float>((static_cast<double>(v) - channel.ZeroLevel) *
                                               channel.UnitsPerLevel);
        if (ch == 0)
            valueLine = FormatNumbers("Vm= %5.2f mV", {double(view.ReadoutValue)}, sep);
    }
    m_controls.ShowReadout(timeLine, valueLine);
    // The last step of each redraw; the next tick runs DoIdle, which continues a series.
    m_state = SweepState::Idle;
}

}  // namespace talvane
