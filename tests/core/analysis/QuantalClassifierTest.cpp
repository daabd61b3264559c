// The failure classifier scored against the truth: the quanta the model's set-up released in
// each sweep. Sweeps are computed straight through the core's sweep computation and analysed
// by the session the Measurements window and `talvane-cli measure` use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/analysis/DirectSweeps.h"
#include "core/analysis/MeasurementSession.h"

namespace talvane {
namespace {

struct Condition {
    float Seconds;  // "Simulation Time" as typed
    float Ca, Mg;   // mM
    int Sweeps;
    uint32_t Seed;
};

std::string Name(const ::testing::TestParamInfo<Condition>& info) {
    const Condition& c = info.param;
    return "Ms" + std::to_string(static_cast<int>(std::lround(c.Seconds * 1e4))) + "Ca" +
           std::to_string(static_cast<int>(c.Ca * 10)) + "Mg" +
           std::to_string(static_cast<int>(c.Mg));
}

class QuantalClassifierTest : public ::testing::TestWithParam<Condition> {};

// At least 98 % of the records classified as released or not, and m by failures within 15 %
// of ln(N / true failures). The scores of these runs when the classifier was made (records
// classified correctly; m by failures against m from the true failure count):
//   10.24 ms, 400 sweeps, Ca 0.5 / Mg 5: 99.2 %; 0.1054 against 0.0971
//   10.24 ms, 400 sweeps, Ca 1 / Mg 5:   99.0 %; 0.5933 against 0.5933
//   51.2 ms, 200 sweeps,  Ca 0.5 / Mg 5: 100 %;  0.0460 against 0.0460
//   51.2 ms, 200 sweeps,  Ca 1 / Mg 5:   100 %;  0.6636 against 0.6636
// A miniature that starts within about 0.03 ms of the stimulus cannot be told from a
// response; at one miniature per sweep that is about 0.6 % of 10.24 ms records.
TEST_P(QuantalClassifierTest, AgreesWithTheQuantaTheModelReleased) {
    const Condition c = GetParam();
    testing::DirectSweeps sweeps;
    sweeps.Random.UniformSeed = c.Seed;
    sweeps.Model.CaOut = c.Ca;
    sweeps.Model.MgOut = c.Mg;
    sweeps.Inputs.Mode = StimulusMode::Nerve;
    for (int i = 0; i < c.Sweeps; ++i)
        ASSERT_GE(sweeps.Sweep(c.Seconds), 0.0f);

    MeasurementSession session(sweeps.Model);
    session.setRecords(sweeps.Records);
    const std::vector<MeasurementRow>& rows = session.rows();
    ASSERT_EQ(rows.size(), sweeps.Quanta.size());

    int analysed = 0, correct = 0, trueFailures = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(rows[i].Analysed) << "record " << rows[i].RecordNum;
        ++analysed;
        const bool released = sweeps.Quanta[i] > 0;
        trueFailures += released ? 0 : 1;
        correct += released == !rows[i].Failure ? 1 : 0;
    }
    const QuantalAnalysis& a = session.summary().Quantal;
    ASSERT_EQ(a.N, analysed);
    ASSERT_GT(trueFailures, 0);
    ASSERT_LT(trueFailures, analysed);
    const double trueM = std::log(static_cast<double>(analysed) / trueFailures);
    const double score = 100.0 * correct / analysed;
    ASSERT_TRUE(a.FailuresM);
    RecordProperty("ClassifiedCorrectlyPercent", std::to_string(score));
    RecordProperty("MByFailures", std::to_string(*a.FailuresM));
    RecordProperty("MFromTrueFailures", std::to_string(trueM));
    std::printf("[ score    ] %.1f %% correct; m by failures %.4f, from the true failures %.4f\n",
                score, *a.FailuresM, trueM);
    EXPECT_GE(score, 98.0);
    EXPECT_NEAR(*a.FailuresM, trueM, 0.15 * trueM);
    EXPECT_EQ(session.summary().ActionPotentials, 0);
}

INSTANTIATE_TEST_SUITE_P(QuantalClassifier, QuantalClassifierTest,
                         ::testing::Values(Condition{0.012f, 0.5f, 5.0f, 400, 0},
                                           Condition{0.012f, 1.0f, 5.0f, 400, 0},
                                           Condition{0.0512f, 0.5f, 5.0f, 200, 0},
                                           Condition{0.0512f, 1.0f, 5.0f, 200, 0}),
                         Name);

}  // namespace
}  // namespace talvane
