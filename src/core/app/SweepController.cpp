#include "core/app/SweepController.h"

#include <algorithm>
#include <cmath>

#include "core/datafile/DataFile.h"
#include "core/model/SweepComputation.h"
#include "core/model/SweepLength.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// Clears a flag on every way out of a scope.
class FlagReset {
  public:
    explicit FlagReset(bool& flag) : m_flag(flag) {}
    ~FlagReset() { m_flag = false; }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

  private:
    bool& m_flag;
};

}  // namespace

SweepController::SweepController(Experiment& experiment, SweepView& view, SweepInputs& inputs)
    : m_experiment(experiment), m_view(view), m_inputs(inputs) {}

void SweepController::Tick() {
    if (TimerBusy)
        return;
    if (DoubleClickSeen && m_experiment.MouseButtonDown) {
        m_experiment.MouseButtonDown = false;
        m_experiment.SweepState = ShowRecords;
    }
    DoubleClickSeen = false;
    TimerBusy = true;
    FlagReset busy(TimerBusy);
    switch (m_experiment.SweepState) {
        case StartSweep:
            DoStartSweep();
            break;
        case RunSweep:
            DoRunSweep();
            break;
        case StoreSweep:
            DoStoreSweep();
            break;
        case ShowRecords:
            DoShowRecords();
            break;
        case UpdateReadout:
            DoUpdateReadout();
            break;
        default:
            DoIdle();
            break;
    }
}

bool SweepController::RequestSweep() {
    Experiment& e = m_experiment;
    int n = QuantiseSweepLength(m_inputs.displayDuration(), e.Model.dt);
    if (n != e.FileHeader.NumSamples) {
        if (e.FileHeader.Unsaved &&
            !e.prompter().Ask("Un-saved records will be lost! Proceed?", Prompter::Tone::Warning)) {
            return false;
        }
        NewExperiment();
    }
    e.SweepState = StartSweep;
    m_view.SetRecordButtonEnabled(false);
    return true;
}

bool SweepController::RequestSweeps(int count) {
    m_sweepsLeft = 0;
    m_seriesLength = count > 1 ? count : 0;
    if (!RequestSweep()) {
        m_seriesLength = 0;
        return false;
    }
    if (m_seriesLength > 0) {
        m_sweepsLeft = count - 1;
        m_view.ShowSweepSeries(1, m_seriesLength);
    }
    return true;
}

void SweepController::NewExperiment() {
    float duration = m_inputs.displayDuration();
    bool created = m_experiment.NewExperiment(duration);
    m_inputs.setDisplayDuration(duration);
    m_view.ExperimentReset(created);
}

void SweepController::SelectRecord(int position) {
    m_scroll.Position = std::clamp(position, m_scroll.Min, std::max(m_scroll.Min, m_scroll.Max));
    m_view.ShowRecordScroll(m_scroll);
    m_experiment.SweepState = ShowRecords;
}

void SweepController::SetRecordScroll(int max, int position) {
    m_scroll.Min = 1;
    m_scroll.Max = std::max(max, 1);
    m_scroll.Position = std::clamp(position, 1, m_scroll.Max);
    m_view.ShowRecordScroll(m_scroll);
}

void SweepController::DoIdle() {
    TFileHeader& header = m_experiment.FileHeader;
    bool wanted = header.NumRecords > 0;
    if (m_scroll.Enabled != wanted) {
        m_scroll.Enabled = wanted;
        m_view.ShowRecordScroll(m_scroll);
    }
    if (header.HeaderChanged) {
        m_experiment.SaveFileHeader();
        header.HeaderChanged = false;
    }
    if (m_seriesLength > 0) {
        if (m_sweepsLeft > 0) {
            // The next sweep of the series starts as a click on "Do Sweep" would.
            int k = m_seriesLength - m_sweepsLeft + 1;
            --m_sweepsLeft;
            if (RequestSweep()) {
                m_view.ShowSweepSeries(k, m_seriesLength);
                return;
            }
            m_sweepsLeft = 0;
        }
        m_seriesLength = 0;
        m_view.ShowSweepSeries(0, 0);
    }
}

void SweepController::DoStartSweep() {
    Experiment& e = m_experiment;
    m_view.InitDisplay();
    std::fill(e.SweepBuffer.begin(), e.SweepBuffer.end(), kUnfilled);
    e.FileHeader.VoltageRange = 0.15f;
    for (int ch = 0; ch < e.FileHeader.NumChannels && ch < kMaxChannels; ++ch) {
        TChannel& channel = e.Channel[ch];
        channel.VoltsPerUnit = 0.001f;
        channel.Gain = 1.0f;
        channel.UnitsPerLevel = static_cast<float>(
            e.FileHeader.VoltageRange / (static_cast<double>(channel.VoltsPerUnit) * 2048.0));
    }
    PlotX = 0;
    PlotPos = 1;
    PlotChannel = e.FileHeader.NumChannels - 1;
    e.Model.SampleCount = 0;
    m_savedVm = e.Model.Vm;
    m_savedSuxM = e.Model.SuxM;
    m_savedSuxH = e.Model.SuxH;
    e.SweepState = RunSweep;
}

