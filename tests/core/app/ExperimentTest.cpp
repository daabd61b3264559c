/*
 * Checks how an experiment sets itself up, resets and cleans up, using the real file system for
 * its work file. The fixture gives each test a fresh experiment wired to a fake prompter that
 * collects warnings. Tests call NewExperiment, which writes the duration it settled on back into
 * its argument, then compare header, channels and model with the file on disk.
 */
#include "core/app/Experiment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/app/ExperimentFile.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::FakePrompter;

class ExperimentTest : public ::testing::Test {
  protected:
    // Must stay declared before the experiment: members are built in this order and destroyed in
    // reverse, so the prompter outlives the object constructed with it.
    FakePrompter prompter;
    Experiment experiment{prompter, '.'};
};

TEST_F(ExperimentTest, NewExperimentQuantisesTheDurationAndCreatesAPrivateWorkFile) {
    float duration = 0.012f;
    ASSERT_TRUE(experiment.NewExperiment(duration));
    // At 10 us a sample, 0.012 s would be 1200 samples; 1024 are kept, so the duration comes back
    // as 1024 * 10 us = 0.01024 s.
    EXPECT_EQ(experiment.FileHeader.NumSamples, 1024);
    EXPECT_FLOAT_EQ(duration, 0.01024f);
    EXPECT_EQ(experiment.FileHeader.RecordSize, 2560);
    // mV per level from the start, as every sweep records: 150 mV over 2048 levels.
    EXPECT_EQ(experiment.Channel[0].UnitsPerLevel, 0.0732421875f);
    EXPECT_EQ(experiment.Channel[1].UnitsPerLevel, 0.0732421875f);

    const std::string& path = experiment.FileHeader.FileName;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name begins with this prefix.
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("QEL", 0), 0u);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 512);
    std::string header(reinterpret_cast<const char*>(testing::ReadBytes(path).data()), 512);
    EXPECT_NE(header.find("NR=0\r\n"), std::string::npos);
    EXPECT_TRUE(prompter.warnings.empty());
}

TEST_F(ExperimentTest, ShortAndUndefinedDurationsGiveTheShortestRecord) {
    for (float duration : {0.0f, -1.0f, 0.0025f}) {
        // A copy takes the written-back value, so the failure message still shows the duration
        // asked for. 0.0025 s is 250 samples, which is raised to 256.
        float d = duration;
        experiment.NewExperiment(d);
        EXPECT_EQ(experiment.FileHeader.NumSamples, 256) << duration;
        EXPECT_FLOAT_EQ(d, 0.00256f);
    }
}

TEST_F(ExperimentTest, NewExperimentRestoresDefaultsAndDeletesTheOldFile) {
    float duration = 0.012f;
    experiment.NewExperiment(duration);
    // Taken before the edits below, so the second NewExperiment has unedited values to go back to.
    experiment.SnapshotDefaults();
    std::string first = experiment.FileHeader.FileName;
    experiment.Model.TubConc = 5e-7f;
    experiment.Model.KOut = 20;
    experiment.Model.SuxM = 0.3f;
    experiment.Channel[0].ZeroLevel = 300;
    experiment.Channel[0].ChannelName = "Im";
    experiment.DisplayedRecords.UpdateDisplayedRecords(4);
    // The record last shown came from a loaded file sampled at 20 us.
    experiment.CurrentRecord.Header.SampleInterval = 2e-5f;
    experiment.CurrentRecord.Samples.assign(1024, 500);

    experiment.NewExperiment(duration);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(experiment.Model, experiment.DefaultModel);
    EXPECT_EQ(experiment.Channel[0].ZeroLevel, 0);
    EXPECT_EQ(experiment.Channel[0].ChannelName, "Vm");
    EXPECT_EQ(experiment.DisplayedRecords.Records[0], 0);
    EXPECT_TRUE(experiment.DisplayedRecords.NewDisplay);
    // Nothing of that record is left to label the time axis or feed the readout.
    EXPECT_EQ(experiment.CurrentRecord.Header.SampleInterval, experiment.Model.dt);
    EXPECT_TRUE(experiment.CurrentRecord.Samples.empty());
}

TEST_F(ExperimentTest, EndingTheExperimentDeletesTheWorkFile) {
    float duration = 0.012f;
    experiment.NewExperiment(duration);
    std::string path = experiment.FileHeader.FileName;
    experiment.EndExperiment();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ExperimentWorkFile, AFolderThatCannotHoldTheWorkFileIsReported) {
    testing::TempDir dir;
    std::string missing = dir.file("absent");
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    std::string old = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("TMPDIR", missing.c_str(), 1);
    FakePrompter prompter;
    {
        Experiment experiment(prompter, '.');
        float duration = 0.012f;
        EXPECT_FALSE(experiment.NewExperiment(duration));
        EXPECT_LT(experiment.FileHeader.FileHandle, 0);
    }
    if (old.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", old.c_str(), 1);
    // An assertion that stops the test, since the next line indexes the first warning.
    ASSERT_GE(prompter.warnings.size(), 1u);
    EXPECT_EQ(prompter.warnings[0], "Cannot open work file!");
}

}  // namespace
}  // namespace talvane
