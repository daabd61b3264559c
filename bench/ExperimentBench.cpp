#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "core/app/ExperimentFile.h"

namespace talvane::bench {
namespace {

constexpr int kRecords = 1000;
constexpr float kDuration = 0.012f;  // s: records of 1024 samples

// One experiment with its window stand-ins, reset as the window's creation resets it.
struct Session {
    Session() { controller.NewExperiment(); }

    BenchPrompter prompter;
    Experiment experiment{prompter, '.'};
    BenchInputs inputs;
    QuietSweepView view;
    SweepController controller{experiment, view, view, inputs};
};

// An experiment of 1000 default records and, in a private folder, the experiment file it was
// saved to. Made once, on first use.
struct SavedExperiment {
    SavedExperiment() {
        Require(folder.valid(), "creating the temporary folder", source.prompter);
        RecordSweeps(source.experiment, source.controller, source.inputs, source.prompter,
                     kDuration, kRecords);
        Require(SaveExperimentAs(source.experiment, path), "saving the experiment",
                source.prompter);
    }

    BenchFolder folder;
    std::string path = folder.file("experiment.qel");
    Session source;
};

SavedExperiment& Saved() {
    static SavedExperiment saved;
    return saved;
}

void SetCounts(benchmark::State& state, const TFileHeader& header) {
    state.SetItemsProcessed(state.iterations() * header.NumRecords);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(header.NumRecords) *
                            header.RecordSize);
}

// "Save Experiment": the work file's 1000 records copied to a new file beside the target,
// flushed to the disk and renamed over the previous copy.
void BM_SaveExperimentAs(benchmark::State& state) {
    SavedExperiment& saved = Saved();
    Session& session = saved.source;
    const std::string target = saved.folder.file("copy.qel");
    for (auto _ : state) {
        Require(SaveExperimentAs(session.experiment, target), "SaveExperimentAs", session.prompter);
    }
    SetCounts(state, session.experiment.FileHeader);
}
BENCHMARK(BM_SaveExperimentAs)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Load Experiment": the 1000 records read from the file into a fresh work file.
void BM_LoadExperimentFile(benchmark::State& state) {
    SavedExperiment& saved = Saved();
    Session session;
    for (auto _ : state) {
        const bool loaded = LoadExperimentFile(session.experiment, session.controller, saved.path);
        Require(loaded && session.experiment.FileHeader.NumRecords == kRecords &&
                    session.prompter.warnings.empty(),
                "LoadExperimentFile", session.prompter);
    }
    SetCounts(state, session.experiment.FileHeader);
}
BENCHMARK(BM_LoadExperimentFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace talvane::bench
