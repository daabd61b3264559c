#include "core/app/ExperimentFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/app/ConditionsFile.h"
#include "core/app/RecordingSweepView.h"
#include "core/datafile/DataFile.h"
#include "core/model/FakeSweepInputs.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::FakePrompter;
using testing::FakeSweepInputs;
using testing::ReadBytes;
using testing::RecordingSweepView;
using testing::TempDir;
using testing::WriteBytes;

constexpr float kDt = 1e-5f;  // s, the model's time step

// An experiment file as this program writes it, possibly cut short or with a wrong count.
struct SourceFile {
    int NumChannels = 1;
    int NumSamples = 1024;    // per channel
    int DeclaredRecords = 5;  // the "NR=" value
    int Records = 5;          // complete records present
    int CutRecordBytes = 0;   // bytes of one more record, cut short
    std::string IdentLine = "source file";
    std::string Units = "mV";
    std::string Name = "Vm";
    int32_t ZeroLevel = 0;
    int32_t ZeroReference = 0;
    float Gain = 1.0f;
};

// Record n's header: every field distinct, reserved slots included.
TRecordHeader SourceRecordHeader(int n) {
    TRecordHeader header;
    header.Status = n % 2 == 0 ? "REJECTED" : "ACCEPTED";
    header.RecType = n % 3 == 0 ? "EVOK" : "TEST";
    header.Number = static_cast<float>(n);
    header.ReservedFloat = 0.5f * static_cast<float>(n);
    header.SampleInterval = kDt;
    header.ChannelVoltageRange = {0.15f / static_cast<float>(n), 0.3f};
    header.ReservedByte = static_cast<uint8_t>(n);
    header.ReservedBlockA.fill(static_cast<uint8_t>(n + 1));
    header.ReservedBlockB.fill(static_cast<uint8_t>(n + 2));
    header.Ident = "record " + std::to_string(n);
    return header;
}

void WriteSourceFile(const std::string& path, const SourceFile& source) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    TFileHeader header;
    header.FileName = path;
    header.FileHandle = fd;
    header.Version = 7.0f;
    header.NumChannels = source.NumChannels;
    header.NumSamples = source.NumSamples;
    header.NumRecords = source.DeclaredRecords;
    header.SampleInterval = kDt;
    header.VoltageRange = 0.15f;
    header.IdentLine = source.IdentLine;
    ChannelTable channels{};
    for (int c = 0; c < kMaxChannels; ++c) {
        channels[c].SampleOffset = source.NumChannels - 1 - c;
        channels[c].ChannelUnits = source.Units;
        channels[c].ChannelName = source.Name;
        channels[c].VoltsPerUnit = 0.001f;
        channels[c].Gain = source.Gain;
        channels[c].ZeroLevel = source.ZeroLevel;
        channels[c].ZeroReference = source.ZeroReference;
    }
    ASSERT_TRUE(
        SaveFileHeader(header, std::span<const TChannel>(channels.data(), source.NumChannels), '.')
            .Written);
    std::vector<int16_t> samples(kSweepBufferSize);
    const int recordSize = 512 + 2 * source.NumSamples * source.NumChannels;
    for (int n = 1; n <= source.Records + (source.CutRecordBytes > 0 ? 1 : 0); ++n) {
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<int16_t>((n * 997 + static_cast<int>(i) * 37) % 4096 - 2048);
        }
        ASSERT_TRUE(SaveRecord(header, SourceRecordHeader(n), n, samples));
    }
    if (source.CutRecordBytes > 0) {
        ASSERT_EQ(ftruncate(fd, 512 + int64_t{source.Records} * recordSize + source.CutRecordBytes),
                  0);
    }
    close(fd);
}

// Bytes [from, from + count) of a file's contents, or to its end when count is negative.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, int64_t count = -1) {
    if (from > bytes.size())
        return {};
    size_t end =
        count < 0 ? bytes.size() : std::min(bytes.size(), from + static_cast<size_t>(count));
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::string HeaderText(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.begin() + std::min<std::ptrdiff_t>(512, bytes.size())};
}

