#include "core/app/ExperimentFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "core/app/Annotations.h"
#include "core/app/ConditionsFile.h"
#include "core/datafile/DataFile.h"
#include "core/datafile/ReplacingFile.h"
#include "core/model/SweepLength.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// The experiment file being loaded, open for reading only while the command runs.
// Non-blocking, so that a named pipe chosen by mistake cannot hang the window.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::string& path)
        : m_handle(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~ReadOnlyFile() {
        if (m_handle >= 0)
            close(m_handle);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int handle() const { return m_handle; }

  private:
    int m_handle = -1;
};

// The work file records channel 0 only: a loaded file must have exactly one channel.
std::span<TChannel> RecordedChannels(ChannelTable& channels) {
    return {channels.data(), 1};
}

// The "Simulation Time" (s) that gives records of `numSamples` samples.
float DurationOf(int numSamples, float dt) {
    return static_cast<float>(numSamples * static_cast<double>(dt));
}

// Why the work file cannot take the header's records, or "" when it can. The reset derives
// the work file's record length from the duration numSamples x dt, so only lengths that
// survive that quantisation are recordable.
std::string RecordLengthProblem(const TFileHeader& header, float dt) {
    if (header.NumRecords <= 0)
        return {};
    if (QuantiseSweepLength(DurationOf(header.NumSamples, dt), dt) == header.NumSamples)
        return {};
    return "the file's records hold " + FormatInteger(header.NumSamples) +
           " samples; the program records " + FormatInteger(kSweepQuantum) + " to " +
           FormatInteger(kMaxSweepSamples) + " samples, in steps of " +
           FormatInteger(kSweepQuantum);
}

// The file name followed by " Write - Failed ", and why.
std::string WriteFailedText(const std::string& path, const ReplacingFile& file, int error) {
    std::string why = file.error();
    if (why.empty() && error != 0)
        why = std::strerror(error);
    return path + " Write - Failed " + (why.empty() ? "" : "(" + why + ")");
}

// "(why)" to follow a failed write's designed text, from the write's errno.
std::string WhyWriteFailed(int error) {
    return error != 0 ? "(" + std::string(std::strerror(error)) + ")" : std::string();
}

std::string CannotLoadText(const std::string& path, const std::string& problem) {
    return path + " cannot be loaded: " + problem + ".";
}

std::string IncompleteText(const std::string& path, int declared, int complete) {
    if (complete == 0) {
        return "None of the records declared in " + path + " is complete; none was loaded.";
    }
    const bool one = complete == 1;
    return "Only " + FormatInteger(complete) + " of the " + FormatInteger(declared) +
           " records in " + path + (one ? " is" : " are") + " complete; " +
           FormatInteger(complete) + (one ? " was" : " were") + " loaded.";
}

// SaveExperimentAs, and with `asTheExperiment` false the copy that leaves the experiment's name
// and saved state alone.
bool WriteExperimentFile(Experiment& experiment, const std::string& path, bool asTheExperiment) {
    Prompter& prompter = experiment.prompter();
    ReplacingFile file(path);
    TFileHeader copy = experiment.FileHeader;
    copy.FileName = path;
    copy.FileHandle = file.handle();
    // Only the records there now are written: a sweep stored while a warning below is shown
    // stays unsaved.
    const int saved = copy.NumRecords;

    bool ok = copy.FileHandle >= 0;
    int writeError = 0;
    for (int n = 1; ok && n <= saved; ++n) {
        const std::optional<Record> record = experiment.ReadRecord(n);
        ok = record.has_value();
        if (ok && !SaveRecord(copy, record->Header, n, record->Samples)) {
            writeError = errno;
            ok = false;
        }
    }
    if (!ok) {
        prompter.Warn(WriteFailedText(path, file, writeError));
        return false;
    }
    if (!SaveFileHeaderReporting(copy, experiment.Channel, experiment.decimalSeparator(),
                                 prompter)) {
        return false;
    }

    // The conditions go beside the file the records go to (a link's target, not the link),
    // made ready before either is put in place; a FIFO or device that the experiment streams
    // into has nothing beside it. Conditions that cannot be made ready fail the whole save, so
    // the old file keeps its old conditions.
    std::optional<ReplacingFile> conditions;
    std::string conditionsPath;
    if (!file.writesIntoStream()) {
        conditionsPath = ConditionsPathFor(file.finalPath().empty() ? path : file.finalPath());
        conditions.emplace(conditionsPath);
        const std::optional<RecordsIdentity> records = IdentifyRecords(copy, saved);
        if (!records ||
            !conditions->WriteAll(ConditionsFileText(experiment.Conditions, *records))) {
            prompter.Warn(WriteFailedText(conditionsPath, *conditions, 0) +
                          ": the experiment was not saved.");
            return false;
        }
    }
    if (!file.Commit()) {
        prompter.Warn(WriteFailedText(path, file, 0));
        return false;
    }
    if (asTheExperiment)
        experiment.ExperimentFileName = path;
    if (conditions && !conditions->Commit()) {
        // Conditions of an earlier experiment must not describe these records.
        unlink(conditionsPath.c_str());
        prompter.Warn("The records were saved, but their conditions could not be written to " +
                      conditionsPath +
                      (conditions->error().empty() ? "" : " (" + conditions->error() + ")") +
                      ": loaded again, they will show no conditions.");
        return false;
    }
    if (asTheExperiment && experiment.FileHeader.NumRecords == saved)
        experiment.FileHeader.Unsaved = false;
    return true;
}

}  // namespace

