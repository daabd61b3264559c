/*
 * Runs the readers of experiment, conditions and exercise files on arbitrary bytes and aborts the
 * process as soon as one breaks its contract. Most entry points put the bytes into an InputFile,
 * so that the readers can open them by path, and check afterwards that the file is unchanged. A
 * refusal is a normal outcome; what fails is a verdict without its reason, a refused read that
 * left changes behind, or data that reads back differently. Entries that need the whole program
 * build a HeadlessWindow, which joins a real experiment and sweep controller to a scripted
 * prompter and a view that computes pixels without drawing. The conditions fixture outlives a
 * single call: its experiment file is written once, and its conditions file is overwritten by each
 * input.
 */
#include "fuzz/FuzzEntryPoints.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "core/app/ConditionsFile.h"
#include "core/app/ExerciseFile.h"
#include "core/app/Experiment.h"
#include "core/app/ExperimentFile.h"
#include "core/app/NullSweepView.h"
#include "core/app/Prompter.h"
#include "core/app/SweepController.h"
#include "core/app/WorkFile.h"
#include "core/datafile/DataFile.h"
#include "core/datafile/Json.h"
#include "core/display/TraceGeometry.h"
#include "core/display/TracePoints.h"
#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/model/SweepInputs.h"

namespace talvane::fuzz {

namespace {

// Reports a broken contract and ends the process, which the fuzzer records as a crash.
[[noreturn]] void Broken(std::string_view entry, std::string_view what) {
    // A string_view need not end in a zero byte, so each text is printed with its length as the
    // precision, which printf takes as an int.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(entry.size()), entry.data(),
                 static_cast<int>(what.size()), what.data());
    // abort() need not flush the stdio streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// The message argument is built before the call even when the check holds. A message joined from
// temporary strings stays valid here because the temporaries live until the end of the calling
// statement.
void Require(bool holds, std::string_view entry, std::string_view what) {
    if (!holds)
        Broken(entry, what);
}

// Loops because write() may take fewer bytes than it was given: if 10 are asked for and 4 are
// taken, the next round offers the remaining 6. A size of 0 succeeds without a write, so an empty
// input gives an empty file.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        // A signal that interrupts the call before a byte was written is no failure; the same
        // bytes are offered again.
        if (written < 0 && errno == EINTR)
            continue;
        // A return of 0 counts as a failure too, since retrying without progress could loop for
        // ever.
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The input as a file only this process sees: an anonymous memory file reached through
// /proc/self/fd, or, where that is unavailable, a file in a new private folder of the
// temporary folder. Removed when the object goes.
class InputFile {
  public:
    // Keeps its own copy of the bytes for RequireUnchanged to compare with. The handle stays open
    // for the object's whole life, because a /proc/self/fd path names the file only while that
    // descriptor exists.
    InputFile(const uint8_t* data, size_t size) : m_data(data, data + size) {
        m_handle = memfd_create("talvane-fuzz-input", MFD_CLOEXEC);
        if (m_handle >= 0) {
            m_path = "/proc/self/fd/" + std::to_string(m_handle);
            // Creating the memory file is not enough: without a usable /proc the path leads
            // nowhere. In that case, or after a short write, the memory file is closed and the
            // folder below is used.
            if (WriteAll(m_handle, data, size) && access(m_path.c_str(), R_OK) == 0)
                return;
            close(m_handle);
        }
        std::string folder = TemporaryFolder() + "/talvane-fuzz-XXXXXX";
        // mkdtemp replaces the X characters in place, so `folder` holds the real name only after
        // this call.
        if (mkdtemp(folder.data()) == nullptr)
            Broken("InputFile", "no private folder could be made in " + TemporaryFolder());
        m_folder = folder;
        m_path = m_folder + "/input.qel";
        // O_EXCL makes the call fail if the name already exists, and mode 0600 keeps the file to
        // this user. The handle is tested before WriteAll, so a failed open never reaches write().
        m_handle = open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_handle < 0 || !WriteAll(m_handle, data, size))
            Broken("InputFile", "the input could not be written to " + m_path);
    }
    // An empty m_folder means the memory file was used, and closing its handle is all the cleaning
    // up needed. Otherwise the file goes before its folder, because rmdir removes only an empty
    // directory.
    ~InputFile() {
        close(m_handle);
        if (!m_folder.empty()) {
            unlink(m_path.c_str());
            rmdir(m_folder.c_str());
        }
    }
    // A copy would close the same handle and remove the same file a second time.
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return m_path; }
    int64_t size() const { return static_cast<int64_t>(m_data.size()); }

