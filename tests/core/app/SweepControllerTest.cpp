#include "core/app/SweepController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/app/RecordingSweepView.h"
#include "core/datafile/DataFile.h"
#include "core/model/FakeSweepInputs.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::FakePrompter;
using testing::FakeSweepInputs;
using testing::RecordingSweepView;

// The window at start-up: a new experiment, the defaults taken, full ranges, first redisplay.
class SweepControllerTest : public ::testing::Test {
  protected:
    SweepControllerTest() : experiment(prompter, '.'), controller(experiment, view, inputs) {
        controller.NewExperiment();
        experiment.SnapshotDefaults();
        experiment.ZoomOut();
        TickUntilIdle();
    }

    int TickUntilIdle() {
        int ticks = 0;
        do {
            controller.Tick();
            ++ticks;
        } while (experiment.SweepState != Idle && ticks < 1000);
        return ticks;
    }

    // "Do Sweep" and every tick until the machine is idle again.
    int Sweep() {
        EXPECT_TRUE(controller.RequestSweep());
        return TickUntilIdle();
    }

    FakePrompter prompter;
    Experiment experiment;
    RecordingSweepView view;
    FakeSweepInputs inputs;
    SweepController controller;
};

TEST_F(SweepControllerTest, OneSweepRunsStateByStateAndStoresOneRecord) {
    ASSERT_TRUE(controller.RequestSweep());
    EXPECT_FALSE(view.recordButtonEnabled);
    EXPECT_EQ(experiment.SweepState, StartSweep);

    controller.Tick();  // StartSweep
    EXPECT_EQ(experiment.SweepState, RunSweep);
    EXPECT_EQ(experiment.SweepBuffer[0], kUnfilled);
    EXPECT_FLOAT_EQ(experiment.Channel[0].UnitsPerLevel, 0.15 / (0.001f * 2048.0));

    int runTicks = 0;
    while (experiment.SweepState == RunSweep) {
        controller.Tick();
        ++runTicks;
    }
    // 1024 samples plotted 50 per tick, lagging one sample behind the computation: samples 0
    // to 1022, joined by 1022 lines, after the dot that starts the trace.
    EXPECT_EQ(runTicks, 21);
    EXPECT_EQ(experiment.Model.SampleCount, 1050);
    EXPECT_EQ(controller.PlotPos, 1024);
    EXPECT_EQ(view.liveSegments, 1 + 1022);
    EXPECT_EQ(experiment.SweepState, StoreSweep);

    controller.Tick();  // StoreSweep
    EXPECT_TRUE(view.recordButtonEnabled);
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_TRUE(experiment.FileHeader.Unsaved);
    EXPECT_EQ(view.scroll.Max, 1);
    EXPECT_EQ(view.scroll.Position, 1);
    EXPECT_EQ(experiment.SweepState, ShowRecords);

    controller.Tick();  // ShowRecords
    EXPECT_EQ(experiment.SweepState, UpdateReadout);
    EXPECT_EQ(view.shownRecord, 1);
    EXPECT_EQ(view.shownCount, 1);
    EXPECT_EQ(view.annotation, std::string(16, ' '));

    controller.Tick();  // UpdateReadout
    EXPECT_EQ(experiment.SweepState, Idle);
    ASSERT_EQ(view.readout.size(), 2u);
    EXPECT_EQ(view.readout[0], "T=  1.28 ms");
    EXPECT_EQ(view.readout[1].rfind("Vm= -8", 0), 0u) << view.readout[1];

    auto bytes = testing::ReadBytes(experiment.FileHeader.FileName);
    EXPECT_EQ(bytes.size(), 512u + 2560u);
    EXPECT_EQ(std::string(bytes.begin() + 512, bytes.begin() + 524), "ACCEPTEDTEST");
}

