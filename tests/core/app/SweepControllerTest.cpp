#include "core/app/SweepController.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/app/SweepSession.h"
#include "core/datafile/DataFile.h"
#include "core/model/FakeSweepInputs.h"
#include "core/print/PageLayout.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::FakePrompter;
using testing::FakeSweepInputs;
using testing::RecordingSweepView;

// nA: a current that holds the fibre away from rest at the end of a 10.24 ms sweep.
constexpr float kContinuationAmplitude = -10.0f;

class SweepControllerTest : public testing::SweepSession {};

TEST_F(SweepControllerTest, OneSweepRunsStateByStateAndStoresOneRecord) {
    ASSERT_TRUE(controller.RequestSweep());
    EXPECT_FALSE(view.recordButtonEnabled);
    EXPECT_EQ(controller.stateName(), "StartSweep");

    controller.Tick();  // StartSweep
    EXPECT_EQ(controller.stateName(), "RunSweep");
    EXPECT_EQ(experiment.SweepBuffer[0], kUnfilled);
    EXPECT_EQ(experiment.Channel[0].UnitsPerLevel, 0.0732421875f);  // 150 mV / 2048 levels

    int runTicks = 0;
    while (controller.stateName() == "RunSweep") {
        controller.Tick();
        ++runTicks;
    }
    // 1024 samples plotted 50 per tick, lagging one sample behind the computation: samples 0
    // to 1022, joined by 1022 lines, after the dot that starts the trace.
    EXPECT_EQ(runTicks, 21);
    EXPECT_EQ(experiment.Model.SampleCount, 1050);
    EXPECT_EQ(controller.plotPosition(), 1024);
    EXPECT_EQ(view.liveSegments, 1 + 1022);
    EXPECT_EQ(controller.stateName(), "StoreSweep");

    controller.Tick();  // StoreSweep
    EXPECT_TRUE(view.recordButtonEnabled);
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_TRUE(experiment.FileHeader.Unsaved);
    EXPECT_EQ(view.scroll.Max, 1);
    EXPECT_EQ(view.scroll.Position, 1);
    EXPECT_EQ(controller.stateName(), "ShowRecords");

    controller.Tick();  // ShowRecords
    EXPECT_EQ(controller.stateName(), "UpdateReadout");
    EXPECT_EQ(view.shownRecord, 1);
    EXPECT_EQ(view.shownCount, 1);
    EXPECT_EQ(view.annotation, "");  // the note stored is 16 blanks: no padding is shown

    controller.Tick();  // UpdateReadout
    EXPECT_EQ(controller.stateName(), "Idle");
    ASSERT_EQ(view.readout.size(), 2u);
    EXPECT_EQ(view.readout[0], "T=  1.28 ms");
    EXPECT_EQ(view.readout[1].rfind("Vm= -8", 0), 0u) << view.readout[1];

    auto bytes = testing::ReadBytes(experiment.FileHeader.FileName);
    EXPECT_EQ(bytes.size(), 512u + 2560u);
    EXPECT_EQ(std::string(bytes.begin() + 512, bytes.begin() + 524), "ACCEPTEDTEST");
}

TEST_F(SweepControllerTest, NextSweepContinuesFromTheStateTheLastOneLeft) {
    // A muscle stimulus that lasts past the end of the first sweep leaves the fibre far from
    // rest; the second sweep's stimulus starts only after 1.024 ms.
    inputs.Mode = StimulusMode::Muscle;
    inputs.Amplitude = kContinuationAmplitude;
    inputs.Duration = 20;
    Sweep();
    const double vmAfterFirst = experiment.Model.Vm * 1000.0;  // mV, after 1050 steps
    const double rest = experiment.DefaultModel.Vm * 1000.0;
    ASSERT_GT(std::abs(vmAfterFirst - rest), 20.0);

    Sweep();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 2);
    EXPECT_EQ(view.scroll.Position, 2);
    // Its first sample is one 10 us step on from where the first sweep stopped, not from rest:
    // a few mV at most from there, where a sweep from rest would be more than 20 mV away.
    const std::optional<Record> second = experiment.ReadRecord(2);
    ASSERT_TRUE(second);
    const double first = second->Samples[0] * double{experiment.Channel[0].UnitsPerLevel};
    EXPECT_NEAR(first, vmAfterFirst, 5.0);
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
    EXPECT_EQ(controller.stateName(), "Idle");

    prompter.answers = {true};
    ASSERT_TRUE(controller.RequestSweep());
    TickUntilIdle();
    EXPECT_NE(experiment.FileHeader.FileName, firstFile);
    EXPECT_EQ(experiment.FileHeader.NumSamples, 1792);  // (2000 + 1) div 256 x 256
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_FLOAT_EQ(inputs.DisplayDuration, 0.01792f);
}

