#include "core/app/WorkFileRecovery.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/app/SweepSession.h"
#include "core/app/WorkFile.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::HeadlessSession;
using testing::TempDir;

// The temporary folder is `folder` while it lives.
class TemporaryFolderSet {
  public:
    explicit TemporaryFolderSet(const std::string& folder) {
        if (const char* old = getenv("TMPDIR"))
            m_old = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderSet() {
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    TemporaryFolderSet(const TemporaryFolderSet&) = delete;
    TemporaryFolderSet& operator=(const TemporaryFolderSet&) = delete;

  private:
    std::optional<std::string> m_old;
};

// A program that stores three sweeps, the third in 5 mM Mg, and is killed: its work file
// and the conditions beside it stay in `folder`.
void RunAndDie(const std::string& folder) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("TMPDIR", folder.c_str(), 1);
        auto* session = new HeadlessSession;  // never destroyed: nothing is cleaned up
        session->Sweep();
        session->Sweep();
        session->experiment.Model.MgOut = 5;
        session->Sweep();
        _exit(session->experiment.FileHeader.NumRecords == 3 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(WorkFileRecoveryTest, TheRecordsOfAKilledProgramComeBackWithTheirConditions) {
    TempDir dir;
    RunAndDie(dir.path());
    TemporaryFolderSet folder(dir.path());
    HeadlessSession session;  // this program's own work file is held, never offered
    const std::vector<LeftWorkFile> left = FindLeftWorkFiles(dir.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Records, 3);
    EXPECT_NE(left[0].Path, session.experiment.FileHeader.FileName);
    EXPECT_NE(RecoverQuestion(left[0]).find(" holds 3 records (last changed "), std::string::npos);

    ASSERT_TRUE(RecoverWorkFile(session.experiment, session.controller, left[0]));
    const Experiment& e = session.experiment;
    EXPECT_EQ(e.FileHeader.NumRecords, 3);
    EXPECT_TRUE(e.FileHeader.Unsaved);
    EXPECT_TRUE(e.ExperimentFileName.empty());
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(e.Conditions.Get(n)) << n;
        EXPECT_EQ(e.Conditions.Get(n)->MgOut, n == 3 ? 5.0f : 1.0f) << n;
    }
    EXPECT_FALSE(std::filesystem::exists(left[0].Path));
    EXPECT_FALSE(std::filesystem::exists(WorkConditionsPath(left[0].Path)));
    // Only the running program's work file and its conditions are left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
    EXPECT_TRUE(FindLeftWorkFiles(dir.path()).empty());
}

// The last line, cut short by the crash, leaves only its own record unknown.
TEST(WorkFileRecoveryTest, ACutLineLeavesOnlyItsRecordUnknown) {
    const std::string text =
        "{\"record\": 1, \"stimulus\": \"nerve\", \"stimulus_amplitude_nA\": 2, "
        "\"stimulus_duration_ms\": 2, \"Na_mM\": 145, \"K_mM\": 5, \"Cl_mM\": 110, \"Ca_mM\": 2, "
        "\"Mg_mM\": 1, \"tubocurarine_M\": 0, \"tetrodotoxin_M\": 0, \"conotoxin_M\": 0, "
        "\"neostigmine_M\": 0, \"diaminopyridine_M\": 0, \"suxamethonium_M\": 0}\n"
        "{\"record\": 2, \"stimulus\": \"ner";
    const RecordConditionsList list = ReadWorkConditions(text, 2);
    ASSERT_TRUE(list.Get(1));
    EXPECT_EQ(list.Get(1)->Stimulus, StimulusMode::Nerve);
    EXPECT_FALSE(list.Get(2));
}

}  // namespace
}  // namespace talvane