void SweepController::AbandonSweep(const std::string& message) {
    Experiment& e = m_experiment;
    m_sweepsLeft = 0;
    e.Model.Vm = m_savedVm;
    e.Model.SuxM = m_savedSuxM;
    e.Model.SuxH = m_savedSuxH;
    e.SweepState = ShowRecords;
    e.prompter().Warn(message);
}

void SweepController::DoRunSweep() {
    Experiment& e = m_experiment;
    TFileHeader& header = e.FileHeader;
    SweepOutput output{e.SweepBuffer, e.Channel[0].UnitsPerLevel};
    ChunkResult chunk =
        ComputeSweepChunk(e.Model, e.Random, m_inputs, output, e.decimalSeparator());
    if (chunk.SetupNumSamples > 0) {
        if (header.NumRecords > 0 && chunk.SetupNumSamples != header.NumSamples) {
            // Records of another length cannot join the work file.
            AbandonSweep(
                "The sweep was stopped: the simulation time was changed after \"Do "
                "Sweep\" was pressed. No record was stored.");
            return;
        }
        header.NumSamples = chunk.SetupNumSamples;
        header.NumChannels = 1;
        m_sweepConditions = RecordConditions::Capture(e.Model, m_inputs.stimulusMode());
    }
    if (chunk.Fault) {
        AbandonSweep(chunk.FaultMessage);
        return;
    }

    const int channels = std::clamp(header.NumChannels, 1, kMaxChannels);
    const int lastSlot = static_cast<int>(e.SweepBuffer.size()) - 1;
    for (auto& points : m_livePoints)
        points.clear();
    while (e.SweepState == RunSweep && PlotPos <= lastSlot && e.SweepBuffer[PlotPos] != kUnfilled) {
        if (PlotPos == 1) {
            m_view.EraseDisplay();
            m_view.InitDisplay();
            for (int ch = 0; ch < channels; ++ch) {
                m_view.DrawZeroLevelLine(ch, e.Channel[ch].ZeroLevel);
            }
            // The erase took the superimposed records and the cursor lines away: the next
            // redraw must be a full one.
            e.DisplayedRecords.NewDisplay = true;
        }
        const int i = PlotPos - 1;
        const int ch = PlotChannel;
        const TChannel& channel = e.Channel[ch];
        float v = e.SweepBuffer[i];
        if (v < channel.yMin)
            v = channel.yMin;
        if (v > channel.yMax)
            v = channel.yMax;
        PixelPoint point = ChannelPoint(channel, PlotX, v);
        if (PlotX == 0)
            LastPoint[ch] = point;
        std::vector<PixelPoint>& points = m_livePoints[ch];
        if (points.empty())
            points.push_back(LastPoint[ch]);
        points.push_back(point);
        LastPoint[ch] = point;

        ++PlotPos;
        if (--PlotChannel < 0) {
            PlotChannel = channels - 1;
            PlotX += 1;
        }
        if (PlotPos >= header.SamplesPerRecord)
            e.SweepState = StoreSweep;
    }
    for (int ch = 0; ch < channels; ++ch) {
        if (m_livePoints[ch].size() >= 2)
            m_view.DrawLiveTrace(ch, m_livePoints[ch]);
    }
}

void SweepController::DoStoreSweep() {
    Experiment& e = m_experiment;
    TFileHeader& header = e.FileHeader;
    TRecordHeader& record = e.RecordHeader;
    m_view.SetRecordButtonEnabled(true);

    const int n = header.NumRecords + 1;
    record.Status = "ACCEPTED";
    record.RecType = "TEST";
    record.Number = static_cast<float>(n);
    record.SampleInterval = e.Model.dt;
    record.Ident = m_view.RecordAnnotation().substr(0, 16);
    for (int ch = 0; ch < header.NumChannels && ch < kMaxChannels; ++ch) {
        record.ChannelVoltageRange[ch] = header.VoltageRange / e.Channel[ch].Gain;
    }
    header.NumRecords = n;
    if (!SaveRecord(header, record, n, e.SweepBuffer)) {
        // The record did not reach the file: it is not counted, so that no later read
        // presents the missing bytes as a record.
        header.NumRecords = n - 1;
        e.prompter().Warn(header.FileName + " Write - Failed ");
        e.SweepState = ShowRecords;
        return;
    }
    e.SaveFileHeader();
    e.Conditions.Set(n, m_sweepConditions);

    SetRecordScroll(n, n);
    m_view.ShowRecordNumber(n, n);
    header.RecordNum = n;
    header.Unsaved = true;
    e.SweepState = ShowRecords;
}

