#pragma once

#include <span>
#include <string>

#include "core/app/SweepControls.h"
#include "core/display/TraceDrawing.h"

namespace talvane {

// A window without a display: the drawing calls draw nothing and the controls keep nothing,
// but for the record annotation field's text (" " at start, as the window's) and "Display Auto
// Erase" (checked). The command-line tool, the benchmarks and the tests start from it and
// override what they need.
class NullSweepView : public TraceDrawing, public SweepControls {
  public:
    // TraceDrawing
    DisplayView& View() override { return m_view; }
    void InitDisplay() override {}
    void EraseDisplay() override {}
    void DrawLiveTrace(int, std::span<const PixelPoint>) override {}
    void PlotRecord(const Record&, Rgb) override {}
    void DrawChannelNames() override {}
    void DrawBaseline() override {}
    void DrawZeroLevelLine(int, int) override {}
    void DrawCursorLines() override {}

    // SweepControls
    void SetRecordButtonEnabled(bool) override {}
    void ShowRecordScroll(const RecordScroll&) override {}
    void ShowRecordNumber(int, int) override {}
    std::string RecordAnnotation() override { return m_annotation; }
    void SetRecordAnnotation(const std::string& note) override { m_annotation = note; }
    void ShowIdentLine(const std::string&) override {}
    bool AutoErase() override { return true; }
    void ShowReadout(const std::string&, const std::string&) override {}
    void ShowSweepProgress(const SweepProgress&) override {}
    void ExperimentReset(bool) override {}

  private:
    DisplayView m_view;
    std::string m_annotation = " ";
};

}  // namespace talvane
