#include "core/analysis/QuantalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/model/Drugs.h"
#include "core/model/FakeSweepInputs.h"
#include "core/model/SweepComputation.h"

namespace talvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Six records: four failures measured as noise (-0.2, 0.1, 0.2, -0.1) and two responses
// (2, 4); miniatures 1.8, 2.2. By hand: mean 1, deviations -1.2 -0.9 1 -0.8 -1.1 3, sum of
// squares 14.1, variance 2.82; failures' mean 0, sum of squares 0.1, variance 0.1/3; minis'
// mean 2, variance 0.08.
QuantalInput SixRecords() {
    QuantalInput input;
    input.Amplitudes = {-0.2, 0.1, 2.0, 0.2, -0.1, 4.0};
    input.Released = {false, false, true, false, false, true};
    input.Miniatures = {1.8, 2.2};
    return input;
}

TEST(QuantalAnalysisTest, TheThreeEstimatesByHand) {
    const QuantalAnalysis a = AnalyseQuantalContent(SixRecords());
    EXPECT_EQ(a.N, 6);
    EXPECT_EQ(a.Failures, 4);
    EXPECT_DOUBLE_EQ(a.Mean, 1.0);
    EXPECT_DOUBLE_EQ(a.SD, std::sqrt(2.82));
    EXPECT_DOUBLE_EQ(*a.FailuresM, std::log(6.0 / 4.0));
    // Fewer than five failures: no noise variance, the CV method is not corrected for it.
    EXPECT_FALSE(a.NoiseVariance);
    EXPECT_EQ(a.Miniatures, 2);
    EXPECT_DOUBLE_EQ(*a.MiniatureAmplitude, 2.0);
    EXPECT_NEAR(*a.QuantalCV, std::sqrt(0.08) / 2.0, 1e-12);
    EXPECT_NEAR(*a.CvMUncorrected, 1.0 / 2.82, 1e-12);
    EXPECT_NEAR(*a.CvM, (1.0 + 0.08 / 4.0) / 2.82, 1e-12);
    EXPECT_DOUBLE_EQ(*a.DirectM, 0.5);
}

TEST(QuantalAnalysisTest, NoiseVarianceFromFiveFailuresCorrectsTheCvMethod) {
    QuantalInput input = SixRecords();
    input.Amplitudes.push_back(0.0);  // a fifth failure: failures' variance 0.1 / 4
    input.Released.push_back(false);
    const QuantalAnalysis a = AnalyseQuantalContent(input);
    const double noise = 0.1 / 4.0;
    ASSERT_TRUE(a.NoiseVariance);
    EXPECT_NEAR(*a.NoiseVariance, noise, 1e-12);
    // Seven records: mean 6/7.
    const double mean = 6.0 / 7.0;
    double squares = 0;
    for (double v : input.Amplitudes)
        squares += (v - mean) * (v - mean);
    const double variance = squares / 6.0;
    const double quantalCV2 = (0.08 - noise) / 4.0;
    EXPECT_NEAR(*a.QuantalCV, std::sqrt(quantalCV2), 1e-12);
    EXPECT_NEAR(*a.CvM, (1.0 + quantalCV2) * mean * mean / (variance - noise), 1e-12);
}

TEST(QuantalAnalysisTest, NonLinearSummationCorrection) {
    // v / (1 - v / E): 42 mV of an 84 mV driving force counts as 84 mV.
    EXPECT_DOUBLE_EQ(NonLinearCorrected(42.0, 84.0), 84.0);
    EXPECT_DOUBLE_EQ(NonLinearCorrected(2.0, 84.0), 2.0 / (1.0 - 2.0 / 84.0));
    EXPECT_EQ(NonLinearCorrected(90.0, 84.0), 90.0);  // beyond E: not defined, left alone
    EXPECT_EQ(NonLinearCorrected(2.0, 0.0), 2.0);
    EXPECT_EQ(NonLinearCorrected(2.0, kNaN), 2.0);

    QuantalOptions options;
    options.NonLinearCorrection = true;
    options.DrivingForce = 84.0;
    QuantalInput input;
    input.Amplitudes = {42.0, 0.0};
    input.Released = {true, false};
    input.Miniatures = {2.0};
    const QuantalAnalysis a = AnalyseQuantalContent(input, options);
    EXPECT_TRUE(a.NonLinearCorrected);
    EXPECT_DOUBLE_EQ(a.Mean, 42.0);  // (84 + 0) / 2
    EXPECT_DOUBLE_EQ(*a.DirectM, 42.0 / NonLinearCorrected(2.0, 84.0));
}

