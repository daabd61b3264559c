#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/SweepSession.h"
#include "support/TestFiles.h"

// Series of sweeps, fast sweeps and the progress they show.

namespace talvane {
namespace {

class SweepSeriesTest : public testing::SweepSession {};

using Stage = SweepProgress::Stage;

SweepProgress Running(int k, int n, int percent = -1) {
    return {.Now = Stage::Running, .Sweep = k, .Sweeps = n, .Percent = percent};
}

SweepProgress Ended(Stage stage, int stored, int n) {
    return {.Now = stage, .Sweep = stored, .Sweeps = n};
}

TEST_F(SweepSeriesTest, ASeriesOfSweepsStoresWhatSweepsByHandStore) {
    ASSERT_TRUE(controller.RequestSweeps(3));
    TickUntilIdle();
    controller.Tick();  // the idle tick that would start a fourth
    EXPECT_EQ(experiment.FileHeader.NumRecords, 3);
    EXPECT_EQ(controller.stateName(), "Idle");
    const std::vector<SweepProgress> progress = {Running(1, 3), Running(2, 3), Running(3, 3),
                                                 Ended(Stage::Completed, 3, 3)};
    EXPECT_EQ(view.progress, progress);

    testing::HeadlessSession byHand;
    for (int i = 0; i < 3; ++i)
        byHand.Sweep();
    EXPECT_EQ(testing::ReadBytes(byHand.experiment.FileHeader.FileName),
              testing::ReadBytes(experiment.FileHeader.FileName));
}

TEST_F(SweepSeriesTest, StopEndsASeriesAfterTheCurrentSweep) {
    ASSERT_TRUE(controller.RequestSweeps(10));
    for (int i = 0; i < 5; ++i)
        controller.Tick();
    controller.StopSweeps();
    for (int i = 0; i < 200; ++i)
        controller.Tick();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_EQ(view.progress.back(), Ended(Stage::Stopped, 1, 10));
    EXPECT_TRUE(controller.idle());
}

// A request that ends a sweep of a series unstored (a resize, a repaint, a drag on the display)
// does not count it: the series runs it again and stores as many records as were asked for.
TEST_F(SweepSeriesTest, ASweepOfASeriesEndedByARequestIsRunAgain) {
    for (const bool readout : {false, true}) {
        SCOPED_TRACE(readout ? "a drag on the display" : "a resize");
        const int before = experiment.FileHeader.NumRecords;
        view.progress.clear();
        ASSERT_TRUE(controller.RequestSweeps(3));
        while (experiment.FileHeader.NumRecords < before + 1 ||
               controller.stateName() != "RunSweep")
            controller.Tick();
        for (int i = 0; i < 5; ++i)
            controller.Tick();  // the middle of sweep 2
        if (readout) {
            controller.MouseButtonPressed();
            controller.RequestReadout();
        } else {
            controller.RequestFullRedraw();
        }
        EXPECT_FALSE(controller.sweeping());
        TickUntilIdle();
        EXPECT_EQ(experiment.FileHeader.NumRecords, before + 3);
        const std::vector<SweepProgress> progress = {Running(1, 3), Running(2, 3), Running(2, 3),
                                                     Running(3, 3), Ended(Stage::Completed, 3, 3)};
        EXPECT_EQ(view.progress, progress);
    }
}

// A sweep that cannot be computed or stored ends the series, which says how many were stored.
TEST_F(SweepSeriesTest, ASeriesEndsAtASweepThatFailsSayingHowManyWereStored) {
    ASSERT_TRUE(controller.RequestSweeps(3));
    while (experiment.FileHeader.NumRecords < 1)
        controller.Tick();
    experiment.Model.NaOut = 0;  // ln(0) under the Na reversal potential
    TickUntilIdle();
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
    EXPECT_EQ(prompter.warnings.size(), 1u);
    EXPECT_EQ(view.progress.back(), Ended(Stage::Failed, 1, 3));
    EXPECT_EQ(SweepStatusText(view.progress.back(), '.'), "Series ended: 1 of 3 sweeps stored");
    EXPECT_TRUE(view.recordButtonEnabled);
}

// Fast sweeps compute the chunks the live pace computes, without the ticks between them: the
// work file holds the same bytes, and the fibre goes on from the same state.
// The sweeps of a series keep the length the first one started with: a duration typed
// meanwhile ends the series, and no record of another length joins the work file.
TEST_F(SweepSeriesTest, ADurationChangedDuringASeriesEndsIt) {
    for (const int recordsBefore : {0, 1}) {
        SCOPED_TRACE(recordsBefore);
        prompter.answers = {true};
        ASSERT_TRUE(experiment.ConfirmDiscardUnsaved());
        controller.NewExperiment();
        TickUntilIdle();
        if (recordsBefore > 0)
            Sweep();
        prompter.warnings.clear();
        ASSERT_TRUE(controller.RequestSweeps(3));
        for (int i = 0; i < 5; ++i)
            controller.Tick();
        controller.RequestFullRedraw();  // sweep 1 ends unstored
        inputs.DisplayDuration = 0.02f;  // typed before it is run again
        TickUntilIdle();
        EXPECT_EQ(experiment.FileHeader.NumRecords, recordsBefore);
        EXPECT_EQ(experiment.FileHeader.NumSamples, 1024);
        ASSERT_EQ(prompter.warnings.size(), 1u);
        EXPECT_NE(prompter.warnings[0].find("simulation time was changed"), std::string::npos);
        EXPECT_EQ(view.progress.back(), Ended(Stage::Failed, 0, 3));
        inputs.DisplayDuration = 0.012f;
    }
}

TEST_F(SweepSeriesTest, FastSweepsStoreTheBytesOfSweepsAtTheLivePace) {
    struct Case {
        const char* Name;
        float Duration;  // s
        StimulusMode Mode;
        int Sweeps;
    };
    for (const Case& c : {Case{"10.24 ms, nerve", 0.012f, StimulusMode::Nerve, 6},
                          Case{"51.2 ms, muscle", 0.0512f, StimulusMode::Muscle, 2}}) {
        SCOPED_TRACE(c.Name);
        std::vector<std::vector<uint8_t>> files;
        std::vector<int> ticks;
        for (const SweepPace pace : {SweepPace::Live, SweepPace::Fast}) {
            testing::HeadlessSession run;
            run.inputs.DisplayDuration = c.Duration;
            run.inputs.Mode = c.Mode;
            // A series, then one more sweep at the same pace.
            ASSERT_TRUE(run.controller.RequestSweeps(c.Sweeps - 1, pace));
            int n = 0;
            for (; n < 10000 && !run.controller.idle(); ++n)
                run.controller.Tick();
            ASSERT_TRUE(run.controller.RequestSweep(pace));
            for (; n < 20000 && !run.controller.idle(); ++n) {
                EXPECT_EQ(run.controller.unpaced(), pace == SweepPace::Fast);
                run.controller.Tick();
            }
            EXPECT_EQ(run.experiment.FileHeader.NumRecords, c.Sweeps);
            EXPECT_TRUE(run.prompter.warnings.empty());
            EXPECT_EQ(run.view.liveSegments > 0, pace == SweepPace::Live);
            files.push_back(testing::ReadBytes(run.experiment.FileHeader.FileName));
            ticks.push_back(n);
        }
        EXPECT_EQ(files[0], files[1]);
        EXPECT_LE(ticks[1], 7 * c.Sweeps);  // start, compute, store, show, readout, idle
    }
}

// A sweep at the live pace that lasts over a second says how far it has come.
TEST_F(SweepSeriesTest, ALongSweepShowsItsProgress) {
    Sweep();
    EXPECT_EQ(view.progress.back(), Ended(Stage::Completed, 1, 1));
    for (const SweepProgress& p : view.progress)
        EXPECT_EQ(p.Percent, -1) << "10.24 ms take 0.42 s";

    inputs.DisplayDuration = 0.0512f;  // 5120 samples: 103 ticks, 2 s
    prompter.answers = {true};         // a new length: the unsaved record may go
    view.progress.clear();
    Sweep();
    ASSERT_GE(view.progress.size(), 50u);
    int last = -1;
    for (size_t i = 1; i + 1 < view.progress.size(); ++i) {
        EXPECT_EQ(view.progress[i].Now, Stage::Running);
        EXPECT_GT(view.progress[i].Percent, last);
        last = view.progress[i].Percent;
    }
    EXPECT_EQ(last, 100);
}

TEST(SweepStatusTextTest, SaysHowFarTheSweepsHaveCome) {
    struct Case {
        SweepProgress Progress;
        const char* Text;
    };
    const Case cases[] = {
        {Running(3, 10), "Sweep 3 of 10"},
        {Running(3, 10, 45), "Sweep 3 of 10: 45 %"},
        {Running(1, 1), ""},
        {Running(1, 1, 7), "Sweep: 7 %"},
        {Ended(Stage::Completed, 200, 200), "200 sweeps stored"},
        {Ended(Stage::Completed, 1, 1), ""},
        {Ended(Stage::Stopped, 4, 10), "Stopped: 4 of 10 sweeps stored"},
        {Ended(Stage::Stopped, 0, 1), "Sweep abandoned before it ended: no record stored"},
        {Ended(Stage::Failed, 2, 3), "Series ended: 2 of 3 sweeps stored"},
        {Ended(Stage::Failed, 0, 1), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SweepStatusText(c.Progress, ','), c.Text);
}

}  // namespace
}  // namespace talvane