// Makes a file or folder read-only even for the superuser (who ignores permissions but not
// the immutable flag), and undoes it at the end. `effective()` is false when neither works.
class ReadOnlyGuard {
  public:
    explicit ReadOnlyGuard(const std::string& path) : m_path(path) {
        struct stat status {};
        stat(path.c_str(), &status);
        m_mode = status.st_mode & 07777;
        const mode_t search = S_ISDIR(status.st_mode) ? 0111 : 0;
        chmod(path.c_str(), (m_mode & ~mode_t{0222}) | search);
        if (geteuid() == 0)
            SetImmutable(true);
    }
    ~ReadOnlyGuard() {
        if (m_immutable)
            SetImmutable(false);
        chmod(m_path.c_str(), m_mode);
    }
    ReadOnlyGuard(const ReadOnlyGuard&) = delete;
    ReadOnlyGuard& operator=(const ReadOnlyGuard&) = delete;

    bool effective() const {
        struct stat status {};
        stat(m_path.c_str(), &status);
        if (S_ISDIR(status.st_mode)) {
            std::string probe = m_path + "/probeXXXXXX";
            int fd = mkstemp(probe.data());
            if (fd < 0)
                return true;
            close(fd);
            unlink(probe.c_str());
            return false;
        }
        int fd = open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return true;
        close(fd);
        return false;
    }

  private:
    void SetImmutable(bool on) {
        int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                m_immutable = on;
        }
        close(fd);
    }

    std::string m_path;
    mode_t m_mode = 0;
    bool m_immutable = false;
};

// No file of this process may grow beyond `bytes` while it lives; writes past it fail.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// The window after start-up, holding an earlier experiment: two records of 512 samples
// loaded from another file, then a sweep's worth of unsaved work.
class ExperimentFileTest : public ::testing::Test {
  protected:
    ExperimentFileTest() : experiment(prompter, '.'), controller(experiment, view, view, inputs) {
        controller.StartUp();
    }

    void LoadEarlierExperiment() {
        SourceFile earlier;
        earlier.NumSamples = 512;
        earlier.DeclaredRecords = earlier.Records = 2;
        WriteSourceFile(dir.file("earlier.qel"), earlier);
        ASSERT_TRUE(LoadExperimentFile(experiment, controller, dir.file("earlier.qel")));
        ASSERT_EQ(experiment.FileHeader.NumRecords, 2);
        controller.SetRecordScroll(2, 2);
        experiment.FileHeader.Unsaved = true;
        prompter.warnings.clear();
        view.resets = 0;
    }

    FakePrompter prompter;
    Experiment experiment;
    RecordingSweepView view;
    FakeSweepInputs inputs;
    SweepController controller;
    TempDir dir;
};

enum class Content { Source, Missing, RandomBytes, HundredBytes, Folder };

struct LoadCase {
    const char* Name;
    Content Kind = Content::Source;
    SourceFile Source;
    // Expected; "{path}" stands for the loaded file's path, "{work}" for the new work file's.
    bool Result = true;
    std::vector<std::string> Warnings;
    bool Replaced = true;  // false: the earlier experiment is left exactly as it was
    int Resets = 0;        // one for a file loaded: the header is read before it
    int Records = 0;
    int NumSamples = 512;
};

SourceFile Source(int numSamples, int declared, int records, int cutBytes = 0,
                  int numChannels = 1) {
    SourceFile s;
    s.NumSamples = numSamples;
    s.DeclaredRecords = declared;
    s.Records = records;
    s.CutRecordBytes = cutBytes;
    s.NumChannels = numChannels;
    return s;
}

