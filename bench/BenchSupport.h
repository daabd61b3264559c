#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/Experiment.h"
#include "core/app/NullSweepView.h"
#include "core/app/Prompter.h"
#include "core/app/SweepController.h"
#include "core/app/WorkFile.h"
#include "core/model/SweepInputs.h"

namespace talvane::bench {

// Answers every question with Yes and keeps the warnings, so that a set-up that went wrong
// can stop the benchmark instead of timing a failure.
class BenchPrompter : public Prompter {
  public:
    void Warn(std::string_view text) override { warnings.emplace_back(text); }
    bool Ask(std::string_view, Tone) override { return true; }

    std::vector<std::string> warnings;
};

// The window's controls: nerve stimulus, the given "Simulation Time" (s).
class BenchInputs : public SweepInputs {
  public:
    StimulusMode stimulusMode() const override { return StimulusMode::Nerve; }
    float displayDuration() override { return duration; }
    void setDisplayDuration(float seconds) override { duration = seconds; }
    float stimulusAmplitude() override { return 2.0f; }
    float stimulusDuration() override { return 2.0f; }

    float duration = 0.012f;
};

// A window without a display whose "Display Auto Erase" the benchmark sets.
class QuietSweepView : public NullSweepView {
  public:
    bool AutoErase() override { return autoErase; }

    bool autoErase = true;
};

// Stops the benchmark program when a step failed: the figures would be meaningless, and a
// short run under CTest fails.
inline void Require(bool condition, const char* what, const BenchPrompter& prompter) {
    if (condition)
        return;
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    for (const std::string& warning : prompter.warnings)
        std::fprintf(stderr, "  warning: %s\n", warning.c_str());
    std::exit(1);
}

// Starts a new experiment whose records last `duration` seconds and records `count` sweeps
// into its work file through the sweep state machine, one tick at a time.
inline void RecordSweeps(Experiment& experiment, SweepController& controller, BenchInputs& inputs,
                         const BenchPrompter& prompter, float duration, int count) {
    inputs.duration = duration;
    controller.NewExperiment();
    for (int sweep = 0; sweep < count; ++sweep) {
        Require(controller.RequestSweep(), "Do Sweep", prompter);
        do {
            controller.Tick();
        } while (!controller.idle());
    }
    Require(experiment.FileHeader.NumRecords == count && prompter.warnings.empty(),
            "recording the sweeps", prompter);
}

// A private folder under the temporary folder, removed with its content at the end.
class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::path(TemporaryFolder()) / "talvane-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~BenchFolder() {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool valid() const { return !m_path.empty(); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

}  // namespace talvane::bench
