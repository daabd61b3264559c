/*
 * Runs the sweep computation as its caller would: a Bench holds one model, generator, set of
 * controls and sample buffer, and calls ComputeSweepChunk repeatedly. A call at SampleCount 0
 * first sets up the sweep; calls then compute up to 50 steps and continue at SampleCount.
 * Potential, drug gates and generator carry over from sweep to sweep, so the order of calls
 * matters. The tests look at the state after single steps or at the buffer after whole sweeps,
 * covering stimulation, drugs, clamping, buffer limits, faults and repeatability.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/Drugs.h"
#include "core/model/FakeSweepInputs.h"
#include "core/model/Model.h"
#include "core/model/RandomDeviates.h"
#include "core/model/SweepComputation.h"

namespace talvane {
namespace {

using testing::FakeSweepInputs;

// Marks a slot that has not been written. Samples are clamped to 32766 at most, so a computed
// sample cannot be mistaken for it.
constexpr int16_t kUnfilled = 32767;
constexpr float kUnitsPerLevel = 0.0732421875f;  // mV per level, as set at every sweep start

// One experiment: the model, the generator, the controls and the sweep buffer.
struct Bench {
    TModel model;
    RandomDeviates random;
    FakeSweepInputs inputs;
    // The parentheses matter: braces would make a vector of the two elements 16384 and 32767.
    std::vector<int16_t> buffer = std::vector<int16_t>(16384, kUnfilled);

    Bench() { SetModelDefaults(model); }

    // Offers the whole buffer; the model's SampleCount decides where writing begins.
    ChunkResult Chunk() {
        SweepOutput output{buffer, kUnitsPerLevel};
        return ComputeSweepChunk(model, random, inputs, output, '.');
    }
    // Exactly one step: the buffer offered ends at the next slot.
    ChunkResult Step() {
        SweepOutput output{std::span<int16_t>(buffer).first(model.SampleCount + 1), kUnitsPerLevel};
        return ComputeSweepChunk(model, random, inputs, output, '.');
    }
    // Resets the buffer and the sample index only. Index 0 makes the next call run the set-up; the
    // potential, the concentrations and the generator stay as they are.
    void StartSweep() {
        std::fill(buffer.begin(), buffer.end(), kUnfilled);
        model.SampleCount = 0;
    }
    // A whole sweep of 21 calls, as the caller makes for 1024 samples.
    void Sweep() {
        // 21 calls of 50 steps compute 1050 samples, because a call does not stop at the 1024 the
        // set-up reported. The ASSERT below leaves Sweep but not the test that called it.
        StartSweep();
        for (int call = 0; call < 21; ++call) {
            const ChunkResult result = Chunk();
            ASSERT_FALSE(result.Fault) << result.FaultMessage;
        }
    }
    // Both ends are included, hence the + 1. The range has to be filled already: an unfilled slot
    // would count as about 2400 mV.
    double MaxMillivolts(int first, int last) const {
        return *std::max_element(buffer.begin() + first, buffer.begin() + last + 1) *
               static_cast<double>(kUnitsPerLevel);
    }
};

// The end-plate current of the miniature events alone, at the potential v of the step's start.
float MiniCurrent(const TModel& m, float v) {
    // Computed in double and rounded once, so the tests can compare it exactly with IEPC. A caller
    // must save Vm before the step, because the step replaces it, but read GEPC and SuxH
    // afterwards.
    return static_cast<float>((static_cast<double>(v) - m.EEPC) * m.GEPC * m.SuxH);
}

TEST(ComputeSweepChunk, FirstCallSetsUpThenComputes50Samples) {
    Bench b;
    b.StartSweep();
    ChunkResult result = b.Chunk();
    EXPECT_FALSE(result.Fault);
    EXPECT_EQ(result.FaultMessage, "");
    EXPECT_EQ(result.SetupNumSamples, 1024);
    EXPECT_EQ(result.StepsComputed, 50);
    EXPECT_EQ(b.model.SampleCount, 50);
    EXPECT_NE(b.buffer[49], kUnfilled);
    EXPECT_EQ(b.buffer[50], kUnfilled);
    // Right after the defaults: trunc(-84.19 mV / 0.0732421875 mV) = -1149.
    EXPECT_NEAR(b.buffer[0], -1149, 2);
    EXPECT_NEAR(b.model.SweepTime, 50 * 1e-5, 1e-9);

    // A sweep in progress is not set up again; SetupNumSamples is 0 for such calls.
    result = b.Chunk();
    EXPECT_EQ(result.SetupNumSamples, 0);
    EXPECT_EQ(result.StepsComputed, 50);
    EXPECT_EQ(b.model.SampleCount, 100);
}

// In the full buffer slot 16383 is never written. From 16350 there is room for 16383 - 16350 = 33
// steps, and from 16333 for exactly 50. An index at or past the last slot, or a negative one,
// computes nothing.
TEST(ComputeSweepChunk, StopsAtTheLastSlot) {
    const struct {
        int start;
        int steps;
    } cases[] = {{16350, 33}, {16333, 50}, {16382, 1}, {16383, 0}, {20000, 0}, {-5, 0}};
    for (const auto& c : cases) {
        Bench b;
        ASSERT_FALSE(b.Chunk().Fault);  // set up a sweep
        b.model.SampleCount = c.start;
        b.model.SweepTime = 0.005f;
        const std::vector<int16_t> before = b.buffer;
        const ChunkResult result = b.Chunk();
        EXPECT_EQ(result.StepsComputed, c.steps) << c.start;
        EXPECT_EQ(result.SetupNumSamples, 0);
        for (int i = 0; i < 16384; ++i) {
            const bool written = c.steps > 0 && i >= c.start && i < c.start + c.steps;
            // Checks both directions: the expected slots changed and no other did. This works
            // because the target slots hold the marker, which no sample equals.
            ASSERT_EQ(b.buffer[i] != before[i], written) << "start " << c.start << " slot " << i;
        }
        EXPECT_EQ(b.buffer[16383], kUnfilled);
    }
}

// A shorter buffer is filled to its own end: all 10 slots are used, and none is held back as in
// the full-size one.
TEST(ComputeSweepChunk, NeverWritesPastTheBufferItIsGiven) {
    Bench b;
    std::vector<int16_t> small(10, kUnfilled);
    SweepOutput output{small, kUnitsPerLevel};
    const ChunkResult result = ComputeSweepChunk(b.model, b.random, b.inputs, output, '.');
    EXPECT_EQ(result.StepsComputed, 10);
    EXPECT_EQ(b.model.SampleCount, 10);
}

// Three sweeps follow one another without a reset, so a slow drift would show. The 4 mV leave room
// for noise and miniature events.
TEST(ComputeSweepChunk, RestingFibreStaysNearRest) {
    Bench b;
    for (int sweep = 0; sweep < 3; ++sweep) {
        b.Sweep();
        for (int i = 0; i < 1050; ++i) {
            ASSERT_NEAR(b.buffer[i] * kUnitsPerLevel, -84.19, 4.0) << "sweep " << sweep << " " << i;
        }
        EXPECT_EQ(b.buffer[1050], kUnfilled);
        EXPECT_EQ(b.model.IStim, 0.0f);
        EXPECT_NEAR(b.model.Vm, -0.0842, 0.002);
    }
}

// The stimulus delay is a tenth of the sweep, 1.024 ms. At 10 us per step, step 102 is at 1.02 ms
// and step 103 at 1.03 ms, so 103 is the first one after it.
TEST(ComputeSweepChunk, NerveStimulusFiresAnActionPotential) {
    Bench b;
    b.inputs.Mode = StimulusMode::Nerve;
    b.StartSweep();
    double peak = -1.0;
    for (int k = 0; k < 1024; ++k) {
        // The end-plate current is formed from the potential before the step.
        const float v = b.model.Vm;
        ASSERT_FALSE(b.Step().Fault);
        ASSERT_GE(b.model.NaM, 0.0f);
        ASSERT_LE(b.model.NaM, 1.0f);
        ASSERT_GE(b.model.NaH, 0.0f);
        ASSERT_LE(b.model.NaH, 1.0f);
        ASSERT_GE(b.model.KN, 0.0f);
        ASSERT_LE(b.model.KN, 1.0f);
        if (k < 103) {
            ASSERT_EQ(b.model.IEPC, MiniCurrent(b.model, v)) << k;  // before the stimulus
        } else if (k < 110) {
            ASSERT_NE(b.model.IEPC, MiniCurrent(b.model, v)) << k;
        }
        peak = std::max(peak, static_cast<double>(b.model.Vm));
    }
    EXPECT_GT(b.model.NumQuanta, 50.0f);
    EXPECT_GT(peak, 0.02);                        // overshoot
    EXPECT_LT(b.MaxMillivolts(0, 100), -80.0);    // nothing before the stimulus
    EXPECT_GT(b.MaxMillivolts(103, 400), 20.0);   //
    EXPECT_LT(b.MaxMillivolts(1000, 1023), -70);  // repolarised
}

// The evoked response must be visible yet too small to start an action potential. Sample 100
// serves as rest because it precedes the stimulus at 103.
TEST(ComputeSweepChunk, TubocurarineLeavesAnEndPlatePotential) {
    Bench b;
    b.inputs.Mode = StimulusMode::Nerve;
    b.model.TubConc = 2e-6f;  // end-plate conductance divided by 17
    b.Sweep();
    const double rest = b.buffer[100] * kUnitsPerLevel;
    const double peak = b.MaxMillivolts(103, 600);
    EXPECT_GT(peak - rest, 2.0);
    EXPECT_LT(peak, -50.0);  // below threshold
}

// Relies on the controls starting without a stimulus. The current must equal that of the miniature
// events at every step, so any evoked part would show.
TEST(ComputeSweepChunk, NoStimulusMeansNoEvokedOrStimulusCurrent) {
    Bench b;
    b.model.KOut = 20.0f;  // many miniature events
    b.StartSweep();
    int withMini = 0;
    for (int k = 0; k < 1024; ++k) {
        const float v = b.model.Vm;
        ASSERT_FALSE(b.Step().Fault);
        ASSERT_EQ(b.model.IStim, 0.0f);
        ASSERT_EQ(b.model.IEPC, MiniCurrent(b.model, v)) << k;
        withMini += b.model.GEPC > 0.0f ? 1 : 0;
    }
    // Without enough steps that have an open conductance the comparison above would mostly be of
    // zeros.
    EXPECT_GT(withMini, 500);
}

TEST(ComputeSweepChunk, MuscleStimulusCoversItsWindowBothEndsIncluded) {
    Bench b;
    b.inputs.Mode = StimulusMode::Muscle;
    b.StartSweep();
    for (int k = 0; k < 400; ++k) {
        const float v = b.model.Vm;
        ASSERT_FALSE(b.Step().Fault);
        // The window runs from 1.024 ms to 1.024 + 2 = 3.024 ms, so steps 103 (1.03 ms) to 302
        // (3.02 ms) carry current, 200 in all.
        const bool inWindow = k >= 103 && k <= 302;
        ASSERT_EQ(b.model.IStim, inWindow ? 2e-9f : 0.0f) << "sample " << k;
        ASSERT_EQ(b.model.IEPC, MiniCurrent(b.model, v));  // no evoked current
    }
}

TEST(ComputeSweepChunk, StimulusModeChangeActsFromTheNextCall) {
    Bench b;
    b.inputs.Mode = StimulusMode::Muscle;
    b.StartSweep();
    for (int call = 0; call < 3; ++call) {
        b.Chunk();
    }
    EXPECT_EQ(b.model.IStim, 2e-9f);  // sample 149
    // Sample 150 is still inside the window that ends at 302, so the zero below comes from the new
    // mode and not from the time.
    b.inputs.Mode = StimulusMode::None;
    b.Step();
    EXPECT_EQ(b.model.IStim, 0.0f);
}

// Gate rates at V = -50 mV, where 1e5 v / (exp(v / 0.01) - 1) is 0 / 0.
TEST(ComputeSweepChunk, MinusFiftyMillivoltsUsesTheLimitingRates) {
    // The limit is taken as the mean of the rates 0.1 mV to either side. For v = +0.0001 V and
    // -0.0001 V the formula gives about 995 and 1005, whose mean is 1000.008; alphaN is a tenth of
    // that.
    const double alphaM = 5.0 * (1.0 / (std::exp(0.01) - 1.0) - 1.0 / (std::exp(-0.01) - 1.0));
    const double alphaN = 0.5 * (1.0 / (std::exp(0.01) - 1.0) - 1.0 / (std::exp(-0.01) - 1.0));
    EXPECT_NEAR(alphaM, 1000.008, 1e-3);
    EXPECT_NEAR(alphaN, 100.0008, 1e-4);

    Bench b;
    // Uses up the first step, which would otherwise replace the gates set below by their steady
    // state.
    ASSERT_FALSE(b.Step().Fault);  // set up
    b.model.Vm = -0.05f;
    b.model.NaM = 0.0f;
    b.model.KN = 0.0f;
    ASSERT_FALSE(b.Step().Fault);
    // From a closed gate the step m + (alpha (1 - m) - beta m) dt leaves only alpha x dt, about
    // 0.01 here.
    EXPECT_EQ(b.model.NaM, static_cast<float>(alphaM * static_cast<double>(b.model.dt)));
    EXPECT_EQ(b.model.KN, static_cast<float>(alphaN * static_cast<double>(b.model.dt)));

    // At the first step the gates start from their steady state at that potential.
    b.StartSweep();
    // Set after StartSweep and before the step: the set-up leaves Vm alone and the gates are then
    // derived from it.
    b.model.Vm = -0.05f;
    ASSERT_FALSE(b.Step().Fault);
    // betaN is about 110.3, so the gate starts at 100 / (100 + 110.3) = 0.4755. The first step
    // then also integrates once from there, which the last expectation includes.
    const double betaN = 125.0 * std::exp(-0.01 / 0.08);
    const float kn0 = static_cast<float>(alphaN / (alphaN + betaN));
    EXPECT_EQ(b.model.KN, static_cast<float>(kn0 + ((1.0 - kn0) * alphaN - betaN * kn0) *
                                                       static_cast<double>(b.model.dt)));
}

// SuxH neither recovers nor falls while no drug is present, so a value below 1 lasts through the
// sweep.
TEST(ComputeSweepChunk, WithoutSuxamethoniumDesensitisationStays) {
    Bench b;
    b.model.SuxH = 0.7f;
    b.Sweep();
    EXPECT_EQ(b.model.SuxM, 0.0f);
    EXPECT_EQ(b.model.SuxH, 0.7f);
    EXPECT_EQ(b.model.GSux, 0.0f);
    EXPECT_EQ(b.model.ISux, 0.0f);
}

TEST(ComputeSweepChunk, SuxamethoniumAtItsKdOpensWithTimeConstantOneAndAQuarterSeconds) {
    Bench b;
    b.model.SUXConc = b.model.SUXKd;
    b.Sweep();  // 1050 steps of 10 us
    // At its Kd the drug occupies half the sites, so SuxM heads for 0.5. After 0.0105 s it has
    // reached 0.5 x (1 - exp(-0.0084)) = 0.0042.
    const double t = 1050 * 1e-5;
    EXPECT_NEAR(b.model.SuxM, 0.5 * (1.0 - std::exp(-t / 1.25)), 1e-6);
    EXPECT_LT(b.model.SuxH, 1.0f);
    EXPECT_GT(b.model.GSux, 0.0f);

    // Sweeps later the end-plate is depolarised and desensitising; a wash closes it at once.
    for (int sweep = 0; sweep < 20; ++sweep) {
        b.Sweep();
    }
    EXPECT_GT(b.model.SuxM, 0.05f);
    EXPECT_LT(b.model.SuxH, 0.97f);
    RemoveAllDrugs(b.model);
    b.Sweep();
    EXPECT_EQ(b.model.GSux, 0.0f);
}

// Levels are truncated toward zero and then clamped: 2399.8 mV / 0.0732421875 mV = 32765.3 becomes
// 32765. The upper limit is 32766 to keep 32767 free as the marker; the lower one is the full
// -32768.
TEST(ComputeSweepChunk, SamplesAreClampedBelowTheUnfilledMarker) {
    const struct {
        float vm;             // V
        float unitsPerLevel;  // mV
        int16_t sample;
    } cases[] = {{3.0f, kUnitsPerLevel, 32766},     // 40960 levels
                 {2.3998f, kUnitsPerLevel, 32765},  //
                 {-0.05f, 0.001f, -32768},          // -50000 levels
                 {-0.03125f, 0.0009765625f, -32000},
                 {-0.03f, 0.001f, -29999}};  // -29999.99...: truncated toward zero
    for (const auto& c : cases) {
        Bench b;
        ASSERT_FALSE(b.Step().Fault);
        b.model.Vm = c.vm;
        b.model.NoiseCurrent = 0.0f;
        b.model.GNaMax = b.model.GKMax = b.model.GCl = 0.0f;
        // MiniHigh is the index of the last event, so -1 means none.
        b.model.MiniHigh = -1;  // no current at all: Vm holds
        // The first step has used index 0, so this call writes slot 1 and ends there.
        std::vector<int16_t> slots(2, kUnfilled);
        SweepOutput output{slots, c.unitsPerLevel};
        ASSERT_FALSE(ComputeSweepChunk(b.model, b.random, b.inputs, output, '.').Fault);
        // Clamping applies to the stored sample, not to the potential.
        EXPECT_EQ(b.model.Vm, c.vm);
        EXPECT_EQ(slots[1], c.sample) << c.vm;
    }
}

TEST(ComputeSweepChunk, SetupFaultComputesNothing) {
    Bench b;
    b.model.KOut = 0.0f;
    b.StartSweep();
    const ChunkResult result = b.Chunk();
    EXPECT_TRUE(result.Fault);
    EXPECT_EQ(result.FaultMessage,
              "The sweep was stopped: an external K+ concentration of 0 mM leaves the K+ reversal "
              "potential undefined.");
    EXPECT_EQ(result.StepsComputed, 0);
    EXPECT_EQ(result.SetupNumSamples, 0);
    // The index stays at 0, so the next call tries the set-up again.
    EXPECT_EQ(b.model.SampleCount, 0);
    EXPECT_EQ(b.buffer[0], kUnfilled);
}

struct StepFaultCase {
    const char* name;
    float TModel::*field;
    float value;
};

class StepFaultTest : public ::testing::TestWithParam<StepFaultCase> {};

// A per-step term that becomes undefined stops the call before the sample is written.
TEST_P(StepFaultTest, StopsBeforeWritingTheSample) {
    const StepFaultCase c = GetParam();
    Bench b;
    b.StartSweep();
    ASSERT_FALSE(b.Chunk().Fault);
    ASSERT_FALSE(b.Chunk().Fault);
    // Changed in mid-sweep so that the per-step check is what catches it. Some of these values,
    // such as 3,4-diaminopyridine at minus its Kd, would already be refused by the set-up.
    b.model.*c.field = c.value;
    ChunkResult result;
    int callStart = 0;
    for (int call = 0; call < 40 && !result.Fault; ++call) {
        // Kept so that the steps of the failing call can be told from those of earlier calls.
        callStart = b.model.SampleCount;
        result = b.Chunk();
    }
    ASSERT_TRUE(result.Fault);
    EXPECT_EQ(result.FaultMessage,
              "The sweep was stopped: the membrane potential is no longer a number. Check the ion "
              "concentrations and drugs.");
    const int k = b.model.SampleCount;
    EXPECT_EQ(result.StepsComputed, k - callStart);
    // The failed step does not advance SampleCount, so its slot is still unfilled and everything
    // before it is complete.
    EXPECT_EQ(b.buffer[k], kUnfilled);
    for (int i = 0; i < k; ++i) {
        ASSERT_NE(b.buffer[i], kUnfilled);
    }
    // The model keeps its last finite potential; the undefined one is not stored.
    EXPECT_TRUE(std::isfinite(b.model.Vm));
}

// At minus its Kd a drug's binding term divides by zero, and so does a capacitance of 0. One molar
// suxamethonium is finite itself, and the loop allows up to 40 calls for a fault to appear.
INSTANTIATE_TEST_SUITE_P(
    ComputeSweepChunk, StepFaultTest,
    ::testing::Values(StepFaultCase{"TtxAtMinusKd", &TModel::TTXConc, -1e-7f},
                      StepFaultCase{"CtxAtMinusKd", &TModel::CTXConc, -2.5e-7f},
                      StepFaultCase{"DapAtMinusKd", &TModel::DAPConc, -1e-6f},
                      StepFaultCase{"SuxAtMinusKd", &TModel::SUXConc, -1e-6f},
                      StepFaultCase{"SuxOneMolar", &TModel::SUXConc, 1.0f},
                      StepFaultCase{"CapacitanceZero", &TModel::Cm, 0.0f}),
    [](const ::testing::TestParamInfo<StepFaultCase>& info) { return info.param.name; });

// Both benches have the same history and generator state and differ only in MiniHigh, so equal
// records mean that 100000 takes in no more events than 100.
TEST(ComputeSweepChunk, EventIndexBeyondTheArrayIsHeldToIt) {
    Bench a;
    Bench b;
    ASSERT_FALSE(a.Chunk().Fault);
    ASSERT_FALSE(b.Chunk().Fault);
    a.model.MiniHigh = 100;
    b.model.MiniHigh = 100000;
    a.Chunk();
    b.Chunk();
    EXPECT_EQ(a.model.GEPC, b.model.GEPC);
    EXPECT_EQ(a.buffer, b.buffer);
}

TEST(ComputeSweepChunk, SameActionsGiveTheSameRecords) {
    Bench a;
    Bench b;
    a.inputs.Mode = b.inputs.Mode = StimulusMode::Nerve;
    a.Sweep();
    b.Sweep();
    EXPECT_EQ(a.buffer, b.buffer);
    // Compares the complete model, including values that do not show in the samples.
    EXPECT_TRUE(a.model == b.model);
    const std::vector<int16_t> first = a.buffer;
    a.Sweep();
    EXPECT_NE(a.buffer, first);  // the sequence has moved on
}

}  // namespace
}  // namespace talvane
