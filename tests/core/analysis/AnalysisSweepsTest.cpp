// The measurements on records the simulator computes, taken through the sweep state machine
// as the window runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/analysis/MeasurementTable.h"
#include "core/app/RecordingSweepView.h"
#include "core/app/SweepController.h"
#include "core/datafile/DataFile.h"
#include "core/model/FakeSweepInputs.h"
#include "support/FakePrompter.h"

namespace talvane {
namespace {

using testing::FakePrompter;
using testing::FakeSweepInputs;
using testing::RecordingSweepView;

class AnalysisSweepsTest : public ::testing::Test {
  protected:
    AnalysisSweepsTest() : experiment(prompter, '.'), controller(experiment, view, view, inputs) {}

    // A new experiment whose sweeps last `seconds`.
    void Start(float seconds) {
        inputs.DisplayDuration = seconds;
        controller.NewExperiment();
        experiment.SnapshotDefaults();
        TickUntilIdle();
    }

    void TickUntilIdle() {
        int ticks = 0;
        do {
            controller.Tick();
        } while (!controller.idle() && ++ticks < 100000);
    }

    // One "Do Sweep"; returns the quanta the nerve stimulus released in it.
    float Sweep() {
        EXPECT_TRUE(controller.RequestSweep());
        TickUntilIdle();
        return experiment.Model.NumQuanta;
    }

    int LastRecord() const { return experiment.FileHeader.NumRecords; }

