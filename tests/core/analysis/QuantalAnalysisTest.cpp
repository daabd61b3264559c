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
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(QuantalAnalysisTest, DefaultThresholdIsThreeTimesTheMeanNoise) {
    EXPECT_DOUBLE_EQ(DefaultFailureThreshold(std::vector<double>{0.1, 0.2, 0.3}), 0.6);
    EXPECT_EQ(DefaultFailureThreshold(std::vector<double>{0.25, kNaN, 0.75}), 1.5);
    EXPECT_EQ(DefaultFailureThreshold({}), 0.0);
    EXPECT_EQ(DefaultFailureThreshold(std::vector<double>{kInf}), 0.0);
    EXPECT_EQ(DefaultFailureThreshold(std::vector<double>{1e308, 1e308}), 0.0);  // overflows
}

TEST(QuantalAnalysisTest, FailuresCountAsZeroInTheStatistics) {
    // Failures 0.1, 0.2, 0.3 (below 1 mV); responses 2, 4, 2, 2, 4, and one exactly at the
    // threshold, which is a response.
    const std::vector<double> amplitudes{0.1, 0.2, 2, 4, 0.3, 2, 2, 4, 1};
    const QuantalAnalysis a = AnalyseQuantalContent(amplitudes, 1.0, 0.5);
    EXPECT_EQ(a.Threshold, 1.0);
    EXPECT_EQ(a.IsFailure,
              (std::vector<bool>{true, true, false, false, true, false, false, false, false}));
    EXPECT_EQ(a.N, 9);
    EXPECT_EQ(a.Failures, 3);
    EXPECT_EQ(a.Mean, 15.0 / 9.0);  // (2 + 4 + 2 + 2 + 4 + 1) / 9
    double squares = 0;
    for (double v : {0.0, 0.0, 2.0, 4.0, 0.0, 2.0, 2.0, 4.0, 1.0}) {
        squares += (v - 15.0 / 9.0) * (v - 15.0 / 9.0);
    }
    EXPECT_DOUBLE_EQ(a.SD, std::sqrt(squares / 8));
    ASSERT_TRUE(a.CV);
    EXPECT_DOUBLE_EQ(*a.CV, a.SD / a.Mean);
    ASSERT_TRUE(a.CvM);
    EXPECT_DOUBLE_EQ(*a.CvM, (15.0 / 9.0) * (15.0 / 9.0) / (squares / 8));
    EXPECT_EQ(a.FailuresM, std::log(3.0));  // ln(9 / 3)
    EXPECT_EQ(a.MiniatureAmplitude, 0.5);
    EXPECT_EQ(a.DirectM, (15.0 / 9.0) / 0.5);
}

TEST(QuantalAnalysisTest, MethodsThatCannotBeApplied) {
    // No failure: no failures estimate.
    QuantalAnalysis a = AnalyseQuantalContent(std::vector<double>{2, 2, 4}, 1.0);
    EXPECT_EQ(a.Failures, 0);
    EXPECT_EQ(a.FailuresM, std::nullopt);
    EXPECT_EQ(a.DirectM, std::nullopt);  // no miniature amplitude
    EXPECT_TRUE(a.CvM);

    // Equal responses: CV 0, no CV estimate.
    a = AnalyseQuantalContent(std::vector<double>{3, 3, 3}, 1.0);
    EXPECT_EQ(a.CV, 0.0);
    EXPECT_EQ(a.CvM, std::nullopt);

    // Only failures: m = ln(1) = 0 by failures; mean 0 leaves no CV.
    a = AnalyseQuantalContent(std::vector<double>{0.1, -0.2}, 1.0, 2.0);
    EXPECT_EQ(a.FailuresM, 0.0);
    EXPECT_EQ(a.Mean, 0.0);
    EXPECT_EQ(a.CV, std::nullopt);
    EXPECT_EQ(a.DirectM, 0.0);

    // One record: no SD.
    a = AnalyseQuantalContent(std::vector<double>{2.5}, 1.0);
    EXPECT_EQ(a.N, 1);
    EXPECT_EQ(a.SD, 0.0);
    EXPECT_EQ(a.CV, std::nullopt);

    a = AnalyseQuantalContent({}, 1.0, 1.0);
    EXPECT_EQ(a.N, 0);
    EXPECT_EQ(a.FailuresM, std::nullopt);
    EXPECT_EQ(a.DirectM, std::nullopt);
    EXPECT_TRUE(a.IsFailure.empty());

    // Miniature amplitudes that cannot divide.
    for (double mini : {0.0, -1.0, kNaN, kInf}) {
        a = AnalyseQuantalContent(std::vector<double>{2, 0.1}, 1.0, mini);
        EXPECT_EQ(a.DirectM, std::nullopt) << mini;
        EXPECT_EQ(a.MiniatureAmplitude, std::nullopt) << mini;
    }
}

TEST(QuantalAnalysisTest, UnusableInputs) {
    // Amplitudes that are not numbers are left out of N.
    QuantalAnalysis a = AnalyseQuantalContent(std::vector<double>{kNaN, 2, 0.5, kInf}, 1.0);
    EXPECT_EQ(a.N, 2);
    EXPECT_EQ(a.Failures, 1);
    EXPECT_EQ(a.IsFailure, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(a.Mean, 1.0);

    // A threshold that is not a number is 0: only negative amplitudes fail.
    a = AnalyseQuantalContent(std::vector<double>{-0.1, 0.0, 2}, kNaN);
    EXPECT_EQ(a.Threshold, 0.0);
    EXPECT_EQ(a.Failures, 1);

    // Sums that overflow leave no statistic that is not finite.
    a = AnalyseQuantalContent(std::vector<double>{1e308, 1e308, 0.0}, 1.0, 1.0);
    EXPECT_TRUE(std::isfinite(a.Mean));
    EXPECT_TRUE(std::isfinite(a.SD));
    EXPECT_EQ(a.CvM, std::nullopt);
    EXPECT_EQ(a.DirectM, std::nullopt);
}

TEST(QuantalAnalysisTest, MiniatureAmplitudeIsTheLargestDeflectionAboveTheMedian) {
    std::vector<std::vector<double>> records{
        {-80, -80, -78, -80, -80},        // 2 mV
        {-70, -70.5, -67, -70, -69.5},    // 3 mV above the median -70
        {-80, -80.1, -79.9, -80, -80.2},  // 0.1 mV: noise, below the threshold
        {},                               // nothing recorded
        {-80, kNaN, -70},                 // not a record of numbers
    };
    MiniatureEstimate estimate = FindMiniatureAmplitude(records, 0.5);
    EXPECT_EQ(estimate.EventsFound, 2);
    EXPECT_EQ(estimate.MeanAmplitude, 2.5);

    estimate = FindMiniatureAmplitude(records, 5.0);
    EXPECT_EQ(estimate.EventsFound, 0);
    EXPECT_EQ(estimate.MeanAmplitude, std::nullopt);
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
