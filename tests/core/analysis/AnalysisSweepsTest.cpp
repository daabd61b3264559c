// The measurements on records the simulator computes, taken through the sweep state machine
// as the window runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/analysis/MeasurementExport.h"
#include "core/analysis/MeasurementSession.h"
#include "core/analysis/RecordValues.h"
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

    const std::optional<RecordValues> third = ReadRecordValues(experiment, 3);

    EXPECT_EQ(experiment.FileHeader.RecordNum, header.RecordNum);
    EXPECT_EQ(experiment.FileHeader.NumRecords, header.NumRecords);
    EXPECT_EQ(experiment.CurrentRecord.Header.Number, record.Number);
    EXPECT_EQ(experiment.SweepBuffer, buffer);
    EXPECT_EQ(experiment.Channel[0].UnitsPerLevel, unitsPerLevel);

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

    // Values in absolute mV: dragging the zero level onto the resting potential does not
    // move them (it is a display aid).
    experiment.Channel[0].ZeroLevel = -1149;
    EXPECT_EQ(ReadRecordValues(experiment, 3)->Millivolts, third->Millivolts);
    EXPECT_LT(third->Millivolts.front(), -80.0);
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
    std::vector<SessionRecord> records;
    for (int n : lastOfEach)
        records.push_back({*ReadRecordValues(experiment, n), experiment.Conditions.Get(n)});
    MeasurementSession session(experiment.Model);
    session.setRecords(records);
    const std::vector<PlotPoint> points = ExtractPlot(
        session.rows(), MeasuredQuantity::RestingPotential, ConditionQuantity::KOut, true);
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
