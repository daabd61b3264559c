/*
 * Stands in for a window in tests: each override stores what it was given in a public member,
 * which a test reads afterwards. The calls list keeps the relative order of the drawing requests
 * logged there, while other members hold the latest value, a running total or a full history.
 * Annotation and autoErase also work the other way, as answers a test can set beforehand.
 */
#pragma once

#include <string>
#include <vector>

#include "core/app/NullSweepView.h"

namespace talvane::testing {

// A window without a display that records what the sweep state machine asked of it.
class RecordingSweepView : public NullSweepView {
  public:
    void InitDisplay() override { calls.push_back("InitDisplay"); }
    void EraseDisplay() override { calls.push_back("EraseDisplay"); }
    void DrawLiveTrace(int, std::span<const PixelPoint> points) override {
        // Joining n points takes n - 1 segments, so 3 points add 2. Live drawing is only totalled
        // here and leaves no entry in calls.
        liveSegments += static_cast<int>(points.size()) - 1;
    }
    void PlotRecord(const Record& record, Rgb colour) override {
        calls.push_back("PlotRecord");
        // Only the number and colour are copied, so the record need not outlive the call.
        plotted.push_back({static_cast<int>(record.Header.Number), colour});
    }
    // Logged without the "Draw" of the method name, so tests must compare against this shorter
    // text.
    void DrawZeroLevelLine(int, int) override { calls.push_back("ZeroLevelLine"); }
    void DrawCursorLines() override { calls.push_back("CursorLines"); }
    void SetRecordButtonEnabled(bool enabled) override { recordButtonEnabled = enabled; }
    void ShowRecordScroll(const RecordScroll& s) override { scroll = s; }
    void ShowRecordNumber(int record, int count) override {
        shownRecord = record;
        shownCount = count;
    }
    std::string RecordAnnotation() override { return annotation; }
    void SetRecordAnnotation(const std::string& note) override { annotation = note; }
    void ShowIdentLine(const std::string& text) override { identLine = text; }
    bool AutoErase() override { return autoErase; }
    void ShowReadout(const std::string& time, const std::string& value) override {
        readout = {time, value};
    }
    void ShowSweepProgress(const SweepProgress& p) override { progress.push_back(p); }
    void ExperimentReset(bool created) override {
        ++resets;
        lastResetCreated = created;
    }

    // A record drawn: its number (from its header) and its colour.
    struct Plotted {
        int Number = 0;
        Rgb Colour;
        // Lets a test compare the whole plotted list with an expected one.
        friend bool operator==(const Plotted&, const Plotted&) = default;
    };

    std::vector<std::string> calls;
    std::vector<Plotted> plotted;
    int liveSegments = 0;
    bool recordButtonEnabled = true;
    RecordScroll scroll;
    int shownRecord = 0, shownCount = 0;
    std::string annotation = " ";
    std::string identLine;
    bool autoErase = true;
    // Empty until the first readout, then the time text followed by the value text.
    std::vector<std::string> readout;
    std::vector<SweepProgress> progress;
    int resets = 0;
    bool lastResetCreated = false;
};

}  // namespace talvane::testing
