/*
 * Tests the set-up that precedes a sweep, apart from the integration. SweepSetup reads the
 * controls and bath concentrations, derives reversal potentials, conductances and time constants,
 * draws the transmitter release and schedules miniature events. It returns the sample count, or 0
 * with a message. Each SetupRun begins with a default model and a new generator; tests that need
 * varied draws hand the generator on from run to run. The expected numbers are worked out from the
 * release and binding formulas, and faults must be found before the generator moves.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/model/FakeSweepInputs.h"
#include "core/model/Model.h"
#include "core/model/RandomDeviates.h"
#include "core/model/SweepComputation.h"

namespace talvane {
namespace {

using testing::FakeSweepInputs;

TModel DefaultModel() {
    TModel model;
    SetModelDefaults(model);
    return model;
}

// All that one set-up needs. A test changes the fields first and then calls Run; `fault` stays
// empty when the set-up succeeds.
struct SetupRun {
    TModel model = DefaultModel();
    RandomDeviates random;
    FakeSweepInputs inputs;
    std::string fault;

    int Run() { return SweepSetup(model, random, inputs, fault, '.'); }
};

TEST(SweepSetup, DefaultsGiveTheReferenceValues) {
    SetupRun run;
    ASSERT_EQ(run.Run(), 1024);
    const TModel& m = run.model;
    EXPECT_EQ(run.fault, "");
    // The set-up writes the quantised duration back to the control: 1024 steps of 10 us, or
    // 0.01024 s.
    EXPECT_EQ(run.inputs.DisplayDuration, static_cast<float>(1024 * static_cast<double>(1e-5f)));
    EXPECT_FLOAT_EQ(run.inputs.DisplayDuration, 0.01024f);

    EXPECT_EQ(m.SweepTime, 0.0f);
    EXPECT_EQ(m.dt, 1e-5f);
    EXPECT_EQ(m.NoiseCurrent, 5e-10f);
    EXPECT_NEAR(m.ENa, 0.0629548, 1e-7);
    EXPECT_FLOAT_EQ(m.EK, -0.0841866f);
    EXPECT_NEAR(m.ClIn, 3.92857, 1e-5);
    // Chloride is placed in equilibrium with potassium, so the two reversal potentials agree up to
    // float rounding.
    EXPECT_NEAR(m.ECl, m.EK, 1e-7);
    EXPECT_FLOAT_EQ(m.GNaMax, 0.12f * m.MembraneArea);
    EXPECT_FLOAT_EQ(m.GKMax, 0.036f * m.MembraneArea);
    EXPECT_FLOAT_EQ(m.GCl, 0.005f * m.MembraneArea);
    EXPECT_EQ(m.GEPC, 0.0f);
    EXPECT_EQ(m.IEPC, 0.0f);

    EXPECT_FLOAT_EQ(m.QuantalG, 1.5e-8f);
    // The spread of one quantum is 5 % of its size: 0.05 x 1.5e-8 = 7.5e-10.
    EXPECT_FLOAT_EQ(m.QuantalGSD, 7.5e-10f);
    EXPECT_FLOAT_EQ(m.GSuxMax, 7.5e-7f);
    EXPECT_EQ(m.ESux, 0.0f);
    EXPECT_EQ(m.TauRise, 1e-4f);
    EXPECT_FLOAT_EQ(m.TauDecay, 1e-3f);

    EXPECT_EQ(m.MiniHigh, 0);  // lambda = 1 at the default EK: exactly one event
    EXPECT_GE(m.MiniTime[0], 0.0f);
    EXPECT_LT(m.MiniTime[0], 0.01024f);

    // The delay is a tenth of the quantised sweep: 0.01024 / 10 = 0.001024 s.
    EXPECT_FLOAT_EQ(m.StimDelay, 0.001024f);
    EXPECT_FLOAT_EQ(m.StimCurrent, 2e-9f);
    EXPECT_FLOAT_EQ(m.StimDuration, 0.002f);
    EXPECT_EQ(m.EEPC, 0.0f);
}

// The controls are in nA and ms and the model in A and s, so -3.5 becomes -3.5e-9 and 0.25 becomes
// 2.5e-4. The delay follows the quantised 0.00256 s, not the 0.0051 s asked for.
TEST(SweepSetup, ReadsTheStimulusFields) {
    SetupRun run;
    run.inputs.Amplitude = -3.5f;
    run.inputs.Duration = 0.25f;
    run.inputs.DisplayDuration = 0.0051f;
    ASSERT_EQ(run.Run(), 256);
    EXPECT_FLOAT_EQ(run.model.StimCurrent, -3.5e-9f);
    EXPECT_FLOAT_EQ(run.model.StimDuration, 2.5e-4f);
    EXPECT_FLOAT_EQ(run.model.StimDelay, 2.56e-4f);
    EXPECT_FLOAT_EQ(run.inputs.DisplayDuration, 0.00256f);
}

// The release of one nerve stimulus: NumQuanta ~ Binomial(nSites, p). Over 400 set-ups from
// consecutive generator states its mean lies within four standard errors of nSites x p, every
// draw lies from 0 to nSites, and the evoked peak conductance is NumQuanta
// quantal conductances within five standard deviations of sqrt(NumQuanta) x QuantalGSD. The
// expected values are worked out by hand from the release model (p = R / (1 + R)).
void ExpectRelease(const TModel& bath, double p, double nSites) {
    // Handed through all the runs; with a new generator each time, all 400 would draw the same
    // release.
    RandomDeviates random;
    double sum = 0;
    constexpr int kRuns = 400;
    for (int i = 0; i < kRuns; ++i) {
        SetupRun run;
        // Every run starts from the untouched bath, so nothing a set-up writes to the model builds
        // up.
        run.model = bath;
        run.random = random;
        ASSERT_EQ(run.Run(), 1024) << run.fault;
        const double quanta = run.model.NumQuanta;
        ASSERT_GE(quanta, 0.0);
        ASSERT_LE(quanta, nSites);
        // With no quanta the peak still contains one Gaussian term, so the spread is taken for at
        // least one quantum; a spread of 0 would demand an exact match.
        const double spread = std::sqrt(std::max(quanta, 1.0)) * run.model.QuantalGSD;
        EXPECT_NEAR(run.model.GEPCPeak, quanta * run.model.QuantalG, 5 * spread);
        sum += quanta;
        random = run.random;
    }
    // For p = 8/9 and 75 sites this is sqrt(7.41 / 400) = 0.136, so the mean may be off by about
    // 0.54.
    const double standardError = std::sqrt(nSites * p * (1 - p) / kRuns);
    EXPECT_NEAR(sum / kRuns, nSites * p, 4 * standardError + 1e-3);
}

// One scheduled miniature event for the default bath: lambda = 1 gives trunc(0.8..1.2) = 0
// or 1 events, raised to 1. Its time lies within the sweep, its conductance near one quantum.
void ExpectOneMiniature(const TModel& m) {
    // MiniHigh is the index of the last event, so 0 stands for exactly one.
    EXPECT_EQ(m.MiniHigh, 0);
    EXPECT_GE(m.MiniTime[0], 0.0f);
    EXPECT_LT(m.MiniTime[0], 0.01024f);
    EXPECT_NEAR(m.MiniG[0], m.QuantalG, 5 * m.QuantalGSD);
}

TEST(SweepSetup, DrawsReleaseOnEightNinthsOf75SitesThenOneEvent) {
    // R = 8 at 2 mM Ca and 1 mM Mg: p = 8 / 9, mean 66.7 quanta.
    ExpectRelease(DefaultModel(), 8.0 / 9.0, 75.0);
    SetupRun run;
    ASSERT_EQ(run.Run(), 1024);
    ExpectOneMiniature(run.model);
}

TEST(SweepSetup, MagnesiumBelowOneTenthCountsAsOneTenth) {
    // The values fit R as the cube of the calcium to magnesium ratio: (2 / 1)^3 = 8 by default and
    // (2 / 0.1)^3 = 8000 at the floor. Without the floor, zero magnesium would divide by zero.
    SetupRun zero;
    zero.model.MgOut = 0.0f;
    SetupRun tenth;
    tenth.model.MgOut = 0.1f;
    ASSERT_EQ(zero.Run(), 1024);
    ASSERT_EQ(tenth.Run(), 1024);
    // MgOut is the one field meant to differ, so it is made equal before the whole models are
    // compared.
    zero.model.MgOut = tenth.model.MgOut;
    EXPECT_TRUE(zero.model == tenth.model);
    // R = 8000: p = 8000 / 8001.
    TModel bath = DefaultModel();
    bath.MgOut = 0.0f;
    ExpectRelease(bath, 8000.0 / 8001.0, 75.0);
}

// Zero calcium is a valid bath with p = 0, unlike a negative concentration, which is a fault. The
// miniature event is scheduled all the same.
TEST(SweepSetup, NoCalciumReleasesNothing) {
    SetupRun run;
    run.model.CaOut = 0.0f;
    ASSERT_EQ(run.Run(), 1024);
    EXPECT_EQ(run.model.NumQuanta, 0.0f);
    ExpectOneMiniature(run.model);
}

TEST(SweepSetup, DiaminopyridineRaisesProbabilityAndSites) {
    // oDAP = 0.5: R = 64, p = 64 / 65, NSites = 75 x 22 / 21; mean 77.4 quanta.
    TModel bath = DefaultModel();
    bath.DAPConc = bath.DAPKd;
    // The site count is not whole: 75 x 22 / 21 = 78.57. The binomial draw has to accept such a
    // count.
    ExpectRelease(bath, 64.0 / 65.0, 75.0 * 22.0 / 21.0);
}

// One bath value and whether the nerve still conducts with it; `field` selects the concentration
// to change.
struct BlockCase {
    const char* name;
    float TModel::*field;
    float value;
    bool blocked;
};

class NerveBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(NerveBlockTest, ReleasesOrNot) {
    const BlockCase c = GetParam();
    SetupRun run;
    run.model.*c.field = c.value;
    ASSERT_EQ(run.Run(), 1024) << run.fault;
    if (c.blocked) {
        EXPECT_EQ(run.model.NumQuanta, 0.0f);
        // With no site the binomial draws nothing: the Gaussian comes first.
        RandomDeviates r;
        // Repeats the first Gaussian of a new generator. If the binomial had drawn anything, the
        // sequence would be shifted and the peak would differ. It also shows that the peak is not
        // exactly 0 when no quanta are released.
        const double g = r.GaussianDeviate() * static_cast<double>(run.model.QuantalGSD);
        EXPECT_EQ(run.model.GEPCPeak, static_cast<float>(g));
    } else {
        // The mean is 66.7 with a standard deviation of 2.7, so 40 is far below any likely
        // release.
        EXPECT_GT(run.model.NumQuanta, 40.0f);
    }
}

// The cases come in pairs on either side of a limit. Exactly 20 mM sodium and 30 mM potassium
// still conduct.
INSTANTIATE_TEST_SUITE_P(SweepSetup, NerveBlockTest,
                         ::testing::Values(BlockCase{"NaOut19_9", &TModel::NaOut, 19.9f, true},
                                           BlockCase{"NaOut20", &TModel::NaOut, 20.0f, false},
                                           BlockCase{"KOut30_1", &TModel::KOut, 30.1f, true},
                                           BlockCase{"KOut30", &TModel::KOut, 30.0f, false},
                                           BlockCase{"TTX2e7", &TModel::TTXConc, 2e-7f, true},
                                           BlockCase{"TTX1e7", &TModel::TTXConc, 1e-7f, false},
                                           BlockCase{"CTX3e5", &TModel::CTXConc, 3e-5f, true},
                                           BlockCase{"CTX2e5", &TModel::CTXConc, 2e-5f, false}),
                         [](const ::testing::TestParamInfo<BlockCase>& info) {
                             return info.param.name;
                         });

TEST(SweepSetup, RaisedPotassiumGivesAbout26Events) {
    RandomDeviates random;
    for (int sweep = 0; sweep < 30; ++sweep) {
        SetupRun run;
        run.model.KOut = 20.0f;
        // Continues the generator of the run before, so the 30 sweeps draw different event counts.
        run.random = random;
        ASSERT_EQ(run.Run(), 1024);
        EXPECT_NEAR(run.model.EK, -0.0492, 1e-4);
        // lambda = 26 events: trunc((0.8 .. 1.2) x 26), 20 to 31.
        EXPECT_GE(run.model.MiniHigh + 1, 20);
        EXPECT_LE(run.model.MiniHigh + 1, 31);
        for (int i = 0; i <= run.model.MiniHigh; ++i) {
            EXPECT_GE(run.model.MiniTime[i], 0.0f);
            EXPECT_LT(run.model.MiniTime[i], 0.01024f);
            // The margin of 30 % is six standard deviations of a single quantum.
            EXPECT_NEAR(run.model.MiniG[i], 1.5e-8, 1.5e-8 * 0.3);
        }
        random = run.random;
    }
}

TEST(SweepSetup, NoExpectedEventsStillSchedulesOne) {
    SetupRun run;
    run.model.KOut = 0.01f;  // EK about -0.24 V: lambda = 0
    ASSERT_EQ(run.Run(), 1024);
    ExpectOneMiniature(run.model);
}

TEST(SweepSetup, TubocurarineAndNeostigmine) {
    // At its Kd tubocurarine divides both end-plate conductances by 2 and leaves the decay time
    // alone.
    SetupRun tub;
    tub.model.TubConc = tub.model.TubKd;
    ASSERT_EQ(tub.Run(), 1024);
    EXPECT_FLOAT_EQ(tub.model.QuantalG, 7.5e-9f);
    EXPECT_FLOAT_EQ(tub.model.GSuxMax, 3.75e-7f);
    EXPECT_FLOAT_EQ(tub.model.TauDecay, 1e-3f);

    SetupRun both;
    both.model.TubConc = both.model.TubKd;
    both.model.NEOConc = both.model.NEOKd;  // oNEO = 0.5: KTub = 3 x TubKd
    ASSERT_EQ(both.Run(), 1024);
    // With the Kd tripled the ratio is 1/3, which enters squared: 1 + 1/9. Neostigmine also
    // enlarges the quantum by 1.1, so the block is almost cancelled, at about 1.485e-8.
    EXPECT_NEAR(both.model.QuantalG, 1.1 * 1.5e-8 / (1.0 + 1.0 / 9.0), 1e-15);
    EXPECT_NEAR(1.1 * 1.5e-8 / both.model.QuantalG, 1.111, 1e-3);
    EXPECT_FLOAT_EQ(both.model.TauDecay, 2.5e-3f);
    EXPECT_FLOAT_EQ(both.model.QuantalGSD, 0.05f * both.model.QuantalG);
}

TEST(SweepSetup, ChlorideFollowsPotassiumEverySweep) {
    SetupRun run;
    // The default of 4 is only a starting value; every set-up replaces it, so a ClIn set by hand
    // does not last.
    EXPECT_EQ(run.model.ClIn, 4.0f);
    run.model.KOut = 20.0f;
    ASSERT_EQ(run.Run(), 1024);
    // Solves the chloride equilibrium for the inside: 110 mM outside times exp(EK / RTF).
    EXPECT_NEAR(run.model.ClIn, 110.0 * std::exp(run.model.EK / run.model.RTF), 1e-4);
    EXPECT_NEAR(run.model.ECl, run.model.EK, 1e-7);
}

struct FaultCase {
    const char* name;
    float TModel::*field;
    float value;
    const char* message;
};

class SetupFaultTest : public ::testing::TestWithParam<FaultCase> {};

// A refused set-up must leave the seed as it was, so that a sweep run after correcting the bath
// draws what it would have drawn without the failed attempt.
TEST_P(SetupFaultTest, StopsBeforeAnyDraw) {
    const FaultCase c = GetParam();
    SetupRun run;
    run.random.UniformSeed = 4242u;
    run.model.*c.field = c.value;
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.fault, c.message);
    EXPECT_EQ(run.random.UniformSeed, 4242u);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The NaN cases matter because NaN makes a test such as x <= 0 false, so a check has to be written
// to catch it. The last case divides by nothing: at -4.9e-8 the diaminopyridine term is finite,
// but just above its pole it is so large and negative that the site count is no longer usable.
INSTANTIATE_TEST_SUITE_P(
    SweepSetup, SetupFaultTest,
    ::testing::Values(
        FaultCase{"NaOut0", &TModel::NaOut, 0.0f,
                  "The sweep was stopped: an external Na+ concentration of 0 mM leaves the Na+ "
                  "reversal potential undefined."},
        FaultCase{"NaInNegative", &TModel::NaIn, -12.0f,
                  "The sweep was stopped: an internal Na+ concentration of -12 mM leaves the Na+ "
                  "reversal potential undefined."},
        FaultCase{"KOut0", &TModel::KOut, 0.0f,
                  "The sweep was stopped: an external K+ concentration of 0 mM leaves the K+ "
                  "reversal potential undefined."},
        FaultCase{"KInNaN", &TModel::KIn, kNaN,
                  "The sweep was stopped: an internal K+ concentration of NAN mM leaves the K+ "
                  "reversal potential undefined."},
        FaultCase{"ClOut0", &TModel::ClOut, 0.0f,
                  "The sweep was stopped: an external Cl- concentration of 0 mM leaves the Cl- "
                  "reversal potential undefined."},
        FaultCase{"Rtf0", &TModel::RTF, 0.0f,
                  "The sweep was stopped: an RT/F of 0 V leaves the reversal potentials "
                  "undefined."},
        FaultCase{"NeostigmineAtMinusKd", &TModel::NEOConc, -2e-7f,
                  "The sweep was stopped: a neostigmine concentration of -2E-007 M leaves the "
                  "end-plate current undefined."},
        FaultCase{"TubocurarineNaN", &TModel::TubConc, kNaN,
                  "The sweep was stopped: a tubocurarine concentration of NAN M leaves the "
                  "end-plate current undefined."},
        FaultCase{"CaOutNegative", &TModel::CaOut, -1.0f,
                  "The sweep was stopped: an external Ca2+ concentration of -1 mM leaves the "
                  "transmitter release probability undefined."},
        FaultCase{"MgOutNaN", &TModel::MgOut, kNaN,
                  "The sweep was stopped: an external Mg2+ concentration of NAN mM leaves the "
                  "transmitter release probability undefined."},
        FaultCase{"DapAtMinusKd", &TModel::DAPConc, -1e-6f,
                  "The sweep was stopped: a 3,4-diaminopyridine concentration of -1E-006 M leaves "
                  "the transmitter release probability undefined."},
        FaultCase{"DapAtMinusKdOver20", &TModel::DAPConc, -1e-6f / 20.0f,
                  "The sweep was stopped: a 3,4-diaminopyridine concentration of -5E-008 M leaves "
                  "the number of release sites undefined."},
        FaultCase{"DapJustAboveMinusKdOver20", &TModel::DAPConc, -4.9e-8f,
                  "The sweep was stopped: a 3,4-diaminopyridine concentration of -4.9E-008 M "
                  "leaves the number of release sites undefined."}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Numbers in the message are written as the concentration field writes them, with the
// user's decimal separator.
TEST(SweepSetup, FaultMessagesUseTheDecimalSeparator) {
    // The separator is the last argument of SweepSetup, so this test calls it directly; Run passes
    // a point.
    SetupRun run;
    run.model.NaIn = -12.5f;
    EXPECT_EQ(SweepSetup(run.model, run.random, run.inputs, run.fault, ','), 0);
    EXPECT_EQ(run.fault,
              "The sweep was stopped: an internal Na+ concentration of -12,5 mM leaves the Na+ "
              "reversal potential undefined.");
}

// A blocked nerve releases nothing, so a release term that cannot be computed does not matter.
TEST(SweepSetup, BlockedNerveIgnoresTheSiteCount) {
    SetupRun run;
    // This concentration alone is a fault in the table above. The tetrodotoxin below exceeds the
    // 2e-7 M that already blocks the nerve, so the site count is not needed.
    run.model.DAPConc = -1e-6f / 20.0f;
    run.model.TTXConc = 1e-6f;
    EXPECT_EQ(run.Run(), 1024);
    EXPECT_EQ(run.fault, "");
    EXPECT_EQ(run.model.NumQuanta, 0.0f);
}

}  // namespace
}  // namespace talvane