TEST(QuantalAnalysisTest, MethodsThatCannotBeApplied) {
    QuantalInput input;
    input.Amplitudes = {2.0, 2.0, 4.0};
    input.Released = {true, true, true};
    QuantalAnalysis a = AnalyseQuantalContent(input);
    EXPECT_FALSE(a.FailuresM);  // no failure
    EXPECT_FALSE(a.DirectM);    // no miniature
    EXPECT_TRUE(a.CvM);

    a = AnalyseQuantalContent({});
    EXPECT_EQ(a.N, 0);
    EXPECT_FALSE(a.CV);
    EXPECT_FALSE(a.CvM);

    input.Amplitudes = {kNaN, 0.1};
    input.Released = {true, false};
    a = AnalyseQuantalContent(input);
    EXPECT_EQ(a.N, 1);  // a value that is not a number is left out
    EXPECT_EQ(a.Failures, 1);
}

TEST(QuantalAnalysisTest, PoissonPredictionSharesTheRecordsAmongTheQuanta) {
    // Bins around 0, 1, 2, 3 quanta of 2 mV with no spread: the prediction is N P(k).
    Histogram h;
    h.Edges = {-1, 1, 3, 5, 7};
    h.Counts = {0, 0, 0, 0};
    const double m = 0.5;
    std::vector<double> counts = PoissonPrediction(h, 200, m, 2.0, 0.0, 0.0);
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_NEAR(counts[0], 200 * std::exp(-m), 1e-9);
    EXPECT_NEAR(counts[1], 200 * std::exp(-m) * m, 1e-9);
    EXPECT_NEAR(counts[2], 200 * std::exp(-m) * m * m / 2, 1e-9);
    EXPECT_NEAR(counts[3], 200 * std::exp(-m) * m * m * m / 6, 1e-9);

    // With noise the counts spread across bins but, over bins that hold every amplitude,
    // still add up to N.
    h.Edges = {-20, 0, 2, 4, 60};
    h.Counts = {0, 0, 0, 0};
    counts = PoissonPrediction(h, 100, 1.2, 2.0, 0.1, 0.3);
    double total = 0;
    for (double c : counts)
        total += c;
    EXPECT_NEAR(total, 100.0, 1e-6);

    EXPECT_TRUE(PoissonPrediction(h, 100, -1, 2.0, 0, 0).empty());
    EXPECT_TRUE(PoissonPrediction(h, 100, 1, 0.0, 0, 0).empty());
}

TEST(QuantalAnalysisTest, HistogramBins) {
    Histogram h = AmplitudeHistogram(std::vector<double>{0, 1, 2, 3, 4, 1.5, kNaN}, 4);
    EXPECT_EQ(h.Edges, (std::vector<double>{0, 1, 2, 3, 4}));
    // An inner edge belongs to the bin above it, the top edge to the last bin.
    EXPECT_EQ(h.Counts, (std::vector<int>{1, 2, 1, 2}));

    h = AmplitudeHistogram(std::vector<double>{-1, 3}, 0);  // fewer than one bin: one
    EXPECT_EQ(h.Edges, (std::vector<double>{-1, 3}));
    EXPECT_EQ(h.Counts, (std::vector<int>{2}));

    h = AmplitudeHistogram(std::vector<double>{2, 2, 2}, 3);  // equal values: 1 mV around them
    EXPECT_EQ(h.Edges.front(), 1.5);
    EXPECT_EQ(h.Edges.back(), 2.5);
    EXPECT_EQ(h.Counts, (std::vector<int>{0, 3, 0}));

    h = AmplitudeHistogram(std::vector<double>{kNaN}, 3);
    EXPECT_TRUE(h.Edges.empty());
    EXPECT_TRUE(h.Counts.empty());

    h = AmplitudeHistogram(std::vector<double>{-1e308, 1e308}, 2);  // no finite bin width
    EXPECT_TRUE(h.Counts.empty());
}

RecordConditions Bath(float ca, float mg) {
    RecordConditions c;
    c.NaOut = 150;
    c.KOut = 5;
    c.ClOut = 150;
    c.CaOut = ca;
    c.MgOut = mg;
    c.Stimulus = StimulusMode::Nerve;
    return c;
}