    // The readers must leave the file as they found it.
    void RequireUnchanged(std::string_view entry) const {
        // One byte more than the input, so that a file that has grown shows: for a 10-byte input
        // up to 11 bytes are asked for, and exactly 10 must come back. The length is checked
        // before the contents, and pread leaves the handle's own position alone.
        std::vector<uint8_t> now(m_data.size() + 1);
        const ssize_t got = pread(m_handle, now.data(), now.size(), 0);
        Require(got == static_cast<ssize_t>(m_data.size()) &&
                    std::equal(m_data.begin(), m_data.end(), now.begin()),
                entry, "the file was changed by reading it");
    }

  private:
    std::vector<uint8_t> m_data;
    std::string m_path;
    std::string m_folder;
    int m_handle = -1;
};

// Values no reader ever produces, so that a change by a refused read shows.
constexpr int32_t kUntouched = -777;

// Marks the same fields that SameHeader compares. A field added to one belongs in the other as
// well, or a change to it goes unnoticed.
TFileHeader UntouchedHeader(int handle) {
    TFileHeader header;
    header.FileHandle = handle;
    header.NumSamples = header.NumChannels = header.SamplesPerRecord = kUntouched;
    header.RecordSize = header.DataSize = header.NumRecords = kUntouched;
    header.IdentLine = "untouched";
    return header;
}

bool SameHeader(const TFileHeader& a, const TFileHeader& b) {
    return a.NumSamples == b.NumSamples && a.NumChannels == b.NumChannels &&
           a.SamplesPerRecord == b.SamplesPerRecord && a.RecordSize == b.RecordSize &&
           a.DataSize == b.DataSize && a.NumRecords == b.NumRecords && a.IdentLine == b.IdentLine;
}

// Goes through the whole table and not just the channels a header claims, so that a refused read
// which touched an unused slot is noticed too.
bool SameChannels(const ChannelTable& a, const ChannelTable& b) {
    for (int c = 0; c < kMaxChannels; ++c) {
        if (a[c].SampleOffset != b[c].SampleOffset || a[c].ChannelName != b[c].ChannelName ||
            a[c].ChannelUnits != b[c].ChannelUnits || a[c].ZeroLevel != b[c].ZeroLevel)
            return false;
    }
    return true;
}

// The record numbers worth reading for a header claiming `count` records: the first ones,
// the last, the one after it, and numbers that never name a record.
std::vector<int> RecordsToRead(int32_t count) {
    // Starts with numbers below 1, which must be refused whatever the header says.
    std::vector<int> numbers = {0, -1, std::numeric_limits<int>::min()};
    // The cap bounds the work, since a damaged header may claim a huge count. A count of 0 or less
    // adds nothing here.
    for (int n = 1; n <= std::min(count, kMaxRecordsRead); ++n)
        numbers.push_back(n);
    if (count > kMaxRecordsRead)
        numbers.push_back(count);
    // The test keeps count + 1 from overflowing. For a count of 3, within the cap, the list is 0,
    // -1, the smallest int, 1, 2, 3, 4 and the largest int.
    if (count >= 0 && count < std::numeric_limits<int>::max())
        numbers.push_back(count + 1);
    numbers.push_back(std::numeric_limits<int>::max());
    return numbers;
}