TEST_F(SweepControllerTest, NextSweepContinuesFromTheStateTheLastOneLeft) {
    Sweep();
    // The second sweep starts from the membrane state after 1050 computed steps.
    float vmAfterFirst = experiment.Model.Vm;
    Sweep();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 2);
    EXPECT_NE(experiment.Model.Vm, vmAfterFirst);
    EXPECT_EQ(view.scroll.Position, 2);
}

TEST_F(SweepControllerTest, ChangedDurationStartsANewWorkFileAskingFirstWhenUnsaved) {
    Sweep();
    std::string firstFile = experiment.FileHeader.FileName;

    inputs.DisplayDuration = 0.02f;
    prompter.answers = {false};
    EXPECT_FALSE(controller.RequestSweep());
    EXPECT_EQ(prompter.questions.back(), "Un-saved records will be lost! Proceed?");
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_EQ(experiment.FileHeader.FileName, firstFile);
    EXPECT_EQ(experiment.SweepState, Idle);

    prompter.answers = {true};
    ASSERT_TRUE(controller.RequestSweep());
    TickUntilIdle();
    EXPECT_NE(experiment.FileHeader.FileName, firstFile);
    EXPECT_EQ(experiment.FileHeader.NumSamples, 1792);  // (2000 + 1) div 256 x 256
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_FLOAT_EQ(inputs.DisplayDuration, 0.01792f);
}

TEST_F(SweepControllerTest, ASeriesOfSweepsStoresWhatSweepsByHandStore) {
    ASSERT_TRUE(controller.RequestSweeps(3));
    TickUntilIdle();
    for (int i = 0; i < 3 * 30 && experiment.FileHeader.NumRecords < 3; ++i)
        controller.Tick();
    TickUntilIdle();
    controller.Tick();  // the idle tick that would start a fourth
    EXPECT_EQ(experiment.FileHeader.NumRecords, 3);
    EXPECT_EQ(experiment.SweepState, Idle);
    std::vector<std::pair<int, int>> progress = {{1, 3}, {2, 3}, {3, 3}, {0, 0}};
    EXPECT_EQ(view.series, progress);

    FakePrompter otherPrompter;
    Experiment byHand(otherPrompter, '.');
    RecordingSweepView otherView;
    FakeSweepInputs otherInputs;
    SweepController hand(byHand, otherView, otherInputs);
    hand.NewExperiment();
    byHand.SnapshotDefaults();
    byHand.ZoomOut();
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            hand.RequestSweep();
        do
            hand.Tick();
        while (byHand.SweepState != Idle);
    }
    EXPECT_EQ(testing::ReadBytes(byHand.FileHeader.FileName),
              testing::ReadBytes(experiment.FileHeader.FileName));
}

TEST_F(SweepControllerTest, StopEndsASeriesAfterTheCurrentSweep) {
    ASSERT_TRUE(controller.RequestSweeps(10));
    for (int i = 0; i < 5; ++i)
        controller.Tick();
    controller.StopSweeps();
    for (int i = 0; i < 200; ++i)
        controller.Tick();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_EQ(view.series.back(), std::make_pair(0, 0));
}

TEST_F(SweepControllerTest, EachStoredRecordKeepsItsConditions) {
    inputs.Mode = StimulusMode::Muscle;
    inputs.Amplitude = 3;
    experiment.Model.KOut = 10;
    experiment.Model.TubConc = 5e-7f;
    Sweep();
    const std::optional<RecordConditions>& c = experiment.Conditions.Get(1);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->KOut, 10);
    EXPECT_EQ(c->DrugConc[0], 5e-7f);
    EXPECT_EQ(c->Stimulus, StimulusMode::Muscle);
    EXPECT_FLOAT_EQ(c->StimAmplitude, 3);
    EXPECT_FALSE(experiment.Conditions.Get(2).has_value());
    controller.NewExperiment();
    EXPECT_FALSE(experiment.Conditions.Get(1).has_value());
}

