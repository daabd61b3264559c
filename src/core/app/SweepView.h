#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/datafile/DataRecords.h"
#include "core/display/TraceGeometry.h"

namespace talvane {

// The record scroll bar, kept by the sweep controller and mirrored by the window.
struct RecordScroll {
    int Min = 1;
    int Max = 1;
    int Position = 1;
    bool Enabled = true;
};

// What the sweep state machine asks of the window: drawing on the trace display and the
// controls it updates or reads. The command-line tool implements it without a display.
class SweepView {
  public:
    virtual ~SweepView() = default;

    // Trace display. Channel frames and scales live in the experiment's channel table.
    virtual void InitDisplay() = 0;   // lays out the frames, writes the time labels and names
    virtual void EraseDisplay() = 0;  // fills the display with white
    // A polyline of the live sweep, in the channel's colour.
    virtual void DrawLiveTrace(int channel, std::span<const PixelPoint> points) = 0;
    // The record in the sweep buffer, in channel 0's colour, clipped to the frames.
    virtual void PlotRecord() = 0;
    virtual void DrawChannelNames() = 0;
    virtual void DrawBaseline() = 0;  // dotted line at 0 mV
    // Exclusive-or lines: drawing them a second time removes them.
    virtual void DrawZeroLevelLine(int channel, int level) = 0;
    virtual void DrawCursorLines() = 0;  // readout and t0 cursors, no previous position

    // Controls.
    virtual void SetRecordButtonEnabled(bool enabled) = 0;  // "Do Sweep"
    virtual void ShowRecordScroll(const RecordScroll& scroll) = 0;
    virtual void ShowRecordNumber(int recordNum, int numRecords) = 0;  // edRecordNum
    virtual std::string RecordAnnotation() = 0;                        // EdRecord's text
    virtual void SetRecordAnnotation(const std::string& ident) = 0;
    virtual bool AutoErase() = 0;  // "Display Auto Erase"
    virtual void ShowReadout(const std::string& timeLine, const std::string& valueLine) = 0;
    // Progress of a series of sweeps: sweep k of n has started; n = 0 when the series ended.
    virtual void ShowSweepSeries(int k, int n) = 0;
    // After a new-experiment reset: caption and readout cleared; `workFileCreated` false asks
    // the window to close.
    virtual void ExperimentReset(bool workFileCreated) = 0;
};

}  // namespace talvane