// Reads the header into marked variables, then either checks that a refusal left them alone or
// checks the accepted sizes and tries the records from RecordsToRead. It opens its own descriptor,
// so each call starts afresh on the same file.
void ReadDataFile(const InputFile& file, char separator) {
    constexpr std::string_view entry = "FuzzDataFile";
    TFileHeader header = UntouchedHeader(-1);
    header.FileName = file.path();
    header.FileHandle = open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
    Require(header.FileHandle >= 0, entry, "the input file cannot be opened");
    ChannelTable channels{};
    for (TChannel& channel : channels) {
        channel.SampleOffset = kUntouched;
        channel.ChannelName = channel.ChannelUnits = "untouched";
    }
    // The copies are taken after the marks are set and before the read, so that any difference
    // found later is the reader's doing.
    const TFileHeader before = header;
    const ChannelTable channelsBefore = channels;

    const HeaderReadResult result = LoadFileHeader(header, channels, separator);
    if (result.Status == HeaderReadStatus::ReadFailed ||
        result.Status == HeaderReadStatus::Unsupported) {
        Require(SameHeader(header, before) && SameChannels(channels, channelsBefore), entry,
                "a refused header changed the header or the channels");
        // The two refusals differ here: Unsupported must give a reason and ReadFailed must leave
        // Problem empty. For Unsupported the left side is true, so empty() has to be false; for
        // ReadFailed it is the other way round.
        Require((result.Status == HeaderReadStatus::Unsupported) != result.Problem.empty(), entry,
                "a refusal without a reason, or a reason without a refusal");
        // ReadFailed is allowed only for a file shorter than the header block; a file that holds
        // the whole block must get a verdict on its contents.
        Require(result.Status != HeaderReadStatus::ReadFailed || file.size() < kHeaderBlockSize,
                entry, "a whole header block reported as unreadable");
        close(header.FileHandle);
        return;
    }

    Require(header.NumChannels >= 1 && header.NumChannels <= kMaxChannels, entry,
            "accepted a channel count the program cannot hold");
    // The product is taken in 64 bits, so that a large sample count cannot wrap round to a
    // matching SamplesPerRecord. These limits must hold before the record loop, which uses
    // SamplesPerRecord as an offset into the sweep buffer.
    Require(header.NumSamples >= 1 &&
                int64_t{header.NumSamples} * header.NumChannels == header.SamplesPerRecord &&
                header.SamplesPerRecord <= kMaxRecordSamples,
            entry, "accepted a record length the sweep buffer cannot hold");
    // A sample takes two bytes and each record carries a header block of its own: 1024 samples
    // give a DataSize of 2048 and a RecordSize of 2048 plus kHeaderBlockSize.
    Require(header.DataSize == 2 * header.SamplesPerRecord &&
                header.RecordSize == header.DataSize + kHeaderBlockSize,
            entry, "record sizes that disagree with the sample count");
    Require(header.NumRecords >= 0, entry, "accepted a negative record count");
    Require(result.Status != HeaderReadStatus::Corrected || header.NumRecords > 0, entry,
            "a corrected record count of 0");
    for (int c = 0; c < header.NumChannels; ++c) {
        // With two channels the offset must be 0 or 1, the place of the channel's sample within
        // each group.
        Require(channels[c].SampleOffset >= 0 && channels[c].SampleOffset < header.NumChannels,
                entry, "accepted a sample offset outside the sample group");
    }

    // Fills the buffer before the first read. Whatever lies past SamplesPerRecord must still hold
    // this value after every successful read.
    constexpr int16_t kUnread = 0x5a5a;
    std::vector<int16_t> samples(kSweepBufferSize, kUnread);
    std::vector<int16_t> lastRead = samples;  // the samples as the last successful read left them
    TRecordHeader record;
    record.Ident = "untouched";
    for (int n : RecordsToRead(header.NumRecords)) {
        // The expected verdict comes from the file's size and not from the claimed record count.
        // Record n ends n record sizes after the file's header block, so record 3 is readable only
        // if the file reaches kHeaderBlockSize + 3 * RecordSize. The 64-bit product keeps the
        // largest int from overflowing.
        const bool wholeInFile =
            n >= 1 && kHeaderBlockSize + int64_t{n} * header.RecordSize <= file.size();
        const std::string identBefore = record.Ident;
        const bool read = LoadRecord(header, record, n, samples, channels);
        Require(read == wholeInFile, entry,
                read ? "read a record that is not wholly in the file"
                     : "refused a record that lies wholly in the file");
        if (!read) {
            // The comparison is with the last successful read, not with the initial fill, because
            // one buffer serves all the record numbers.
            Require(record.Ident == identBefore && samples == lastRead, entry,
                    "a refused record changed the record header or the samples");
            continue;
        }
        Require(header.RecordNum == n, entry, "RecordNum is not the record just read");
        Require(std::all_of(samples.begin() + header.SamplesPerRecord, samples.end(),
                            [](int16_t s) { return s == kUnread; }),
                entry, "a record wrote samples beyond its length");
        lastRead = samples;
    }
    close(header.FileHandle);
}

