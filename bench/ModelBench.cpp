#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/model/Model.h"
#include "core/model/RandomDeviates.h"
#include "core/model/SweepComputation.h"
#include "core/model/SweepInputs.h"

namespace talvane {
namespace {

// The window's controls at their form defaults: 12 ms sweep, 2 nA for 2 ms.
class BenchInputs : public SweepInputs {
  public:
    explicit BenchInputs(StimulusMode mode) : m_mode(mode) {}
    StimulusMode stimulusMode() const override { return m_mode; }
    float displayDuration() override { return m_duration; }
    void setDisplayDuration(float seconds) override { m_duration = seconds; }
    float stimulusAmplitude() override { return 2.0f; }
    float stimulusDuration() override { return 2.0f; }

  private:
    StimulusMode m_mode;
    float m_duration = 0.012f;
};

constexpr float kUnitsPerLevel = 0.0732421875f;

// One 50-step call in the middle of a default nerve-stimulated sweep, around the action
// potential; the state is restored before each call so every call does the same work.
void BM_ComputeSweepChunk(benchmark::State& state) {
    TModel model;
    SetModelDefaults(model);
    RandomDeviates random;
    BenchInputs inputs(StimulusMode::Nerve);
    std::vector<int16_t> buffer(16384, 32767);
    SweepOutput output{buffer, kUnitsPerLevel};
    for (int call = 0; call < 3; ++call) {
        ComputeSweepChunk(model, random, inputs, output, '.');
    }
    const TModel start = model;
    const RandomDeviates startRandom = random;
    int64_t steps = 0;
    for (auto _ : state) {
        model = start;
        random = startRandom;
        const ChunkResult result = ComputeSweepChunk(model, random, inputs, output, '.');
        steps += result.StepsComputed;
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_ComputeSweepChunk);

// A whole default 1024-sample sweep as the caller runs it: 21 calls from SampleCount 0.
void BM_DefaultSweep(benchmark::State& state) {
    TModel model;
    SetModelDefaults(model);
    RandomDeviates random;
    BenchInputs inputs(StimulusMode::Nerve);
    std::vector<int16_t> buffer(16384, 32767);
    SweepOutput output{buffer, kUnitsPerLevel};
    const TModel start = model;
    int64_t steps = 0;
    for (auto _ : state) {
        model = start;
        model.SampleCount = 0;
        for (int call = 0; call < 21; ++call) {
            steps += ComputeSweepChunk(model, random, inputs, output, '.').StepsComputed;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_DefaultSweep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talvane
