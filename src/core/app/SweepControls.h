#pragma once

#include <string>

namespace talvane {

// The record scroll bar, kept by the sweep controller and mirrored by the window.
struct RecordScroll {
    int Min = 1;
    int Max = 1;
    int Position = 1;
    bool Enabled = true;
};

// The window's controls as the sweep state machine updates and reads them. The trace display
// is a TraceDrawing of its own.
class SweepControls {
  public:
    virtual ~SweepControls() = default;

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
