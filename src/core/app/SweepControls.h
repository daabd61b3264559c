#pragma once

#include <string>

#include "core/app/SweepProgress.h"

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
    // edRecordNum: the record shown and the number of records; 0 and 0 when there is none.
    virtual void ShowRecordNumber(int recordNum, int numRecords) = 0;
    virtual std::string RecordAnnotation() = 0;  // EdRecord's text
    // EdRecord shows a record's note, without its padding (ShownNote).
    virtual void SetRecordAnnotation(const std::string& note) = 0;
    // edIdentLine shows the file header's identification line, which already holds `text`.
    virtual void ShowIdentLine(const std::string& text) = 0;
    virtual bool AutoErase() = 0;  // "Display Auto Erase"
    virtual void ShowReadout(const std::string& timeLine, const std::string& valueLine) = 0;
    // How far the sweeps of the last click of "Do Sweep" have come.
    virtual void ShowSweepProgress(const SweepProgress& progress) = 0;
    // After a new-experiment reset: caption and readout cleared; `workFileCreated` false asks
    // the window to close.
    virtual void ExperimentReset(bool workFileCreated) = 0;
};

}  // namespace talvane
