#pragma once

#include <span>

#include "core/datafile/DataRecords.h"
#include "core/datafile/Record.h"
#include "core/display/DisplayView.h"
#include "core/display/TraceGeometry.h"

namespace talvane {

// What the sweep state machine draws on the trace display. The display owns its view (ranges,
// frames, scales, cursors: DisplayView) and lays out the frames; the calibration, names and
// zero levels are the experiment's channel table, which it only reads.
class TraceDrawing {
  public:
    virtual ~TraceDrawing() = default;

    // What this display shows. The sweep state machine sets its ranges and cursors.
    virtual DisplayView& View() = 0;

    virtual void InitDisplay() = 0;   // lays out the frames, writes the time labels and names
    virtual void EraseDisplay() = 0;  // fills the display with white
    // A polyline of the live sweep, in the channel's colour.
    virtual void DrawLiveTrace(int channel, std::span<const PixelPoint> points) = 0;
    // A record, every channel in `colour`, clipped to the frames.
    virtual void PlotRecord(const Record& record, Rgb colour) = 0;
    virtual void DrawChannelNames() = 0;
    virtual void DrawBaseline() = 0;  // dotted line at 0 mV, in the colour of the last record
    // Exclusive-or lines: drawing them a second time removes them.
    virtual void DrawZeroLevelLine(int channel, int level) = 0;
    virtual void DrawCursorLines() = 0;  // readout and t0 cursors, no previous position
};

}  // namespace talvane
