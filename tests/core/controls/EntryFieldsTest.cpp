#include "core/controls/EntryFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/model/FakeSweepInputs.h"
#include "core/model/Model.h"
#include "core/model/RandomDeviates.h"
#include "core/model/SweepComputation.h"

namespace talvane {
namespace {

struct CountCase {
    const char* typed;
    int count;         // sweeps run
    const char* text;  // the field's text after Enter
};

// Typed texts against the count a teacher would expect from the entry-field rules: the first
// number is picked out of the text, whole numbers shown, the range 1 to 1000 enforced.
TEST(SweepCount, ReadsTheFirstNumberAndKeepsItWithinOneToAThousand) {
    const CountCase cases[] = {
        {"3", 3, " 3 "},
        {"2.5", 2, " 2 "},  // not 25: nothing typed is dropped; ties go to the even count
        {"3.5", 4, " 4 "},
        {"2,5", 2, " 2 "},
        {"5000", 1000, " 1000 "},  // not 500
        {"1e3", 1000, " 1000 "},
        {"0", 1, " 1 "},
        {"-3", 1, " 1 "},
        {"12 sweeps", 12, " 12 "},
        {"about 7", 7, " 7 "},
        {"", 1, " 1 "},  // no number: the count stays as it was
        {"many", 1, " 1 "},
    };
    for (const CountCase& c : cases) {
        ValidatedValue field;
        SetUpSweepCount(field);
        EXPECT_EQ(field.UpdateText(), " 1 ");
        EXPECT_EQ(SweepCountOf(field.ReadText(c.typed)), c.count) << '"' << c.typed << '"';
        const std::string shown = field.ApplyText(c.typed);
        EXPECT_EQ(shown, c.text) << '"' << c.typed << '"';
        // What is shown is what runs.
        EXPECT_EQ(SweepCountOf(field.ReadText(shown)), c.count) << '"' << c.typed << '"';
    }
}

TEST(SweepCount, TextWithoutANumberKeepsThePreviousCount) {
    ValidatedValue field(',');
    SetUpSweepCount(field);
    EXPECT_EQ(field.ApplyText("20"), " 20 ");
    EXPECT_EQ(field.ApplyText("lots"), " 20 ");
    EXPECT_EQ(SweepCountOf(field.Value()), 20);
    EXPECT_EQ(field.ApplyText("7,5"), " 8 ");
}

TEST(SweepCount, ValuesOutsideTheFieldsRangeStillGiveACount) {
    EXPECT_EQ(SweepCountOf(0.4f), 1);
    EXPECT_EQ(SweepCountOf(1e30f), 1000);
    EXPECT_EQ(SweepCountOf(std::numeric_limits<float>::infinity()), 1000);
    EXPECT_EQ(SweepCountOf(std::numeric_limits<float>::quiet_NaN()), 1);
}

TEST(SweepCount, TheTooltipStatesTheRange) {
    EXPECT_EQ(SweepCountHint(), "Sweeps run by one click of \"Do Sweep\" (1 to 1000)");
}

struct StimulusCase {
    const char* typed;
    float value;       // nA, what the sweep reads
    const char* text;  // the field's text after Enter
};

// The muscle stimulus current: what is typed is held within -15 to +200 nA, as the pulse is
// held within its limits.
TEST(StimulusAmplitude, TypedCurrentsAreHeldWithinTheirLimits) {
    const StimulusCase cases[] = {
        {"2", 2, " 2 nA"},        {"-2.5", -2.5f, " -2.5 nA"}, {"0", 0, " 0 nA"},
        {"-15", -15, " -15 nA"},  {"-15.01", -15, " -15 nA"},  {"-30", -15, " -15 nA"},
        {"-1e9", -15, " -15 nA"}, {"200", 200, " 200 nA"},     {"200.01", 200, " 200 nA"},
        {"1e9", 200, " 200 nA"},  {"-1e30", -15, " -15 nA"},   {"150 nA", 150, " 150 nA"},
    };
    for (const StimulusCase& c : cases) {
        ValidatedValue field;
        SetUpStimulusAmplitude(field);
        EXPECT_EQ(field.UpdateText(), " 2 nA");
        EXPECT_EQ(field.ReadText(c.typed), c.value) << '"' << c.typed << '"';
        const std::string shown = field.ApplyText(c.typed);
        EXPECT_EQ(shown, c.text) << '"' << c.typed << '"';
        EXPECT_EQ(field.ReadText(shown), c.value) << '"' << c.typed << '"';
    }
}

// The longest sweep with the longest pulse at a current, from the default preparation.
struct PulseOutcome {
    ChunkResult fault;
    double lowest = 0, highest = 0;  // mV
};
PulseOutcome LongestPulse(float nanoamps) {
    TModel model;
    SetModelDefaults(model);
    RandomDeviates random;
    testing::FakeSweepInputs inputs;
    inputs.Mode = StimulusMode::Muscle;
    inputs.Amplitude = nanoamps;
    inputs.Duration = kMaxStimulusPulse;
    inputs.DisplayDuration = kMaxDisplayDuration;
    std::vector<int16_t> buffer(kSweepBufferSize, 32767);
    SweepOutput output{buffer, 0.0732421875f};
    PulseOutcome outcome;
    outcome.lowest = outcome.highest = 1000.0 * model.Vm;
    while (model.SampleCount < kMaxSweepSamples) {
        outcome.fault = ComputeSweepChunk(model, random, inputs, output, '.');
        if (outcome.fault.Fault)
            break;
        outcome.lowest = std::min(outcome.lowest, 1000.0 * model.Vm);
        outcome.highest = std::max(outcome.highest, 1000.0 * model.Vm);
    }
    return outcome;
}

// At either limit the fibre stays a fibre for the whole of the longest sweep: -15 nA through
// the leak's 3.18 MOhm holds it near EK - 47.7 mV = -131.9 mV; +200 nA fires it and holds it
// below the recording's +150 mV. A current further below the limit drives the potential to
// where the computation fails, and the message then names the stimulus.
TEST(StimulusAmplitude, TheLimitsKeepTheFibreFiniteAndWithinTheRecordingsRange) {
    const PulseOutcome low = LongestPulse(kMinStimulusAmplitude);
    ASSERT_FALSE(low.fault.Fault) << low.fault.FaultMessage;
    const double leak = 0.005 * 2 * 3.14159265358979 * 20e-4 * 50e-4;  // S
    EXPECT_NEAR(low.lowest, -84.19 + 1000.0 * -15e-9 / leak, 1.0);

    const PulseOutcome high = LongestPulse(kMaxStimulusAmplitude);
    ASSERT_FALSE(high.fault.Fault) << high.fault.FaultMessage;
    EXPECT_GT(high.highest, 50.0);  // it fires
    EXPECT_LT(high.highest, 150.0);

    const PulseOutcome beyond = LongestPulse(-25.0f);
    ASSERT_TRUE(beyond.fault.Fault);
    EXPECT_EQ(beyond.fault.FaultMessage,
              "The sweep was stopped: the membrane potential is no longer a number. Check the "
              "muscle stimulus, the ion concentrations and drugs.");
}

}  // namespace
}  // namespace talvane