// A new length restores the normal bath: the student is asked before, in the question about
// unsaved records when there are some, and the sweep then takes the bath it says.
TEST_F(SweepControllerTest, ANewLengthSaysWhichBathItUndoesBeforeUndoingIt) {
    const std::string undone =
        "The new Simulation Time (51.2 ms) starts a new experiment in the normal bath, without "
        "drugs: [Ca]= 0.5M, [Mg]= 5.0M will be undone. To keep them, answer No, choose File > "
        "New Experiment (it takes the new length) and set them again.";
    for (const bool unsaved : {false, true}) {
        controller.NewExperiment();
        TickUntilIdle();
        if (unsaved)
            Sweep();
        inputs.DisplayDuration = 0.0512f;
        experiment.Model.CaOut = 0.5f;
        experiment.Model.MgOut = 5.0f;
        const std::string question =
            unsaved ? "Un-saved records will be lost! Proceed?\n\n" + undone : undone + " Proceed?";
        prompter.answers = {false};
        EXPECT_FALSE(controller.RequestSweep());
        EXPECT_EQ(prompter.questions.back(), question);
        EXPECT_EQ(experiment.Model.MgOut, 5.0f);

        prompter.answers = {true};
        ASSERT_TRUE(controller.RequestSweep());
        TickUntilIdle();
        EXPECT_EQ(prompter.questions.back(), question);
        ASSERT_EQ(experiment.FileHeader.NumRecords, 1);
        ASSERT_TRUE(experiment.Conditions.Get(1));
        EXPECT_EQ(experiment.Conditions.Get(1)->CaOut, experiment.DefaultModel.CaOut);
        EXPECT_EQ(experiment.Conditions.Get(1)->MgOut, experiment.DefaultModel.MgOut);
        inputs.DisplayDuration = 0.012f;
    }
}

// Whatever is typed as the Simulation Time, the field shows the length the sweep takes.
TEST_F(SweepControllerTest, TheSimulationTimeShowsTheLengthTaken) {
    inputs.DisplayDuration = 0.0203f;
    prompter.answers = {true};
    Sweep();
    EXPECT_EQ(experiment.FileHeader.NumSamples, 1792);
    EXPECT_FLOAT_EQ(inputs.DisplayDuration, 0.01792f);
    inputs.DisplayDuration = 0.0180f;  // the same length
    Sweep();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 2);
    EXPECT_FLOAT_EQ(inputs.DisplayDuration, 0.01792f);
}

// A drag on the display during a sweep ends the sweep; the records are shown again with the
// readout, and "Do Sweep" works afterwards.
TEST_F(SweepControllerTest, DoSweepWorksAgainAfterADragEndedASweep) {
    Sweep();
    ASSERT_TRUE(controller.RequestSweep());
    for (int i = 0; i < 5; ++i)
        controller.Tick();
    controller.MouseButtonPressed();
    controller.RequestReadout();  // the first step of the drag
    view.readout.clear();
    view.calls.clear();
    TickUntilIdle();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_TRUE(view.recordButtonEnabled);
    EXPECT_FALSE(controller.mouseButtonDown());
    EXPECT_EQ(view.readout.size(), 2u);
    // The half-drawn sweep is replaced by the stored record.
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "PlotRecord"), 1);
    Sweep();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 2);
}

