#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "core/app/ConditionsFile.h"
#include "fuzz/FuzzEntryPoints.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

// The fuzz targets' saved inputs: seeds, and every input that once broke a reader.
const std::string kCorpus = TALVANE_FUZZ_CORPUS;

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus, error)) {
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file name as a test name: letters and digits, "_" for anything else.
std::string Identifier(std::string name) {
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    return Identifier(info.param);
}

// Each file goes through every fuzz entry point; a broken contract aborts the test.
class CorpusReplayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusReplayTest, EveryReaderHandlesTheFile) {
    const std::vector<uint8_t> bytes = testing::ReadBytes(kCorpus + "/" + GetParam());
    fuzz::FuzzDataFile(bytes.data(), bytes.size());
    fuzz::FuzzInspect(bytes.data(), bytes.size());
    fuzz::FuzzLoadExperiment(bytes.data(), bytes.size());
    fuzz::FuzzConditionsFile(bytes.data(), bytes.size());
    fuzz::FuzzExerciseFile(bytes.data(), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusReplayTest, ::testing::ValuesIn(CorpusFiles()), TestName);

TEST(CorpusReplay, FindsTheCorpus) {
    EXPECT_GE(CorpusFiles().size(), 50u) << kCorpus;
}

// The seeds hold the faults their names promise: what "info" says of some of them.
struct SeedCase {
    const char* File;
    int Code;
    const char* Line;  // a whole line of the output (code 0) or the error stream; "{path}" is
                       // the file's path
};

void PrintTo(const SeedCase& c, std::ostream* os) {
    *os << c.File;
}

class SeedTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedTest, InfoReportsWhatTheSeedHolds) {
    const SeedCase& c = GetParam();
    const std::string path = kCorpus + "/" + c.File;
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCli({"info", path}, out, err), c.Code) << err.str();
    std::string line = c.Line;
    if (const size_t at = line.find("{path}"); at != std::string::npos)
        line.replace(at, 6, path);
    const std::string text = c.Code == 0 ? out.str() : err.str();
    EXPECT_NE(("\n" + text).find("\n" + line + "\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, SeedTest,
    ::testing::Values(
        SeedCase{"valid-3-records-nerve-drugs.qel", 0, "Records: 3"},
        SeedCase{"valid-2-channels.qel", 0, "Channels: 2"},
        SeedCase{"nr-missing-corrected.qel", 0,
                 "Records: 3 (Number of records in file corrected.)"},
        SeedCase{
            "empty.qel", 1,
            "talvane-cli: {path}: not a data file: its header block is shorter than 512 bytes"},
        SeedCase{
            "header-cut-511.qel", 1,
            "talvane-cli: {path}: not a data file: its header block is shorter than 512 bytes"},
        SeedCase{"nc-3.qel", 1,
                 "talvane-cli: {path}: cannot be read: the file declares 3 channels; only 1 or 2 "
                 "can be read"},
        SeedCase{"nbd-zero.qel", 1,
                 "talvane-cli: {path}: cannot be read: the file declares 0 data blocks per record; "
                 "at least 1 is needed"},
        SeedCase{"nbd-huge.qel", 1,
                 "talvane-cli: {path}: cannot be read: the file's records hold 549755813632 "
                 "samples; at most 16384 can be read"},
        SeedCase{"nr-negative.qel", 1,
                 "talvane-cli: {path}: cannot be read: the file declares -1 records"},
        SeedCase{"nr-huge.qel", 1,
                 "talvane-cli: {path}: records 4 to 2147483647 lie past the end of the file (3584 "
                 "bytes)"},
        SeedCase{"yo-out-of-range.qel", 1,
                 "talvane-cli: {path}: cannot be read: channel 0 has the sample offset 5; it must "
                 "lie between 0 and 0"}),
    [](const ::testing::TestParamInfo<SeedCase>& info) { return Identifier(info.param.File); });

// The conditions seeds are read against the fuzz target's experiment: those named valid are
// taken, every other one is ignored. A model change that alters the records makes the valid
// ones fail here: fuzz/make_corpus.py writes them again.
TEST(ConditionsSeeds, OnlyTheValidOnesAreTaken) {
    testing::TempDir dir;
    std::vector<std::string> args = {"run", "--out", dir.file("seed.qel")};
    for (const char* arg : fuzz::kConditionsSeedRun)
        args.emplace_back(arg);
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunCli(args, out, err), 0) << err.str();
    int seeds = 0;
    for (const std::string& name : CorpusFiles()) {
        if (!name.starts_with("conditions-"))
            continue;
        ++seeds;
        const std::vector<uint8_t> bytes = testing::ReadBytes(kCorpus + "/" + name);
        testing::WriteBytes(dir.file("seed.conditions.json"), bytes);
        const ConditionsFileResult read = LoadConditionsFor(dir.file("seed.qel"));
        const bool valid = name.starts_with("conditions-valid");
        EXPECT_EQ(read.Outcome, valid ? ConditionsOutcome::Loaded : ConditionsOutcome::Ignored)
            << name << ": " << read.Problem;
    }
    EXPECT_GT(seeds, 0) << "no conditions seed in " << kCorpus;
}

}  // namespace
}  // namespace talvane