bool SaveExperimentAs(Experiment& experiment, const std::string& path) {
    return WriteExperimentFile(experiment, path, true);
}

bool SaveExperimentCopy(Experiment& experiment, const std::string& path) {
    return WriteExperimentFile(experiment, path, false);
}

bool LoadExperimentFile(Experiment& experiment, SweepController& controller,
                        const std::string& path) {
    Prompter& prompter = experiment.prompter();
    const char separator = experiment.decimalSeparator();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        prompter.Warn(" File does not exist ");
        return false;
    }
    ReadOnlyFile file(path);

    // The header is read once, before the reset: a file the program cannot hold is refused
    // with the experiment as it was. Its channel settings are decoded into a copy of the
    // channel table as the reset leaves it.
    TFileHeader loaded;  // every numeric field 0
    loaded.FileName = path;
    loaded.FileHandle = file.handle();
    ChannelTable channels = experiment.Channel;
    for (int c = 0; c < kMaxChannels; ++c)
        SetChannelDefaults(channels[c], c);
    const HeaderReadResult read = LoadFileHeader(loaded, RecordedChannels(channels), separator);
    if (read.Status == HeaderReadStatus::ReadFailed) {
        prompter.Warn(" File Header Read - Failed ");
        return false;
    }
    const std::string problem = read.Status == HeaderReadStatus::Unsupported
                                    ? read.Problem
                                    : RecordLengthProblem(loaded, experiment.Model.dt);
    if (!problem.empty()) {
        prompter.Warn(CannotLoadText(path, problem));
        return false;
    }
    if (read.Status == HeaderReadStatus::Corrected)
        prompter.Warn(" Number of records in file corrected.");

    // One reset, for records of the file's length.
    if (loaded.NumRecords > 0)
        controller.NewExperimentOfDuration(DurationOf(loaded.NumSamples, experiment.Model.dt));
    else
        controller.NewExperiment();
    // Of the file's channel settings, a file with records leaves only ZeroReference (which the
    // reset does not set) in the table; a file without records leaves them all.
    TChannel& channel = experiment.Channel[0];
    channel.ZeroReference = channels[0].ZeroReference;
    if (loaded.NumRecords == 0) {
        channel.SampleOffset = channels[0].SampleOffset;
        channel.ChannelUnits = channels[0].ChannelUnits;
        channel.ChannelName = channels[0].ChannelName;
        channel.VoltsPerUnit = channels[0].VoltsPerUnit;
        channel.Gain = channels[0].Gain;
        channel.ZeroLevel = channels[0].ZeroLevel;
    }

    int copied = 0;
    if (loaded.NumRecords > 0) {
        TFileHeader& work = experiment.FileHeader;
        bool writeFailed = false;
        for (int n = 1; n <= loaded.NumRecords; ++n) {
            // Empty when the record runs past the end of the file.
            const std::optional<Record> record = ReadRecord(loaded, n);
            if (!record)
                break;
            errno = 0;
            if (!SaveRecord(work, record->Header, n, record->Samples)) {
                prompter.Warn(work.FileName + " Write - Failed " + WhyWriteFailed(errno));
                writeFailed = true;
                break;
            }
            copied = n;
        }
        if (!writeFailed && copied < loaded.NumRecords) {
            prompter.Warn(IncompleteText(path, loaded.NumRecords, copied));
        }
    }
    experiment.FileHeader.NumRecords = copied;
    controller.SetRecordScroll(std::max(copied, 1), 1);
    // The experiment's own comment line comes with it; a file without one keeps the comment
    // the window shows.
    if (SaysSomething(loaded.IdentLine))
        controller.SetIdentLine(loaded.IdentLine);

    // The records' conditions, when a conditions file beside the file describes them.
    ConditionsFileResult conditions = LoadConditionsFor(path, loaded, copied);
    if (conditions.Outcome == ConditionsOutcome::Loaded) {
        experiment.Conditions = std::move(conditions.Conditions);
        experiment.NoteAllConditions();
    } else if (conditions.Outcome == ConditionsOutcome::Ignored) {
        prompter.Warn(conditions.Message());
    }

    controller.ZoomOut();
    experiment.FileHeader.Unsaved = false;
    experiment.ExperimentFileName = path;
    return true;
}

}  // namespace talvane