TEST(QuantalAnalysisTest, ExpectedReleaseFollowsCalciumAndMagnesium) {
    TModel model;
    SetModelDefaults(model);
    struct Case {
        float ca, mg, dap;
        double r;
        double nSites;
    };
    // With DAP at its half-effect concentration oDAP = 1/2 and R doubles; NSites = 75 x
    // (1/21 + 1).
    const Case cases[] = {
        {0.5f, 5.0f, 0.0f, 0.1, 75.0},
        {2.0f, 1.0f, 0.0f, 2.0, 75.0},
        {1.0f, 0.0f, 0.0f, 10.0, 75.0},  // Mg below 0.1 counts as 0.1
        {0.5f, 5.0f, 1e-6f, 0.2, 75.0 * (1e-6 / 21e-6 + 1.0)},
        {0.0f, 1.0f, 0.0f, 0.0, 75.0},
    };
    for (const Case& c : cases) {
        RecordConditions bath = Bath(c.ca, c.mg);
        bath.DrugConc[4] = c.dap;
        const ExpectedRelease e = ExpectedQuantalContent(bath, model);
        const double r3 = c.r * c.r * c.r;
        EXPECT_NEAR(e.P, r3 / (r3 + 1.0), 1e-12 * r3) << c.ca << " " << c.mg;
        EXPECT_NEAR(e.NSites, c.nSites, 1e-9) << c.ca << " " << c.mg;
        EXPECT_DOUBLE_EQ(e.M, e.P * e.NSites);
        EXPECT_FALSE(e.ConductionBlocked);
        EXPECT_TRUE(e.Defined);
    }
    // The low-calcium bath of the practical: m = 75 x 0.001 / 1.001.
    EXPECT_NEAR(ExpectedQuantalContent(Bath(0.5f, 5.0f), model).M, 0.0749251, 1e-7);
}

TEST(QuantalAnalysisTest, UndefinedReleaseIsReportedNotComputed) {
    TModel model;
    SetModelDefaults(model);
    RecordConditions bath = Bath(-1.0f, 1.0f);  // R < 0: R^3 / (R^3 + 1) is not a probability
    ExpectedRelease e = ExpectedQuantalContent(bath, model);
    EXPECT_FALSE(e.Defined);
    EXPECT_EQ(e.M, 0.0);
    bath = Bath(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    EXPECT_FALSE(ExpectedQuantalContent(bath, model).Defined);
}

// The model's own release: with p = 1 (an enormous Ca2+/Mg2+ ratio) every site releases,
// so the quanta drawn by the sweep set-up equal NSites, conduction block included.
struct SitesCase {
    const char* name;
    float TModel::*field;
    float value;
    bool blocked;
};

class ExpectedSitesTest : public ::testing::TestWithParam<SitesCase> {};

TEST_P(ExpectedSitesTest, AgreeWithTheQuantaTheModelReleasesAtCertainRelease) {
    const SitesCase& c = GetParam();
    TModel model;
    SetModelDefaults(model);
    model.CaOut = 1e6f;
    model.MgOut = 0.1f;
    if (c.field != nullptr)
        model.*c.field = c.value;
    RandomDeviates random;
    testing::FakeSweepInputs inputs;
    inputs.Mode = StimulusMode::Nerve;
    std::string fault;
    ASSERT_GT(SweepSetup(model, random, inputs, fault, '.'), 0) << fault;

    const ExpectedRelease e =
        ExpectedQuantalContent(RecordConditions::Capture(model, StimulusMode::Nerve), model);
    EXPECT_EQ(e.P, 1.0);
    EXPECT_EQ(e.ConductionBlocked, c.blocked);
    EXPECT_EQ(static_cast<float>(e.NSites), model.NumQuanta);
    EXPECT_EQ(static_cast<float>(e.M), model.NumQuanta);
}

INSTANTIATE_TEST_SUITE_P(
    QuantalAnalysis, ExpectedSitesTest,
    ::testing::Values(SitesCase{"Defaults", nullptr, 0, false},
                      SitesCase{"Diaminopyridine", &TModel::DAPConc, 1e-6f, false},
                      SitesCase{"MuchDiaminopyridine", &TModel::DAPConc, 1e-3f, false},
                      SitesCase{"TetrodotoxinBelowBlock", &TModel::TTXConc, 1.4e-7f, false},
                      SitesCase{"TetrodotoxinBlocks", &TModel::TTXConc, 1.6e-7f, true},
                      SitesCase{"ConotoxinBlocks", &TModel::CTXConc, 2.6e-5f, true},
                      SitesCase{"HighPotassiumBlocks", &TModel::KOut, 31.0f, true},
                      SitesCase{"LowSodiumBlocks", &TModel::NaOut, 19.0f, true}),
    [](const ::testing::TestParamInfo<SitesCase>& info) { return info.param.name; });

}  // namespace
}  // namespace talvane