// Warnings are kept; every question is answered No.
class ScriptedPrompter : public Prompter {
  public:
    void Warn(std::string_view text) override { warnings.emplace_back(text); }
    // Counted so that FuzzLoadExperiment can require that loading asks nothing.
    bool Ask(std::string_view, Tone) override {
        ++questions;
        return false;
    }

    std::vector<std::string> warnings;
    int questions = 0;
};

// The window's controls with the form's defaults: a 12 ms sweep, no stimulus.
class FixedInputs : public SweepInputs {
  public:
    StimulusMode stimulusMode() const override { return StimulusMode::None; }
    float displayDuration() override { return m_duration; }
    void setDisplayDuration(float seconds) override { m_duration = seconds; }
    float stimulusAmplitude() override { return 2.0f; }
    float stimulusDuration() override { return 2.0f; }

  private:
    float m_duration = 0.012f;  // s
};

// A window without a screen: it maps the records to pixels as the trace display does, so
// that the values of a loaded file reach the same arithmetic, and draws nothing. Its view is
// NullSweepView's.
class OffscreenView : public NullSweepView {
  public:
    // Keeps a reference, so the experiment must outlive the view; HeadlessWindow declares it first
    // for that reason.
    explicit OffscreenView(Experiment& experiment) : m_experiment(experiment) {}

    void InitDisplay() override { LayoutChannels(View().Channel, channelCount(), 640, 400); }
    // Passes each channel the record's shared sample block with that channel's SampleOffset, and
    // adds the last row of every run to m_sink so that the results are used.
    void PlotRecord(const Record& record, Rgb) override {
        const int channels = channelCount();
        for (int ch = 0; ch < channels; ++ch) {
            const TChannel& channel = m_experiment.Channel[ch];
            const ChannelSamples samples{record.Samples, channels, channel.SampleOffset,
                                         m_experiment.FileHeader.NumSamples};
            m_tracePoints[ch].Trace(ChannelTraceFrame(View().Channel[ch], PixelRounding::Distances),
                                    samples, TraceDetail::PerColumn, [this](TraceRun run) {
                                        // Adding as unsigned lets the sum wrap round and accepts
                                        // negative rows without signed overflow.
                                        m_sink += static_cast<unsigned>(run.back().y);
                                    });
        }
    }
    void DrawZeroLevelLine(int channel, int level) override {
        // The channel number comes from the caller, so it is checked before it is used as an
        // index.
        if (channel >= 0 && channel < kMaxChannels)
            m_sink += LevelRow(View().Channel[channel], level);
    }
    void DrawCursorLines() override {
        const ChannelView& channel0 = View().Channel[0];
        m_sink += ChannelColumn(channel0, channel0.ReadoutCursor) +
                  ChannelColumn(channel0, channel0.ZeroTimeCursor);
    }

  private:
    // Limits the header's count to what the view draws: 0 becomes 1 and 5 becomes 2.
    int channelCount() const { return std::clamp(m_experiment.FileHeader.NumChannels, 1, 2); }

    Experiment& m_experiment;
    unsigned m_sink = 0;  // keeps the mapping from being optimised away
    std::array<TracePoints, kMaxChannels> m_tracePoints;
};

// One talvane-cli command on the file: the exit code is 0 with nothing on the error stream,
// or 1 with one message; the usage is never wrong.
void RunCommand(const InputFile& file, std::string_view command) {
    const std::string entry = "FuzzInspect " + std::string(command);
    std::ostringstream out, err;
    // The command runs inside this process, with string streams in place of the real output, so
    // that its text can be checked.
    const int code = talvane::cli::RunCli({std::string(command), file.path()}, out, err);
    Require(code == 0 || code == 1, entry, "exit code " + std::to_string(code));
    const std::string errText = err.str();
    if (code == 0) {
        Require(errText.empty(), entry, "success with a message: " + errText);
        // rfind with position 0 tests only whether the text starts with the given words. Commands
        // other than export pass on the first half of the condition.
        Require(command != "export" || out.str().rfind("time_ms", 0) == 0, entry,
                "an export without its column line");
    } else {
        Require(errText.rfind("talvane-cli: ", 0) == 0, entry, "a failure without a message");
    }
}

// The window after start-up, without a screen: questions answered No, warnings kept.
struct HeadlessWindow {
    // Members are built in the order they are declared, not in the order of this list. The
    // experiment needs the prompter, the view needs the experiment and the controller needs all of
    // them, so the declarations below must keep their order.
    HeadlessWindow()
        : experiment(prompter, '.'), view(experiment), controller(experiment, view, view, inputs) {
        controller.StartUp();
    }