const LoadCase kLoadCases[] = {
    {"FiveRecords", Content::Source, Source(1024, 5, 5), true, {}, true, 1, 5, 1024},
    {"CountMissing",
     Content::Source,
     Source(1024, 0, 3, 100),
     true,
     {" Number of records in file corrected."},
     true,
     1,
     3,
     1024},
    {"NoRecords", Content::Source, Source(2048, 0, 0), true, {}, true, 1, 0, 512},
    {"Missing", Content::Missing, {}, false, {" File does not exist "}, false},
    {"TwoChannels",
     Content::Source,
     Source(1024, 2, 2, 0, 2),
     false,
     {"{path} cannot be loaded: the file declares 2 channels; only 1 can be read."},
     false},
    {"RecordsTooLong",
     Content::Source,
     Source(16384, 1, 1),
     false,
     {"{path} cannot be loaded: the file's records hold 16384 samples; the program records 256 "
      "to 16128 samples, in steps of 256."},
     false},
    {"RandomBytes",
     Content::RandomBytes,
     {},
     false,
     {"{path} cannot be loaded: the file declares 0 channels; only 1 can be read."},
     false},
    {"TruncatedRecords",
     Content::Source,
     Source(1024, 5, 3, 700),
     true,
     {"Only 3 of the 5 records in {path} are complete; 3 were loaded."},
     true,
     1,
     3,
     1024},
    {"OneOfTwoComplete",
     Content::Source,
     Source(256, 2, 1, 10),
     true,
     {"Only 1 of the 2 records in {path} is complete; 1 was loaded."},
     true,
     1,
     1,
     256},
    {"NoRecordComplete",
     Content::Source,
     Source(1024, 2, 0, 2000),
     true,
     {"None of the records declared in {path} is complete; none was loaded."},
     true,
     1,
     0,
     1024},
    // A file that cannot be read leaves the experiment as it was.
    {"HeaderOnly100Bytes",
     Content::HundredBytes,
     {},
     false,
     {" File Header Read - Failed "},
     false},
    {"Folder", Content::Folder, {}, false, {" File Header Read - Failed "}, false},
};

class LoadExperimentTable : public ExperimentFileTest,
                            public ::testing::WithParamInterface<LoadCase> {};

void ReplaceAll(std::string& text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
}

std::string Substitute(std::string text, const std::string& path, const std::string& work) {
    ReplaceAll(text, "{path}", path);
    ReplaceAll(text, "{work}", work);
    return text;
}