// A request while a computed sweep waits to be stored does not lose it.
TEST_F(SweepControllerTest, ASweepComputedInFullIsStoredWhateverIsAskedMeanwhile) {
    ASSERT_TRUE(controller.RequestSweep());
    while (controller.stateName() != "StoreSweep")
        controller.Tick();
    controller.RequestFullRedraw();
    controller.RequestReadout();
    controller.SelectRecord(1);
    TickUntilIdle();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_TRUE(view.recordButtonEnabled);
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
    EXPECT_TRUE(controller.sweeping());
    controller.RequestFullRedraw();  // a resize or repaint
    EXPECT_FALSE(controller.sweeping());
    TickUntilIdle();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 0);
    EXPECT_TRUE(view.recordButtonEnabled);
}

// Makes every write to the work file fail: its descriptor now refers to the file opened for
// reading only.
void MakeWorkFileReadOnly(const TFileHeader& header) {
    const int readOnly = open(header.FileName.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    ASSERT_GE(dup3(readOnly, header.FileHandle, O_CLOEXEC), 0);
    close(readOnly);
}

void MakeWorkFileWritable(const TFileHeader& header) {
    const int readWrite = open(header.FileName.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(readWrite, 0);
    ASSERT_GE(dup3(readWrite, header.FileHandle, O_CLOEXEC), 0);
    close(readWrite);
}

TEST_F(SweepControllerTest, ARecordThatCannotBeWrittenIsNotCounted) {
    Sweep();
    const auto before = testing::ReadBytes(experiment.FileHeader.FileName);
    experiment.FileHeader.Unsaved = false;
    MakeWorkFileReadOnly(experiment.FileHeader);

    // The warning is modal: ticks that arrive meanwhile return at once.
    std::string stateDuringWarning;
    bool tickRunningDuringWarning = false;
    prompter.whileWarning = [&] {
        controller.Tick();
        stateDuringWarning = controller.stateName();
        tickRunningDuringWarning = controller.tickRunning();
    };
    ASSERT_TRUE(controller.RequestSweep());
    while (controller.stateName() != "StoreSweep")
        controller.Tick();
    controller.Tick();
    prompter.whileWarning = nullptr;

    ASSERT_EQ(prompter.warnings.size(), 1u);
    // The designed text, then why.
    EXPECT_EQ(prompter.warnings[0].rfind(experiment.FileHeader.FileName + " Write - Failed (", 0),
              0u)
        << prompter.warnings[0];
    EXPECT_EQ(prompter.warnings[0].back(), ')');
    EXPECT_EQ(stateDuringWarning, "StoreSweep");
    EXPECT_TRUE(tickRunningDuringWarning);
    EXPECT_FALSE(controller.tickRunning());
    EXPECT_EQ(controller.stateName(), "ShowRecords");
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_FALSE(experiment.FileHeader.Unsaved);
    EXPECT_FALSE(experiment.Conditions.Get(2).has_value());
    EXPECT_TRUE(view.recordButtonEnabled);
    TickUntilIdle();
    EXPECT_EQ(view.shownRecord, 1);
    EXPECT_EQ(testing::ReadBytes(experiment.FileHeader.FileName), before);

    // Once the file takes writes again, the next sweep becomes record 2.
    MakeWorkFileWritable(experiment.FileHeader);
    Sweep();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 2);
    EXPECT_EQ(testing::ReadBytes(experiment.FileHeader.FileName).size(), 512u + 2 * 2560u);
}

TEST_F(SweepControllerTest, ADurationChangedAfterTheClickStopsTheSweep) {
    Sweep();
    const auto before = testing::ReadBytes(experiment.FileHeader.FileName);
    const float vm = experiment.Model.Vm;
    ASSERT_TRUE(controller.RequestSweep());
    inputs.DisplayDuration = 0.02f;  // typed before the set-up reads it
    TickUntilIdle();
    ASSERT_EQ(prompter.warnings.size(), 1u);
    EXPECT_EQ(prompter.warnings[0],
              "The sweep was stopped: the simulation time was changed after \"Do Sweep\" was "
              "pressed. No record was stored.");
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_EQ(experiment.FileHeader.NumSamples, 1024);
    EXPECT_EQ(experiment.Model.Vm, vm);
    EXPECT_EQ(testing::ReadBytes(experiment.FileHeader.FileName), before);
    EXPECT_TRUE(view.recordButtonEnabled);
}

TEST_F(SweepControllerTest, ANoteIsStoredWithTheRecordShownOrReportedWhenItCannotBe) {
    EXPECT_TRUE(experiment.SaveRecordAnnotation("no record yet"));  // nothing to write
    EXPECT_EQ(testing::ReadBytes(experiment.FileHeader.FileName).size(), 512u);
    Sweep();
    Sweep();
    controller.SelectRecord(1);
    TickUntilIdle();
    const auto before = testing::ReadBytes(experiment.FileHeader.FileName);

    ASSERT_TRUE(experiment.SaveRecordAnnotation("first note, longer than 16"));
    auto bytes = testing::ReadBytes(experiment.FileHeader.FileName);
    // Record 1's header block starts at byte 512; its annotation is bytes 245..260.
    EXPECT_EQ(std::string(bytes.begin() + 512 + 245, bytes.begin() + 512 + 261),
              "first note, long");
    EXPECT_TRUE(std::equal(bytes.begin() + 512 + 2560, bytes.end(), before.begin() + 512 + 2560));
    EXPECT_EQ(experiment.CurrentRecord.Header.Ident, "first note, long");
    EXPECT_TRUE(prompter.warnings.empty());

    MakeWorkFileReadOnly(experiment.FileHeader);
    EXPECT_FALSE(experiment.SaveRecordAnnotation("lost"));
    ASSERT_EQ(prompter.warnings.size(), 1u);
    EXPECT_EQ(prompter.warnings[0].rfind(experiment.FileHeader.FileName + " Write - Failed (", 0),
              0u)
        << prompter.warnings[0];
    EXPECT_EQ(testing::ReadBytes(experiment.FileHeader.FileName), bytes);
}

// UnitsPerLevel is mV per level whatever happened last: a new experiment after recorded
// sweeps used to leave volts per level, and the printed 10 mV bar became 1000 times too long.
TEST_F(SweepControllerTest, TheCalibrationKeepsItsUnitAcrossANewExperiment) {
    Sweep();
    EXPECT_EQ(experiment.Channel[0].UnitsPerLevel, 0.0732421875f);
    controller.NewExperiment();
    EXPECT_EQ(experiment.Channel[0].UnitsPerLevel, 0.0732421875f);
    ChannelView frame;
    frame.yScale = 1.0f;  // one device unit per level: 10 mV is trunc(136.53) units
    EXPECT_EQ(SignalBarLength(experiment.Channel[0], frame), std::optional<int>(136));
}

TEST_F(SweepControllerTest, RecordsAreDrawnAsValuesInTheirColours) {
    view.autoErase = false;
    for (int i = 0; i < 3; ++i)
        Sweep();
    view.plotted.clear();
    controller.SelectRecord(2);
    TickUntilIdle();
    controller.RequestFullRedraw();
    TickUntilIdle();
    // The full redraw: records 1 and 3 in aqua, then the current record 2 in blue, last.
    using Plotted = RecordingSweepView::Plotted;
    const std::vector<Plotted> fullRedraw = {{1, kAqua}, {3, kAqua}, {2, kBlue}};
    ASSERT_GE(view.plotted.size(), 3u);
    EXPECT_EQ(std::vector<Plotted>(view.plotted.end() - 3, view.plotted.end()), fullRedraw);
    EXPECT_EQ(experiment.CurrentRecord.Header.Number, 2.0f);
    EXPECT_EQ(view.View().Channel[0].Color, kBlue);
    // The sweep buffer still holds the last sweep computed.
    const std::optional<Record> third = experiment.ReadRecord(3);
    ASSERT_TRUE(third);
    EXPECT_TRUE(
        std::equal(third->Samples.begin(), third->Samples.end(), experiment.SweepBuffer.begin()));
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
    const auto headerBlock = [this] {
        const auto bytes = testing::ReadBytes(experiment.FileHeader.FileName);
        return std::string(bytes.begin(), bytes.begin() + 512);
    };
    // Typed into the field: the field is not written back (the cursor stays where it is).
    experiment.SetIdentLine("Group 4");
    controller.Tick();
    EXPECT_FALSE(experiment.FileHeader.HeaderChanged);
    EXPECT_NE(headerBlock().find("ID=Group 4\r\n"), std::string::npos);
    EXPECT_EQ(view.identLine, "");

    // Set by the program (a file loaded): the field shows it too.
    controller.SetIdentLine("Group 7");
    EXPECT_EQ(view.identLine, "Group 7");
    controller.Tick();
    EXPECT_NE(headerBlock().find("ID=Group 7\r\n"), std::string::npos);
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
    view.View().Channel[0].xMin = 300;
    view.View().Channel[0].xMax = 500;
    controller.RequestShowRecords();
    TickUntilIdle();
    EXPECT_EQ(view.View().Channel[0].ReadoutCursor, 400);
    EXPECT_EQ(view.readout[0], "T=  4.00 ms");
}

// The display's view is the display's: a new experiment and "Zoom Out" reset its ranges (and a
// new experiment its cursors) for the records to come, but nothing of it reaches the file.
TEST_F(SweepControllerTest, NewExperimentAndZoomOutResetTheDisplaysView) {
    Sweep();
    ChannelView& shown = view.View().Channel[0];
    shown.xMin = 100;
    shown.xMax = 300;
    shown.yMin = -100;
    shown.ReadoutCursor = 700;
    shown.ZeroTimeCursor = 50;
    controller.ZoomOut();
    EXPECT_EQ(shown.xMin, 0);
    EXPECT_EQ(shown.xMax, experiment.FileHeader.NumSamples - 1);
    EXPECT_EQ(shown.yMin, kAdcMinLevel);
    EXPECT_EQ(shown.yMax, kAdcMaxLevel);
    EXPECT_EQ(shown.ReadoutCursor, 700);  // the cursors stay where they were
    EXPECT_EQ(shown.ZeroTimeCursor, 50);

    shown.xMin = 100;
    inputs.DisplayDuration = 0.02f;
    controller.NewExperiment();
    const int numSamples = experiment.FileHeader.NumSamples;
    EXPECT_NE(numSamples, 1024);
    for (const ChannelView& channel : view.View().Channel) {
        EXPECT_EQ(channel.xMin, 0);
        EXPECT_EQ(channel.xMax, numSamples - 1);
        EXPECT_EQ(channel.ReadoutCursor, 128);
        EXPECT_EQ(channel.ZeroTimeCursor, 0);
        EXPECT_EQ(channel.Color, kBlue);
    }
}

// After a new experiment the record field reads 0 of 0 and the scroll bar is idle.
TEST_F(SweepControllerTest, ANewExperimentShowsNoRecordNumber) {
    Sweep();
    Sweep();
    EXPECT_EQ(view.shownRecord, 2);
    prompter.answers = {true};
    ASSERT_TRUE(experiment.ConfirmDiscardUnsaved());
    controller.NewExperiment();
    EXPECT_EQ(view.shownRecord, 0);
    EXPECT_EQ(view.shownCount, 0);
    EXPECT_EQ(view.scroll.Max, 1);
    EXPECT_FALSE(view.scroll.Enabled);
    TickUntilIdle();
    EXPECT_EQ(view.shownRecord, 0);

    // A new sweep length starts a new experiment and its sweep at once.
    Sweep();
    inputs.DisplayDuration = 0.02f;
    prompter.answers = {true};
    ASSERT_TRUE(controller.RequestSweep());
    EXPECT_EQ(view.shownRecord, 0);
    EXPECT_EQ(view.shownCount, 0);
}

}  // namespace
}  // namespace talvane