void SweepController::DoShowRecords() {
    Experiment& e = m_experiment;
    TFileHeader& header = e.FileHeader;
    if (header.NumRecords <= 0) {
        m_view.EraseDisplay();
        m_view.InitDisplay();
        if (m_scroll.Enabled) {
            m_scroll.Enabled = false;
            m_view.ShowRecordScroll(m_scroll);
        }
        e.SweepState = Idle;
    } else {
        if (!m_scroll.Enabled) {
            m_scroll.Enabled = true;
            m_view.ShowRecordScroll(m_scroll);
        }
        header.RecordNum = m_scroll.Position;
        e.LoadRecord(header.RecordNum);
        m_view.InitDisplay();
        if (m_view.AutoErase()) {
            e.DisplayedRecords.NewDisplay = true;
            e.DisplayedRecords.Clear();
        }
        e.DisplayedRecords.UpdateDisplayedRecords(header.RecordNum);
        DisplayRecords();
        m_view.SetRecordAnnotation(e.RecordHeader.Ident);
        m_view.ShowRecordNumber(header.RecordNum, header.NumRecords);
        e.SweepState = UpdateReadout;
        e.MouseButtonDown = false;
    }
    m_view.SetRecordButtonEnabled(true);
}

void SweepController::DisplayRecords() {
    Experiment& e = m_experiment;
    TDisplayedRecords& list = e.DisplayedRecords;
    const int channels = std::clamp(e.FileHeader.NumChannels, 1, kMaxChannels);
    auto drawLines = [&] {
        m_view.DrawCursorLines();
        for (int ch = 0; ch < channels; ++ch)
            m_view.DrawZeroLevelLine(ch, e.Channel[ch].ZeroLevel);
    };

    if (list.NewDisplay) {
        m_view.EraseDisplay();
        for (int i = 0; i < TDisplayedRecords::kSlots; ++i) {
            if (list.Records[i] > 0 && list.Markers[i] == TDisplayedRecords::OnDisplay) {
                list.Markers[i] = TDisplayedRecords::Erased;
            }
        }
    } else {
        drawLines();  // removes the lines of the previous redraw
    }
    for (int i = 0; i < TDisplayedRecords::kSlots && list.Records[i] > 0; ++i) {
        if (list.Markers[i] == TDisplayedRecords::OnDisplay)
            continue;
        bool loaded = e.LoadRecord(list.Records[i]);
        if (list.Markers[i] == TDisplayedRecords::Current) {
            list.CurrentRecord = list.Records[i];
        } else {
            e.Channel[0].Color = kAqua;
            if (loaded)
                m_view.PlotRecord();
            list.Markers[i] = TDisplayedRecords::OnDisplay;
        }
    }
    e.Channel[0].Color = kBlue;
    if (e.LoadRecord(list.CurrentRecord))
        m_view.PlotRecord();
    m_view.DrawChannelNames();
    m_view.DrawBaseline();

    TChannel& channel0 = e.Channel[0];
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
    TChannel& channel0 = e.Channel[0];
    channel0.ReadoutTime =
        static_cast<float>((static_cast<double>(channel0.ReadoutCursor) - channel0.ZeroTimeCursor) *
                           e.RecordHeader.SampleInterval);
    const char sep = e.decimalSeparator();
    std::string timeLine = FormatNumbers("T= %5.2f ms", {channel0.ReadoutTime * 1000.0}, sep);
    std::string valueLine;
    const int lastSlot = static_cast<int>(e.SweepBuffer.size()) - 1;
    for (int ch = 0; ch < channels; ++ch) {
        TChannel& channel = e.Channel[ch];
        channel.ReadoutTime = channel0.ReadoutTime;
        long long index =
            static_cast<long long>(channel0.ReadoutCursor) * channels + (channels - 1 - ch);
        int16_t v = e.SweepBuffer[std::clamp<long long>(index, 0, lastSlot)];
        channel.ReadoutValue = static_cast<float>((static_cast<double>(v) - channel.ZeroLevel) *
                                                  channel.UnitsPerLevel);
        if (ch == 0)
            valueLine = FormatNumbers("Vm= %5.2f mV", {double(channel.ReadoutValue)}, sep);
    }
    m_view.ShowReadout(timeLine, valueLine);
    e.SweepState = Idle;
}

}  // namespace talvane