    FakePrompter prompter;
    Experiment experiment;
    RecordingSweepView view;
    FakeSweepInputs inputs;
    SweepController controller;
};

TEST_F(AnalysisSweepsTest, ReadingRecordsLeavesTheExperimentAsItWas) {
    Start(0.012f);
    inputs.Mode = StimulusMode::Nerve;
    for (int i = 0; i < 3; ++i)
        Sweep();

    experiment.MakeCurrentRecord(2);
    const TFileHeader header = experiment.FileHeader;
    const TRecordHeader record = experiment.CurrentRecord.Header;
    const std::vector<int16_t> buffer = experiment.SweepBuffer;
    const float unitsPerLevel = experiment.Channel[0].UnitsPerLevel;

    const MeasurementTable table = BuildMeasurementTable(experiment, 0, 10);
    const std::optional<RecordValues> third = ReadRecordValues(experiment, 3);

    EXPECT_EQ(experiment.FileHeader.RecordNum, header.RecordNum);
    EXPECT_EQ(experiment.FileHeader.NumRecords, header.NumRecords);
    EXPECT_EQ(experiment.CurrentRecord.Header.Number, record.Number);
    EXPECT_EQ(experiment.SweepBuffer, buffer);
    EXPECT_EQ(experiment.Channel[0].UnitsPerLevel, unitsPerLevel);

    // The range is clamped to the records there are.
    ASSERT_EQ(table.Rows.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        const MeasurementRow& row = table.Rows[n - 1];
        EXPECT_EQ(row.RecordNum, n);
        EXPECT_TRUE(row.Read);
        ASSERT_TRUE(row.Conditions);
        EXPECT_EQ(row.Conditions->Stimulus, StimulusMode::Nerve);
        EXPECT_TRUE(row.Measurement.Amplitude);
    }

    // The values are channel 0's samples of the record in mV.
    ASSERT_TRUE(third);
    EXPECT_EQ(third->RecordNum, 3);
    EXPECT_EQ(third->SampleInterval, 1e-5f);
    const std::optional<Record> record3 = experiment.ReadRecord(3);
    ASSERT_TRUE(record3);
    EXPECT_EQ(third->Millivolts,
              ChannelValues(record3->Samples, header.NumSamples, 1, experiment.Channel[0]));
    EXPECT_EQ(third->Millivolts.size(), static_cast<size_t>(header.NumSamples));

    EXPECT_FALSE(ReadRecordValues(experiment, 0));
    EXPECT_FALSE(ReadRecordValues(experiment, 4));

    // Records whose conditions are unknown, as after loading a file.
    experiment.Conditions.Clear();
    const std::string csv = MeasurementTableCsv(BuildMeasurementTable(experiment, 1, 1));
    EXPECT_NE(csv.find(",conditions not recorded,"), std::string::npos);
}

// The stimulus sample is where a strong muscle stimulus makes the first jump in the record.
class StimulusOnsetTest : public AnalysisSweepsTest, public ::testing::WithParamInterface<float> {};

TEST_P(StimulusOnsetTest, IsWhereTheModelAppliesTheStimulus) {
    Start(GetParam());
    inputs.Mode = StimulusMode::Muscle;
    inputs.Amplitude = 50.0f;  // nA
    Sweep();
    const std::optional<RecordValues> r = ReadRecordValues(experiment, LastRecord());
    ASSERT_TRUE(r);
    const std::vector<double>& v = r->Millivolts;
    const int stim = StimulusSampleIndex(static_cast<int>(v.size()), r->SampleInterval);
    ASSERT_GT(stim, 1);
    double noise = 0;
    for (int i = 1; i < stim; ++i)
        noise = std::max(noise, std::fabs(v[i] - v[i - 1]));
    EXPECT_GT(v[stim] - v[stim - 1], 5 * noise) << "stimulus sample " << stim;
}

INSTANTIATE_TEST_SUITE_P(AnalysisSweeps, StimulusOnsetTest, ::testing::Values(0.012f, 0.05f, 0.1f));

TEST_F(AnalysisSweepsTest, NeostigmineProlongsTheEndPlatePotentialUnderTubocurarine) {
    Start(0.012f);
    inputs.Mode = StimulusMode::Nerve;
    auto lastDecay = [this](float neostigmine) {
        experiment.Model.TubConc = 8e-6f;
        experiment.Model.NEOConc = neostigmine;
        for (int i = 0; i < 3; ++i)
            Sweep();
        MeasurementOptions window;
        window.ResponseWindowMs = 2.0;
        return BuildMeasurementTable(experiment, LastRecord(), LastRecord(), window)
            .Rows[0]
            .Measurement;
    };
    const RecordMeasurement plain = lastDecay(0.0f);
    const RecordMeasurement prolonged = lastDecay(1e-6f);
    ASSERT_TRUE(plain.HalfDecayTime && prolonged.HalfDecayTime);
    // Subthreshold potentials of a few millivolts, peaking within a millisecond.
    EXPECT_GT(*plain.Amplitude, 0.3);
    EXPECT_LT(*prolonged.Amplitude, 30.0);
    EXPECT_LT(*plain.PeakTime, 1.0);
    EXPECT_GT(*prolonged.Amplitude, 4 * *plain.Amplitude);
    EXPECT_GT(*prolonged.HalfDecayTime, 2 * *plain.HalfDecayTime);
}

// Rows 1 and 2 of the quantal practical: low Ca2+ and high Mg2+, 100 nerve stimuli.
//
// At 5 mM K+ every sweep holds exactly one spontaneous miniature potential at a random time,
// as large as a one-quantum response. A long sweep (100 ms) and a short response window
// (1 ms; evoked potentials peak 0.4-0.5 ms after the stimulus) keep most of them out; with
// the window over the whole 12 ms default sweep nearly every record holds one.
TEST_F(AnalysisSweepsTest, QuantalContentInLowCalciumAgreesWithTheReleaseModel) {
    Start(0.1f);
    experiment.Model.CaOut = 0.5f;
    experiment.Model.MgOut = 5.0f;
    inputs.Mode = StimulusMode::None;
    for (int i = 0; i < 20; ++i)
        Sweep();
    inputs.Mode = StimulusMode::Nerve;
    std::vector<float> quanta;
    for (int i = 0; i < 100; ++i)
        quanta.push_back(Sweep());

    MeasurementOptions window;
    window.ResponseWindowMs = 1.0;
    const MeasurementTable table = BuildMeasurementTable(experiment, 1, LastRecord(), window);
    const QuantalRows rows = SelectQuantalRows(table, true);
    ASSERT_EQ(rows.Amplitudes.size(), 100u);
    EXPECT_EQ(rows.RecordNums.front(), 21);

    const double threshold = DefaultFailureThreshold(rows.NoiseSDs);
    const MiniatureEstimate mini = FindMiniatureAmplitude(experiment, table, threshold);
    const QuantalAnalysis a = AnalyseQuantalContent(rows.Amplitudes, threshold, mini.MeanAmplitude);

    // The failures counted by hand from the amplitudes.
    const int failures = static_cast<int>(std::count_if(
        rows.Amplitudes.begin(), rows.Amplitudes.end(), [&](double v) { return v < threshold; }));
    ASSERT_GT(failures, 0);
    EXPECT_EQ(a.N, 100);
    EXPECT_EQ(a.Failures, failures);
    EXPECT_DOUBLE_EQ(*a.FailuresM, std::log(100.0 / failures));

    // Every stimulus that released transmitter is seen as a response.
    for (size_t i = 0; i < quanta.size(); ++i) {
        EXPECT_TRUE(quanta[i] == 0 || !a.IsFailure[i]) << "record " << rows.RecordNums[i];
    }

    // The model's expectation: p = R^3 / (R^3 + 1), R = 0.5 / 5, on 75 sites.
    const ExpectedRelease expected =
        ExpectedQuantalContent(*table.Rows.back().Conditions, experiment.Model);
    EXPECT_NEAR(expected.P, 0.001 / 1.001, 1e-12);
    EXPECT_EQ(expected.NSites, 75.0);
    EXPECT_NEAR(expected.M, 0.0749, 1e-4);

    // The number of failures is binomial over the 100 stimuli with the chance (1 - p)^75 of
    // a failure; the failures estimate must lie within 5 SD of that count.
    const double pFail = std::pow(1.0 - expected.P, expected.NSites);
    const double sdFail = std::sqrt(100.0 * pFail * (1.0 - pFail));
    const double mostFailures = std::min(100.0, 100.0 * pFail + 5.0 * sdFail);
    const double fewestFailures = 100.0 * pFail - 5.0 * sdFail;
    EXPECT_GE(*a.FailuresM, std::log(100.0 / mostFailures));
    EXPECT_LE(*a.FailuresM, std::log(100.0 / fewestFailures));

    // The miniature potentials of the unstimulated records are one quantum: the direct
    // estimate counts the quanta of the 100 stimuli, within 5 SD of the mean count of a
    // binomial with mean m and variance m (1 - p).
    EXPECT_EQ(mini.EventsFound, 20);
    ASSERT_TRUE(a.DirectM);
    const double sdMean = std::sqrt(expected.M * (1.0 - expected.P) / 100.0);
    EXPECT_GE(*a.DirectM, std::max(0.0, expected.M - 5 * sdMean));
    EXPECT_LE(*a.DirectM, expected.M + 5 * sdMean);
}

// Resting potential against external K+: the model rests on the K+ Nernst line while the
// fibre is at rest; from 20 mM it depolarises well beyond it (the Na+ channels that open
// near threshold hold it there once they have fired it).
TEST_F(AnalysisSweepsTest, RestingPotentialFollowsTheNernstLineWhileTheFibreRests) {
    Start(0.1f);
    std::vector<int> lastOfEach;
    const std::vector<float> potassium{2.5f, 5.0f, 10.0f, 20.0f, 40.0f};
    for (float k : potassium) {
        experiment.Model.KOut = k;
        Sweep();  // the fibre settles after the change
        Sweep();
        lastOfEach.push_back(LastRecord());
    }
    const MeasurementTable all = BuildMeasurementTable(experiment, 1, LastRecord());
    MeasurementTable settled;
    for (int n : lastOfEach)
        settled.Rows.push_back(all.Rows[n - 1]);
    const std::vector<PlotPoint> points =
        ExtractPlot(settled, MeasuredQuantity::RestingPotential, ConditionQuantity::KOut, true);
    ASSERT_EQ(points.size(), potassium.size());

    const double rtf = experiment.Model.RTF;
    const double kIn = experiment.Model.KIn;
    const std::vector<PlotPoint> line = NernstLine(rtf, kIn, 2.5, 40, 5);
    ASSERT_EQ(line.size(), 5u);
    const double tolerance[] = {0.3, 0.3, 1.5};  // mV, at 2.5, 5 and 10 mM
    for (size_t i = 0; i < potassium.size(); ++i) {
        EXPECT_NEAR(points[i].X, line[i].X, 1e-6);
        const double nernst = 1000.0 * rtf * std::log(potassium[i] / kIn);
        EXPECT_NEAR(line[i].Y, nernst, 1e-6);
        if (i < 3) {
            EXPECT_NEAR(points[i].Y, nernst, tolerance[i]) << potassium[i] << " mM";
        } else {
            EXPECT_GT(points[i].Y - nernst, 5.0) << potassium[i] << " mM";
        }
    }
}

}  // namespace
}  // namespace talvane