TEST_F(SweepControllerTest, ARequestDuringASweepEndsItUnstored) {
    ASSERT_TRUE(controller.RequestSweep());
    for (int i = 0; i < 5; ++i)
        controller.Tick();
    controller.Request(ShowRecords);  // a resize or repaint
    TickUntilIdle();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 0);
    EXPECT_TRUE(view.recordButtonEnabled);
}

TEST_F(SweepControllerTest, ATickDuringARunningTickDoesNothing) {
    ASSERT_TRUE(controller.RequestSweep());
    controller.TimerBusy = true;
    controller.Tick();
    EXPECT_EQ(experiment.SweepState, StartSweep);
    EXPECT_TRUE(controller.TimerBusy);
}

TEST_F(SweepControllerTest, NumericFaultEndsTheSweepWithAMessageAndStoresNothing) {
    Sweep();
    float vm = experiment.Model.Vm;
    auto before = testing::ReadBytes(experiment.FileHeader.FileName);
    experiment.Model.NaOut = 0;  // ln(0) under the Na reversal potential
    prompter.warnings.clear();
    Sweep();
    ASSERT_EQ(prompter.warnings.size(), 1u);
    EXPECT_NE(prompter.warnings[0].find("Na"), std::string::npos) << prompter.warnings[0];
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_EQ(experiment.Model.Vm, vm);
    EXPECT_EQ(testing::ReadBytes(experiment.FileHeader.FileName), before);
    EXPECT_TRUE(view.recordButtonEnabled);

    experiment.Model.NaOut = 145;  // the window goes on working
    Sweep();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 2);
}

TEST_F(SweepControllerTest, TheIdentLineReachesTheFileAtTheNextIdleTick) {
    experiment.FileHeader.IdentLine = "Group 4";
    experiment.FileHeader.HeaderChanged = true;
    controller.Tick();
    EXPECT_FALSE(experiment.FileHeader.HeaderChanged);
    auto bytes = testing::ReadBytes(experiment.FileHeader.FileName);
    std::string header(bytes.begin(), bytes.begin() + 512);
    EXPECT_NE(header.find("ID=Group 4\r\n"), std::string::npos);
}

TEST_F(SweepControllerTest, SweepErasesTheDisplaySoTheNextRedrawIsFull) {
    view.autoErase = false;
    Sweep();
    Sweep();
    view.calls.clear();
    ASSERT_TRUE(controller.RequestSweep());
    controller.Tick();
    controller.Tick();  // first samples: the display is erased
    EXPECT_TRUE(experiment.DisplayedRecords.NewDisplay);
    TickUntilIdle();
    // The redraw after the sweep erased and drew both earlier records and the new one.
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "PlotRecord"), 3);
}

TEST_F(SweepControllerTest, SuperimposedRecordsFollowTheSelection) {
    for (int i = 0; i < 5; ++i)
        Sweep();
    view.autoErase = false;
    for (int record : {3, 5, 3}) {
        controller.SelectRecord(record);
        TickUntilIdle();
    }
    const TDisplayedRecords& list = experiment.DisplayedRecords;
    EXPECT_EQ(list.CurrentRecord, 3);
    EXPECT_EQ(list.Records[0], 5);  // the last sweep stayed listed from before the selection
    EXPECT_EQ(list.Records[1], 3);
    EXPECT_EQ(list.Records[2], 0);
    EXPECT_EQ(view.shownRecord, 3);
    EXPECT_EQ(experiment.FileHeader.RecordNum, 3);
}

TEST_F(SweepControllerTest, ReadoutCursorOutsideTheRangeMovesToItsMiddle) {
    Sweep();
    experiment.Channel[0].xMin = 300;
    experiment.Channel[0].xMax = 500;
    controller.Request(ShowRecords);
    TickUntilIdle();
    EXPECT_EQ(experiment.Channel[0].ReadoutCursor, 400);
    EXPECT_EQ(view.readout[0], "T=  4.00 ms");
}

}  // namespace
}  // namespace talvane
