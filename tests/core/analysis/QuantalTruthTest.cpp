// The quantal estimates scored against what the model knows. A nerve run and a run with no
// stimulus from the same seed share every random draw (the sweep's set-up draws the same
// whatever the stimulus), so their difference is the evoked part alone: the true failures,
// the true quanta and, from the records that released exactly one quantum, the true quantum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/analysis/DirectSweeps.h"
#include "core/analysis/MeasurementSession.h"
#include "core/analysis/QuantalSummaryText.h"

namespace talvane {
namespace {

struct Bath {
    float Seconds;    // "Simulation Time" as typed
    float Ca, Mg;     // mM
    float Conotoxin;  // M
    int Sweeps;
    // The EPP is a passive one, so the direct method can hold: not under mu-conotoxin, whose
    // EPPs of tens of mV carry the Na+ current it leaves.
    bool Passive = true;
    // Miniatures away from the EPPs measure the quantum: not in short sweeps under
    // mu-conotoxin, whose EPP of 60 mV fills the sweep.
    bool Quantum = true;
};

std::string Name(const ::testing::TestParamInfo<Bath>& info) {
    const Bath& b = info.param;
    return "Ms" + std::to_string(static_cast<int>(std::lround(b.Seconds * 1e4))) + "Ca" +
           std::to_string(static_cast<int>(std::lround(b.Ca * 10))) + "Mg" +
           std::to_string(static_cast<int>(std::lround(b.Mg * 10))) + "Ctx" +
           std::to_string(static_cast<int>(std::lround(b.Conotoxin * 1e7)));
}

// The same sweeps with a nerve stimulus and without one.
struct PairedRuns {
    explicit PairedRuns(const Bath& b) {
        for (testing::DirectSweeps* s : {&nerve, &none}) {
            s->Model.CaOut = b.Ca;
            s->Model.MgOut = b.Mg;
            s->Model.CTXConc = b.Conotoxin;
        }
        nerve.Inputs.Mode = StimulusMode::Nerve;
        for (int i = 0; i < b.Sweeps; ++i) {
            nerve.Sweep(b.Seconds);
            none.Sweep(b.Seconds);
        }
    }
    // mV: the largest evoked depolarisation of sweep i.
    double EvokedPeak(size_t i) const {
        const std::vector<double>& with = nerve.Records[i].Values.Millivolts;
        const std::vector<double>& without = none.Records[i].Values.Millivolts;
        double peak = 0;
        for (size_t k = 0; k < with.size(); ++k)
            peak = std::max(peak, with[k] - without[k]);
        return peak;
    }
    testing::DirectSweeps nerve, none;
};

// mV: the mean peak of one quantum on this fibre, from the records that released exactly one
// in a run whose Ca2+ is lowered (Ca2+ and Mg2+ act on release only, not on the fibre).
double TrueQuantum(Bath b) {
    b.Ca = 0.2f * b.Mg;
    b.Sweeps = 200;
    const PairedRuns runs(b);
    double sum = 0;
    int single = 0;
    for (size_t i = 0; i < runs.nerve.Quanta.size(); ++i) {
        if (runs.nerve.Quanta[i] == 1) {
            sum += runs.EvokedPeak(i);
            ++single;
        }
    }
    EXPECT_GE(single, 20);
    return sum / single;
}

class QuantalTruthTest : public ::testing::TestWithParam<Bath> {};

// m by failures within its own standard error of ln(N / true failures); the direct method,
// corrected for non-linear summation, within 15 % of the quanta released; the quantum within
// 10 % of the model's; every estimate with its standard error; a method that does not apply
// says so.
TEST_P(QuantalTruthTest, EstimatesAgreeWithTheModel) {
    const Bath b = GetParam();
    const PairedRuns runs(b);
    const double quantum = TrueQuantum(b);

    MeasurementSession session(runs.nerve.Model);
    SessionOptions options;
    options.NonLinearCorrection = true;
    session.setOptions(options);
    session.setRecords(runs.nerve.Records);
    ASSERT_EQ(session.groups().size(), 1u);
    const SessionSummary& s = session.summary();
    const QuantalAnalysis& a = s.Quantal;

    int analysed = 0, failures = 0;
    double quanta = 0;
    for (size_t i = 0; i < session.rows().size(); ++i) {
        if (!session.rows()[i].Analysed)
            continue;
        ++analysed;
        failures += runs.nerve.Quanta[i] == 0 ? 1 : 0;
        quanta += runs.nerve.Quanta[i];
    }
    ASSERT_EQ(a.N, analysed);
    ASSERT_GT(analysed, b.Sweeps / 2);
    const double meanQuanta = quanta / analysed;
    const std::vector<std::string> warnings = QuantalWarnings(s, '.');
    auto warns = [&warnings](const std::string& start) {
        for (const std::string& w : warnings) {
            if (w.rfind(start, 0) == 0)
                return true;
        }
        return false;
    };

    std::printf(
        "[ truth    ] true m %.3f (%d failures), by failures %.3f +/- %.3f; quanta %.3f, "
        "direct corrected %.3f +/- %.3f; quantum %.3f, measured %.3f (%d); CV m %.3f, "
        "quantal CV %.3f\n",
        failures > 0 ? std::log(static_cast<double>(analysed) / failures) : -1.0, failures,
        a.FailuresM.value_or(-1), a.FailuresMSE.value_or(-1), meanQuanta, a.DirectM.value_or(-1),
        a.DirectMSE.value_or(-1), quantum, a.MiniatureAmplitude.value_or(-1), a.Miniatures,
        a.CvM.value_or(-1), a.QuantalCV.value_or(-1));

    if (!b.Quantum) {
        EXPECT_FALSE(a.MiniatureAmplitude);
        EXPECT_FALSE(a.DirectM);
        EXPECT_TRUE(warns("No miniature measured"));
        return;
    }
    ASSERT_TRUE(a.MiniatureAmplitude);
    EXPECT_NEAR(*a.MiniatureAmplitude, quantum, 0.10 * quantum);
    // The model's quanta vary by 5 % in conductance; the measured spread adds the fit's.
    ASSERT_TRUE(a.QuantalCV);
    EXPECT_LT(*a.QuantalCV, 0.2);
    ASSERT_TRUE(a.MiniatureSE);
    ASSERT_TRUE(a.DirectM);
    ASSERT_TRUE(a.DirectMSE);
    if (b.Passive) {
        EXPECT_NEAR(*a.DirectM, meanQuanta, 0.15 * meanQuanta);
    }
    ASSERT_TRUE(a.CvM);
    EXPECT_TRUE(a.CvMSE);
    if (failures >= kMinNoiseFailures) {
        ASSERT_TRUE(a.FailuresM);
        ASSERT_TRUE(a.FailuresMSE);
        const double trueM = std::log(static_cast<double>(analysed) / failures);
        EXPECT_NEAR(*a.FailuresM, trueM, *a.FailuresMSE);
    } else if (failures == 0) {
        EXPECT_FALSE(a.FailuresM);
        EXPECT_TRUE(warns("No failures"));
    }
    // Records that fired are left out, and the student is told.
    EXPECT_EQ(s.ActionPotentials > 0, warns(std::to_string(s.ActionPotentials) + " record"));
}

INSTANTIATE_TEST_SUITE_P(
    QuantalTruth, QuantalTruthTest,
    ::testing::Values(Bath{0.0512f, 0.7f, 3.0f, 0.0f, 200}, Bath{0.012f, 1.5f, 4.0f, 0.0f, 200},
                      Bath{0.0512f, 1.5f, 4.0f, 0.0f, 200}, Bath{0.012f, 1.0f, 2.0f, 0.0f, 200},
                      Bath{0.0512f, 1.0f, 2.0f, 0.0f, 200}, Bath{0.012f, 1.0f, 5.0f, 0.0f, 200},
                      Bath{0.012f, 2.0f, 1.0f, 2.5e-6f, 100, false, false},
                      Bath{0.0512f, 2.0f, 1.0f, 5e-6f, 100, false}),
    Name);

}  // namespace
}  // namespace talvane