TEST_P(LoadExperimentTable, LoadsWhatTheProgramCanHoldAndRefusesTheRest) {
    const LoadCase& c = GetParam();
    LoadEarlierExperiment();
    const std::string path = dir.file("chosen.qel");
    switch (c.Kind) {
        case Content::Source:
            WriteSourceFile(path, c.Source);
            break;
        case Content::Missing:
            break;
        case Content::RandomBytes: {
            std::mt19937 generator(12345);
            std::vector<uint8_t> bytes(4096);
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(generator());
            WriteBytes(path, bytes);
            break;
        }
        case Content::HundredBytes:
            WriteBytes(path, std::vector<uint8_t>(100, 'A'));
            break;
        case Content::Folder:
            std::filesystem::create_directory(path);
            break;
    }
    const std::string earlierWork = experiment.FileHeader.FileName;
    const std::vector<uint8_t> earlierBytes = ReadBytes(earlierWork);
    const std::vector<uint8_t> sourceBytes =
        c.Kind == Content::Source ? ReadBytes(path) : std::vector<uint8_t>{};
    const RecordScroll earlierScroll = view.scroll;
    const float earlierDuration = inputs.DisplayDuration;

    EXPECT_EQ(LoadExperimentFile(experiment, controller, path), c.Result);

    const TFileHeader& work = experiment.FileHeader;
    std::vector<std::string> expected;
    for (const std::string& w : c.Warnings)
        expected.push_back(Substitute(w, path, work.FileName));
    EXPECT_EQ(prompter.warnings, expected);
    EXPECT_EQ(view.resets, c.Resets);
    if (!c.Replaced) {
        EXPECT_EQ(work.FileName, earlierWork);
        EXPECT_EQ(ReadBytes(earlierWork), earlierBytes);
        EXPECT_EQ(work.NumRecords, 2);
        EXPECT_TRUE(work.Unsaved);
        EXPECT_EQ(view.scroll.Max, earlierScroll.Max);
        EXPECT_EQ(view.scroll.Position, earlierScroll.Position);
        EXPECT_EQ(inputs.DisplayDuration, earlierDuration);
        return;
    }
    EXPECT_NE(work.FileName, earlierWork);
    EXPECT_FALSE(std::filesystem::exists(earlierWork));
    EXPECT_EQ(work.NumRecords, c.Records);
    EXPECT_EQ(work.NumSamples, c.NumSamples);
    EXPECT_EQ(inputs.DisplayDuration, static_cast<float>(c.NumSamples * double{kDt}));
    EXPECT_FALSE(work.Unsaved);
    EXPECT_EQ(controller.stateName(), "ShowRecords");
    EXPECT_EQ(view.scroll.Min, 1);
    EXPECT_EQ(view.scroll.Max, std::max(c.Records, 1));
    EXPECT_EQ(view.scroll.Position, 1);
    EXPECT_EQ(view.View().Channel[0].xMax, static_cast<float>(c.NumSamples - 1));
    // The comment line shown is the file header's.
    EXPECT_EQ(view.identLine, work.IdentLine);

    // The work file holds exactly the complete records, byte for byte, and so does a file
    // saved from it.
    const int64_t recordSize = 512 + 2 * int64_t{c.NumSamples};
    const std::vector<uint8_t> records = Slice(sourceBytes, 512, c.Records * recordSize);
    const std::vector<uint8_t> workBytes = ReadBytes(work.FileName);
    EXPECT_EQ(workBytes.size(), 512 + c.Records * recordSize);
    EXPECT_TRUE(Slice(workBytes, 512) == records);

    prompter.warnings.clear();
    const std::string again = dir.file("again.qel");
    ASSERT_TRUE(SaveExperimentAs(experiment, again));
    EXPECT_TRUE(prompter.warnings.empty());
    const std::vector<uint8_t> savedBytes = ReadBytes(again);
    EXPECT_TRUE(Slice(savedBytes, 512) == records);
    EXPECT_NE(HeaderText(savedBytes).find("\r\nNR=" + std::to_string(c.Records) + "\r\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadExperimentTable, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ExperimentFileTest, TheLoadedRecordsCarryTheirHeadersAndSamples) {
    const std::string path = dir.file("five.qel");
    WriteSourceFile(path, Source(1024, 5, 5));
    ASSERT_TRUE(LoadExperimentFile(experiment, controller, path));
    for (int n = 1; n <= 5; ++n) {
        const std::optional<Record> record = experiment.ReadRecord(n);
        ASSERT_TRUE(record);
        const TRecordHeader expected = SourceRecordHeader(n);
        const TRecordHeader& got = record->Header;
        EXPECT_EQ(got.Status, expected.Status);
        EXPECT_EQ(got.RecType, expected.RecType);
        EXPECT_EQ(got.Number, expected.Number);
        EXPECT_EQ(got.ReservedFloat, expected.ReservedFloat);
        EXPECT_FLOAT_EQ(got.SampleInterval, expected.SampleInterval);
        EXPECT_EQ(got.ChannelVoltageRange, expected.ChannelVoltageRange);
        EXPECT_EQ(got.ReservedByte, expected.ReservedByte);
        EXPECT_EQ(got.ReservedBlockA, expected.ReservedBlockA);
        EXPECT_EQ(got.ReservedBlockB, expected.ReservedBlockB);
        EXPECT_EQ(got.Ident, expected.Ident + std::string(16 - expected.Ident.size(), ' '));
        ASSERT_EQ(record->Samples.size(), 1024u);
        EXPECT_EQ(record->Samples[0], static_cast<int16_t>((n * 997) % 4096 - 2048));
        EXPECT_EQ(record->Samples[1023], static_cast<int16_t>((n * 997 + 1023 * 37) % 4096 - 2048));
    }
}

TEST_F(ExperimentFileTest, EveryRecordableLengthIsLoadedWithItsOwnLength) {
    const std::string path = dir.file("length.qel");
    for (int numSamples = 256; numSamples <= 16128; numSamples += 256) {
        WriteSourceFile(path, Source(numSamples, 1, 1));
        ASSERT_TRUE(LoadExperimentFile(experiment, controller, path)) << numSamples;
        EXPECT_EQ(experiment.FileHeader.NumSamples, numSamples);
        EXPECT_EQ(experiment.FileHeader.NumRecords, 1) << numSamples;
    }
    EXPECT_TRUE(prompter.warnings.empty());
}

// The file's channel settings stay only when it holds no record: with records, the
// channel's defaults stand but for ZeroReference.
TEST_F(ExperimentFileTest, TheFilesChannelSettingsStayOnlyWithoutRecords) {
    for (int records : {0, 2}) {
        SourceFile source = Source(1024, records, records);
        source.Units = "nA";
        source.Name = "Im";
        source.ZeroLevel = 7;
        source.ZeroReference = 3 + records;
        source.Gain = 2.0f;
        const std::string path = dir.file("channels.qel");
        WriteSourceFile(path, source);
        ASSERT_TRUE(LoadExperimentFile(experiment, controller, path));
        const TChannel& channel = experiment.Channel[0];
        EXPECT_EQ(channel.ChannelUnits, records == 0 ? "nA" : "mV");
        EXPECT_EQ(channel.ChannelName, records == 0 ? "Im" : "Vm");
        EXPECT_EQ(channel.ZeroLevel, records == 0 ? 7 : 0);
        EXPECT_EQ(channel.Gain, records == 0 ? 2.0f : 1.0f);
        EXPECT_EQ(channel.ZeroReference, 3 + records);
    }
}

TEST_F(ExperimentFileTest, LoadingNeitherNeedsNorUsesWritePermission) {
    const std::string path = dir.file("readonly.qel");
    WriteSourceFile(path, Source(1024, 5, 5));
    const std::vector<uint8_t> before = ReadBytes(path);
    struct stat statusBefore {};
    ASSERT_EQ(stat(path.c_str(), &statusBefore), 0);
    {
        ReadOnlyGuard readOnly(path);
        if (!readOnly.effective())
            GTEST_SKIP() << "cannot make a file read-only here";
        EXPECT_TRUE(LoadExperimentFile(experiment, controller, path));
    }
    EXPECT_TRUE(prompter.warnings.empty());
    EXPECT_EQ(experiment.FileHeader.NumRecords, 5);
    EXPECT_EQ(ReadBytes(path), before);
    struct stat statusAfter {};
    ASSERT_EQ(stat(path.c_str(), &statusAfter), 0);
    EXPECT_EQ(statusAfter.st_mtim.tv_sec, statusBefore.st_mtim.tv_sec);
    EXPECT_EQ(statusAfter.st_mtim.tv_nsec, statusBefore.st_mtim.tv_nsec);
}

TEST_F(ExperimentFileTest, AFailedWriteToTheWorkFileStopsTheCopy) {
    const std::string path = dir.file("five.qel");
    WriteSourceFile(path, Source(1024, 5, 5));
    {
        // Room for the header block, two records and part of the third.
        FileSizeLimit limit(512 + 2 * 2560 + 1000);
        EXPECT_TRUE(LoadExperimentFile(experiment, controller, path));
    }
    EXPECT_EQ(prompter.warnings, std::vector<std::string>{experiment.FileHeader.FileName +
                                                          " Write - Failed (File too large)"});
    EXPECT_EQ(experiment.FileHeader.NumRecords, 2);
    EXPECT_EQ(view.scroll.Max, 2);
    EXPECT_FALSE(experiment.FileHeader.Unsaved);
}

TEST_F(ExperimentFileTest, SavingNoRecordsWritesTheHeaderBlockAlone) {
    const std::string path = dir.file("empty.qel");
    ASSERT_TRUE(SaveExperimentAs(experiment, path));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), 512u);
    EXPECT_NE(HeaderText(bytes).find("\r\nNR=0\r\n"), std::string::npos);
    EXPECT_TRUE(prompter.warnings.empty());
}