    ScriptedPrompter prompter;
    Experiment experiment;
    OffscreenView view;
    FixedInputs inputs;
    SweepController controller;
};

// The experiment that conditions inputs are read against, written once per process into a
// private folder of the temporary folder, which goes with it.
class ConditionsFixture {
  public:
    // Writes the experiment by running the program's own "run" command, then reads the header back
    // to get the identity that conditions texts are checked against. A failure at any step ends
    // the process, since no input could be judged without it.
    ConditionsFixture() {
        constexpr std::string_view entry = "FuzzConditionsFile";
        std::string folder = TemporaryFolder() + "/talvane-fuzz-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
            Broken(entry, "no private folder could be made in " + TemporaryFolder());
        m_folder = folder;
        experiment = m_folder + "/seed.qel";
        conditions = ConditionsPathFor(experiment);
        std::vector<std::string> args = {"run", "--out", experiment};
        for (const char* arg : kConditionsSeedRun)
            args.emplace_back(arg);
        std::ostringstream out, err;
        Require(talvane::cli::RunCli(args, out, err) == 0, entry,
                "the experiment could not be written: " + err.str());
        TFileHeader header;
        header.FileHandle = open(experiment.c_str(), O_RDONLY | O_CLOEXEC);
        ChannelTable channels{};
        Require(LoadFileHeader(header, channels, '.').Status == HeaderReadStatus::Ok, entry,
                "the experiment's header cannot be read");
        // The identity is worked out while the descriptor is still open, hence the close
        // afterwards. The count of 2 ties this check to kConditionsSeedRun, which must go on
        // producing two records.
        const std::optional<RecordsIdentity> identity = IdentifyRecords(header, header.NumRecords);
        close(header.FileHandle);
        Require(identity.has_value() && identity->Count == 2, entry,
                "the experiment's records cannot be read");
        records = *identity;
    }
    ~ConditionsFixture() {
        // This form of remove_all reports errors through the argument instead of throwing, as a
        // destructor should not throw.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ConditionsFixture(const ConditionsFixture&) = delete;
    ConditionsFixture& operator=(const ConditionsFixture&) = delete;

    std::string experiment;
    std::string conditions;
    RecordsIdentity records;

  private:
    std::string m_folder;
};

const ConditionsFixture& TheConditionsFixture() {
    // Built on the first call, so targets that never ask for it write no experiment. As a static
    // object it is destroyed, and its folder removed, at normal process exit.
    static const ConditionsFixture fixture;
    return fixture;
}

// Two records without conditions count as equal. The size test at the end catches entries beyond
// `count`, which the loop does not visit.
bool SameConditions(const RecordConditionsList& a, const RecordConditionsList& b, int count) {
    for (int n = 1; n <= count; ++n) {
        if (a.Get(n) != b.Get(n))
            return false;
    }
    return a.size() <= count && b.size() <= count;
}

// A verdict on a conditions text that describes `count` records.
void CheckVerdict(const ConditionsFileResult& result, int count, std::string_view entry) {
    Require(result.Outcome != ConditionsOutcome::Missing, entry, "a text read as missing");
    if (result.Outcome == ConditionsOutcome::Ignored) {
        Require(!result.Problem.empty() && result.Conditions.size() == 0, entry,
                "ignored without a reason, or with conditions kept");
        return;
    }
    Require(result.Problem.empty() && result.Conditions.size() <= count, entry,
            "taken with a problem, or with conditions beyond the records");
    for (int n = 1; n <= count; ++n) {
        const std::optional<RecordConditions>& c = result.Conditions.Get(n);
        // A record may have no conditions at all; only those present are checked.
        Require(!c || AcceptableConditions(*c), entry, "took conditions the program cannot record");
    }
}

}  // namespace

