// The fits of the Measurements window's plots, against known truths: synthetic data of known
// parameters, and the model's own tubocurarine constant and binding law.
#include "core/analysis/CurveFits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/analysis/DirectSweeps.h"
#include "core/analysis/MeasurementSession.h"
#include "core/model/Drugs.h"

namespace talvane {
namespace {

std::vector<DosePoint> HillPoints(double top, double ec50, double hill,
                                  const std::vector<double>& concentrations,
                                  const std::vector<double>& noise = {}) {
    std::vector<DosePoint> points;
    for (size_t i = 0; i < concentrations.size(); ++i) {
        const double c = concentrations[i];
        const double u = c > 0 ? std::pow(c / ec50, hill) : (hill > 0 ? 0.0 : INFINITY);
        double y = std::isinf(u) ? 0.0 : top / (1 + u);
        if (i < noise.size())
            y += noise[i];
        points.push_back({c, y});
    }
    return points;
}

TEST(CurveFitsTest, HillFitRecoversKnownParameters) {
    const std::vector<double> doses{0, 1e-8, 3e-8, 1e-7, 3e-7, 1e-6, 3e-6, 1e-5};
    struct Case {
        double top, ec50, hill;
    };
    // A drug that reduces a response (an IC50), a steep one, and one that raises it.
    for (const Case& c : {Case{12.0, 2e-7, 1.0}, Case{5.0, 5e-7, 2.0}, Case{-20.0, 1e-6, -1.5}}) {
        const std::optional<HillFit> fit = FitHill(HillPoints(c.top, c.ec50, c.hill, doses));
        ASSERT_TRUE(fit) << c.ec50;
        EXPECT_NEAR(fit->Top, c.top, 1e-6 * std::fabs(c.top));
        EXPECT_NEAR(fit->Ec50 / c.ec50, 1.0, 1e-6);
        EXPECT_NEAR(fit->Hill, c.hill, 1e-6);
        EXPECT_LT(fit->Log10Ec50SE, 1e-6);  // exact data: no uncertainty
        EXPECT_NEAR(HillValue(*fit, c.ec50), c.top / 2, 1e-6 * std::fabs(c.top));
    }
}

TEST(CurveFitsTest, HillFitUncertaintyCoversTheTruth) {
    // Replicates with a fixed pattern of errors of SD about 0.3: the true values lie within
    // three standard errors, and the errors are not absurdly small.
    std::vector<double> doses, noise;
    const double pattern[] = {0.3, -0.25, 0.1, -0.35, 0.2};
    for (double c : {0.0, 1e-7, 2.5e-7, 5e-7, 1e-6, 2e-6, 4e-6}) {
        for (double e : pattern) {
            doses.push_back(c);
            noise.push_back(e * (doses.size() % 2 == 0 ? 1 : -0.8));
        }
    }
    const std::optional<HillFit> fit = FitHill(HillPoints(10.0, 5e-7, 2.0, doses, noise));
    ASSERT_TRUE(fit);
    EXPECT_LT(std::fabs(std::log10(fit->Ec50 / 5e-7)), 3 * fit->Log10Ec50SE);
    EXPECT_LT(std::fabs(fit->Hill - 2.0), 3 * fit->HillSE);
    EXPECT_GT(fit->Log10Ec50SE, 1e-3);
    EXPECT_NEAR(fit->ResidualSD, 0.25, 0.1);
}

TEST(CurveFitsTest, HillFitNeedsThreeConcentrations) {
    EXPECT_FALSE(FitHill(HillPoints(1, 1e-6, 1, {0, 0, 1e-6, 2e-6})));
    EXPECT_FALSE(FitHill(HillPoints(1, 1e-6, 1, {1e-7, 1e-6, 1e-5})));  // three points
    std::vector<DosePoint> bad = HillPoints(1, 1e-6, 1, {0, 1e-7, 1e-6, 1e-5});
    bad[1].Response = NAN;
    EXPECT_FALSE(FitHill(bad));
}

TEST(CurveFitsTest, GoldmanHodgkinKatz) {
    const double rtf = 0.0252645;
    // Without sodium it is the K+ Nernst potential: 5 / 140 mM gives -84.19 mV.
    EXPECT_NEAR(*GhkPotential(rtf, 5, 140, 145, 12, 0.0), 1000 * rtf * std::log(5.0 / 140), 1e-9);
    EXPECT_NEAR(*GhkPotential(rtf, 5, 140, 145, 12, 0.0), -84.187, 1e-3);
    // PNa/PK = 0.05: ln((5 + 7.25) / (140 + 0.6)) = ln(0.087127) = -2.44039, -61.655 mV.
    EXPECT_NEAR(*GhkPotential(rtf, 5, 140, 145, 12, 0.05), -61.655, 1e-3);
    EXPECT_FALSE(GhkPotential(rtf, 0, 140, 0, 12, 0.0));
}

// Tubocurarine on the end-plate potential, the case a class measures: the model divides the
// quantal conductance by 1 + (Tub / TubKd)^2. The EPP amplitudes, corrected for non-linear
// summation (which makes them proportional to the conductance), must give back an IC50 of
// TubKd and a Hill coefficient of 2. Ca 1 / Mg 2.5 keeps the control below threshold.
TEST(CurveFitsTest, TubocurarineOnTheEndPlatePotentialGivesTheModelsConstants) {
    testing::DirectSweeps sweeps;
    sweeps.Model.CaOut = 1.0f;
    sweeps.Model.MgOut = 2.5f;
    sweeps.Inputs.Mode = StimulusMode::Nerve;
    const float kd = sweeps.Model.TubKd;
    for (float c : {0.0f, 0.25f * kd, 0.5f * kd, kd, 2 * kd, 4 * kd}) {
        // Each concentration sees the same sequence of releases (the generator restarts), so
        // that the doses differ by the drug alone.
        sweeps.Random.UniformSeed = 7;
        sweeps.Model.TubConc = c;
        for (int i = 0; i < 60; ++i)
            ASSERT_GE(sweeps.Sweep(0.012f), 0.0f);
    }
    MeasurementSession session(sweeps.Model);
    SessionOptions options;
    options.NonLinearCorrection = true;
    session.setOptions(options);
    session.setRecords(sweeps.Records);
    EXPECT_EQ(session.summary().ActionPotentials, 0);
    EXPECT_NEAR(session.summary().DrivingForce, 84.2, 0.5);

    PlotRequest request;
    request.Y = MeasuredQuantity::EvokedAmplitude;
    request.X = ConditionQuantity::Drug(DrugIndex(*FindDrug("tubocurarine")));
    const PlotData plot = session.plot(request);
    ASSERT_TRUE(plot.Hill);
    const HillFit& fit = *plot.Hill;
    std::printf("[ fit      ] IC50 %.4g M (SE %.3f in log10), Hill %.3f +- %.3f, top %.2f mV\n",
                fit.Ec50, fit.Log10Ec50SE, fit.Hill, fit.HillSE, fit.Top);
    // The release of each sweep is binomial (m about 4.5 quanta here), so single EPPs vary by
    // about 45 %: the model's constants must lie within three standard errors of the fit,
    // and the fit near them. Measured when the fit was made: IC50 4.66e-7 M (SE 0.037 in
    // log10), Hill coefficient 2.00 +- 0.27.
    EXPECT_EQ(fit.Points, 360);
    EXPECT_LT(std::fabs(std::log10(fit.Ec50 / kd)), 3 * fit.Log10Ec50SE);
    EXPECT_LT(std::fabs(std::log10(fit.Ec50 / kd)), 0.1);  // within 26 %
    EXPECT_LT(std::fabs(fit.Hill - 2.0), 3 * fit.HillSE);
    EXPECT_LT(std::fabs(fit.Hill - 2.0), 0.3);
    ASSERT_FALSE(plot.Lines.empty());  // the fitted curve beside the points
    // Controls (0 M) enter the fit but cannot be drawn on the log axis.
    EXPECT_EQ(plot.Points.size(), 300u);
}

}  // namespace
}  // namespace talvane