TEST_F(ExperimentFileTest, ASaveIntoAReadOnlyFolderFailsAndKeepsTheTarget) {
    LoadEarlierExperiment();
    const std::string folder = dir.file("locked");
    std::filesystem::create_directory(folder);
    const std::string target = folder + "/kept.qel";
    const std::vector<uint8_t> old{'o', 'l', 'd'};
    WriteBytes(target, old);
    {
        ReadOnlyGuard readOnly(folder);
        if (!readOnly.effective())
            GTEST_SKIP() << "cannot make a folder read-only here";
        EXPECT_FALSE(SaveExperimentAs(experiment, target));
    }
    // One message: the fixed text, then why.
    ASSERT_EQ(prompter.warnings.size(), 1u);
    EXPECT_EQ(prompter.warnings[0].rfind(target +
                                             " Write - Failed (no new file can be made in the "
                                             "folder " +
                                             folder + ": ",
                                         0),
              0u)
        << prompter.warnings[0];
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_TRUE(experiment.FileHeader.Unsaved);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(ExperimentFileTest, ASaveOverAnExistingFileKeepsItsPermissions) {
    LoadEarlierExperiment();
    const std::string target = dir.file("shared.qel");
    WriteBytes(target, {'o', 'l', 'd'});
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(SaveExperimentAs(experiment, target));
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(target).size(), 512u + 2 * (512 + 2 * 512));
    EXPECT_FALSE(experiment.FileHeader.Unsaved);
}