// Judges the text twice: first directly in memory, then by loading the fixture's experiment with
// the text as its conditions file. Both ways must reach the same outcome.
void FuzzConditionsFile(const uint8_t* data, size_t size) {
    constexpr std::string_view entry = "FuzzConditionsFile";
    const ConditionsFixture& fixture = TheConditionsFixture();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // What the JSON reader accepts, written again, reads back the same.
    const JsonParseResult parsed = ParseJson(text);
    Require(parsed.Value.has_value() == parsed.Problem.empty(), entry,
            "a JSON verdict without a reason, or a reason without a refusal");
    if (parsed.Value) {
        // The parsed values are compared, not the texts, because spacing and the spelling of
        // numbers may change when JSON is written again.
        const JsonParseResult again = ParseJson(WriteJson(*parsed.Value));
        Require(again.Value.has_value() && *again.Value == *parsed.Value, entry,
                "JSON written again reads back otherwise");
    }

    const int count = fixture.records.Count;
    const ConditionsFileResult read = ReadConditionsText(text, fixture.records);
    CheckVerdict(read, count, entry);
    if (read.Outcome == ConditionsOutcome::Loaded) {
        const ConditionsFileResult again = ReadConditionsText(
            ConditionsFileText(read.Conditions, fixture.records), fixture.records);
        Require(again.Outcome == ConditionsOutcome::Loaded &&
                    SameConditions(again.Conditions, read.Conditions, count),
                entry, "conditions written again read back otherwise");
    }
    RecordsIdentity other = fixture.records;
    other.Crc32 ^= 1;
    Require(ReadConditionsText(text, other).Outcome == ConditionsOutcome::Ignored, entry,
            "conditions taken for records they do not name");

    // Load Experiment, with the input beside the experiment file.
    const int fd = open(fixture.conditions.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // O_TRUNC has emptied the file, so a shorter input leaves no tail of the previous one. The
    // file is closed before the experiment is loaded.
    Require(fd >= 0 && WriteAll(fd, data, size), entry, "the input could not be written");
    close(fd);
    HeadlessWindow window;
    ScriptedPrompter& prompter = window.prompter;
    Experiment& experiment = window.experiment;
    // The experiment must load whatever the conditions text holds; bad conditions cost only the
    // conditions and one warning.
    Require(LoadExperimentFile(experiment, window.controller, fixture.experiment) &&
                experiment.FileHeader.NumRecords == count,
            entry, "the experiment did not load");
    if (read.Outcome == ConditionsOutcome::Loaded) {
        Require(prompter.warnings.empty() &&
                    SameConditions(experiment.Conditions, read.Conditions, count),
                entry, "Load took other conditions than the file's, or warned");
    } else {
        Require(prompter.warnings.size() == 1 &&
                    prompter.warnings[0].rfind(
                        "The conditions in " + fixture.conditions + " were ignored: ", 0) == 0 &&
                    experiment.Conditions.size() == 0,
                entry, "Load ignored the conditions without exactly one message, or kept some");
    }
}

// Checks the verdict on the text, then starts each accepted exercise in a window to see that the
// model gets usable values. The last part reads the same bytes through a file, which must be
// accepted or refused alike.
void FuzzExerciseFile(const uint8_t* data, size_t size) {
    constexpr std::string_view entry = "FuzzExerciseFile";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ExerciseReadResult read = ReadExerciseText(text);
    Require(read.Value.has_value() == read.Problem.empty(), entry,
            "an exercise verdict without a reason, or a reason without a refusal");
    if (read.Value) {
        Require(!ExerciseProblem(*read.Value), entry, "an exercise with a problem was taken");
        const ExerciseReadResult again = ReadExerciseText(ExerciseFileText(*read.Value));
        Require(again.Value && *again.Value == *read.Value, entry,
                "an exercise written again reads back otherwise");
        HeadlessWindow window;
        window.controller.StartExercise(*read.Value);
        const TModel& model = window.experiment.Model;
        for (const IonInfo& ion : Ions())
            Require(IsUsableConcentration(ion, model.*ion.Out), entry, "an unusable bath");
        for (const DrugInfo& drug : Drugs()) {
            // Both bounds are written as conditions that must hold, so a NaN, for which every such
            // comparison is false, fails the check as well.
            Require(model.*drug.Conc >= 0.0f && model.*drug.Conc <= kMaxDrugConc, entry,
                    "an unusable drug concentration");
        }
    }
    InputFile file(data, size);
    const ExerciseReadResult loaded = LoadExerciseFile(file.path());
    Require(loaded.Value.has_value() == read.Value.has_value(), entry,
            "the file and its text read otherwise");
    file.RequireUnchanged(entry);
}

// Reads the same bytes once with each separator, as the header's verdict may depend on it. One
// check at the end covers both passes.
void FuzzDataFile(const uint8_t* data, size_t size) {
    InputFile file(data, size);
    ReadDataFile(file, '.');
    ReadDataFile(file, ',');
    file.RequireUnchanged("FuzzDataFile");
}

void FuzzInspect(const uint8_t* data, size_t size) {
    InputFile file(data, size);
    RunCommand(file, "info");
    RunCommand(file, "export");
    file.RequireUnchanged("FuzzInspect");
}

// Loads the input as the window would, checks the state that results, then reads the file a second
// time on its own and compares the records with those in the work file.
void FuzzLoadExperiment(const uint8_t* data, size_t size) {
    constexpr std::string_view entry = "FuzzLoadExperiment";
    InputFile file(data, size);
    HeadlessWindow window;
    ScriptedPrompter& prompter = window.prompter;
    Experiment& experiment = window.experiment;
    SweepController& controller = window.controller;
    // The controller's start-up has already run in the window's constructor. Checking here keeps a
    // failure of the surroundings from being taken for a fault of the input, and lets the later
    // count of warnings start from none.
    Require(prompter.warnings.empty(), entry, "the work file could not be made");

    const bool loaded = LoadExperimentFile(experiment, controller, file.path());
    file.RequireUnchanged(entry);
    Require(prompter.questions == 0, entry, "loading asked a question");
    if (!loaded) {
        // The reason, or the header block that could not be read whole.
        Require(prompter.warnings.size() == 1 &&
                    (prompter.warnings[0].rfind(file.path() + " cannot be loaded: ", 0) == 0 ||
                     prompter.warnings[0] == " File Header Read - Failed "),
                entry, "a refused file without exactly one reason");
        return;
    }
    const TFileHeader& work = experiment.FileHeader;
    Require(work.NumChannels == 1, entry, "the work file holds more than one channel");
    // A record that can be loaded holds at least 256 samples behind its header block.
    const int64_t smallestRecord = kHeaderBlockSize + 2 * 256;
    // At two bytes a sample, 256 samples take 512 bytes, so 10 loaded records need a file of at
    // least kHeaderBlockSize + 10 * (kHeaderBlockSize + 512) bytes. smallestRecord is 64 bits
    // wide, so the product does not overflow.
    Require(work.NumRecords == 0 ||
                (work.NumRecords > 0 &&
                 kHeaderBlockSize + work.NumRecords * smallestRecord <= file.size()),
            entry, "more records loaded than the file holds");
    Require(!work.Unsaved && controller.stateName() == "ShowRecords", entry,
            "a loaded experiment that is unsaved or not shown");

    // The records as the window shows them, then the readout.
    controller.Tick();
    controller.Tick();
    if (work.NumRecords == 0)
        return;

    // Every record copied is the file's record, sample for sample.
    TFileHeader source;
    source.FileName = file.path();
    // A separate descriptor and header keep this reading independent of the one that filled the
    // work file.
    source.FileHandle = open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
    ChannelTable sourceChannels{};
    const HeaderReadResult read =
        LoadFileHeader(source, std::span<TChannel>(sourceChannels.data(), 1), '.');
    Require(read.Status == HeaderReadStatus::Ok || read.Status == HeaderReadStatus::Corrected,
            entry, "records loaded from a file whose header cannot be read");
    Require(source.NumSamples == work.NumSamples, entry, "the record length changed");
    std::vector<int16_t> expected(kSweepBufferSize);
    TRecordHeader expectedHeader;
    for (int n = 1; n <= std::min(work.NumRecords, kMaxRecordsRead); ++n) {
        Require(LoadRecord(source, expectedHeader, n, expected,
                           std::span<TChannel>(sourceChannels.data(), 1)),
                entry, "a record loaded that the file does not hold");
        const std::optional<Record> record = experiment.ReadRecord(n);
        Require(record.has_value(), entry, "a loaded record cannot be read back");
        // Only the first NumSamples values are compared; `expected` has the full sweep buffer's
        // length, and what follows the record in it means nothing.
        Require(std::equal(expected.begin(), expected.begin() + work.NumSamples,
                           record->Samples.begin()) &&
                    record->Header.Ident == expectedHeader.Ident,
                entry, "a loaded record differs from the file's");
    }
    close(source.FileHandle);
}

}  // namespace talvane::fuzz