// The browser's kept copy of work in progress: the bytes of a save, beside them the same
// conditions, and the experiment still named after its file and still unsaved.
TEST_F(ExperimentFileTest, AKeptCopyIsTheSavedFileButLeavesTheExperimentUnsaved) {
    LoadEarlierExperiment();
    const std::string kept = dir.file("kept.qel");
    ASSERT_TRUE(SaveExperimentCopy(experiment, kept));
    EXPECT_TRUE(experiment.FileHeader.Unsaved);
    EXPECT_EQ(experiment.ExperimentFileName, dir.file("earlier.qel"));

    const std::string saved = dir.file("saved.qel");
    ASSERT_TRUE(SaveExperimentAs(experiment, saved));
    EXPECT_FALSE(experiment.FileHeader.Unsaved);
    EXPECT_EQ(experiment.ExperimentFileName, saved);
    EXPECT_EQ(ReadBytes(kept), ReadBytes(saved));
    EXPECT_EQ(ReadBytes(ConditionsPathFor(kept)), ReadBytes(ConditionsPathFor(saved)));
    EXPECT_TRUE(prompter.warnings.empty());

    // Brought back after a crash, the records are named after no file and unsaved.
    experiment.MarkRecovered();
    EXPECT_TRUE(experiment.ExperimentFileName.empty());
    EXPECT_TRUE(experiment.FileHeader.Unsaved);
}

// A sweep stored while the save shows a warning (the header cannot hold the comment) is not
// in the file, and the experiment still has unsaved records.
TEST_F(ExperimentFileTest, ASweepStoredBehindASavesWarningStaysUnsaved) {
    LoadEarlierExperiment();
    experiment.FileHeader.IdentLine = std::string(400, 'c');
    prompter.whileWarning = [this] {
        prompter.whileWarning = nullptr;
        ASSERT_TRUE(controller.RequestSweep(SweepPace::Fast));
        for (int tick = 0; tick < 100 && !controller.idle(); ++tick)
            controller.Tick();
    };
    const std::string target = dir.file("saved.qel");
    EXPECT_TRUE(SaveExperimentAs(experiment, target));
    // The save's own warning, then those of the sweep's header writes.
    ASSERT_FALSE(prompter.warnings.empty());
    EXPECT_EQ(prompter.warnings[0], " Array Full ");
    EXPECT_EQ(experiment.FileHeader.NumRecords, 3);
    EXPECT_EQ(ReadBytes(target).size(), 512u + 2 * (512 + 2 * 512));
    EXPECT_TRUE(experiment.FileHeader.Unsaved);
}

// Saved through a symbolic link, the conditions go beside the records, over the earlier
// experiment's, and are found again through the link.
TEST_F(ExperimentFileTest, ThroughALinkTheConditionsGoBesideTheRecords) {
    LoadEarlierExperiment();
    std::filesystem::create_directory(dir.file("real"));
    WriteBytes(dir.file("real/e.qel"), {'o', 'l', 'd'});
    WriteBytes(dir.file("real/e.conditions.json"), {'{', '}'});
    std::filesystem::create_symlink("real/e.qel", dir.file("link.qel"));
    ASSERT_TRUE(SaveExperimentAs(experiment, dir.file("link.qel")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.qel")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("link.conditions.json")));
    EXPECT_EQ(ConditionsPathFor(dir.file("link.qel")), dir.file("real/e.conditions.json"));
    const ConditionsFileResult read = LoadConditionsFor(dir.file("link.qel"));
    EXPECT_EQ(read.Outcome, ConditionsOutcome::Loaded) << read.Problem;
    EXPECT_EQ(read.Path, dir.file("real/e.conditions.json"));
}

}  // namespace
}  // namespace talvane
