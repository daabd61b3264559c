/*
 * Keeps an experiment's state in memory in step with its work file. NewExperiment has to come
 * first: it creates the file and fills the FileHeader fields that later reads and writes rely on.
 * MakeCurrentRecord then brings a stored record and its calibration into memory, and
 * SaveRecordAnnotation writes that record's header back under FileHeader.RecordNum. File header
 * writes go through SaveFileHeaderReporting, which turns their results into warnings.
 * EndExperiment writes the header before it removes the file, while the destructor only removes
 * it.
 */
#include "core/app/Experiment.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <utility>

#include "core/datafile/DataFile.h"
#include "core/model/SweepLength.h"

namespace talvane {

namespace {

// "(why)" to follow a failed write's designed text, from the write's errno.
std::string WhyWriteFailed(int error) {
    // An error of 0 means no reason is known, so the message ends without empty brackets.
    return error != 0 ? "(" + std::string(std::strerror(error)) + ")" : std::string();
}

}  // namespace

// The prompter is held by reference and must outlive the experiment. No work file exists until
// NewExperiment.
Experiment::Experiment(Prompter& prompter, char decimalSeparator)
    : SweepBuffer(kSweepBufferSize, 0), m_prompter(prompter), m_separator(decimalSeparator) {}

Experiment::~Experiment() {
    m_workFile.Remove();
}

bool Experiment::NewExperiment(float& displayDuration) {
    bool created = m_workFile.Create();
    FileHeader.FileName = m_workFile.path();
    ExperimentFileName.clear();
    FileHeader.FileHandle = m_workFile.handle();
    if (!created)
        m_prompter.Warn("Cannot open work file!");

    FileHeader.NumChannels = 1;
    Model.dt = kTimeStep;
    // The length is settled here first, because the duration handed back and the record sizes
    // below all derive from it.
    FileHeader.NumSamples = QuantiseSweepLength(displayDuration, Model.dt);
    displayDuration = static_cast<float>(FileHeader.NumSamples * static_cast<double>(Model.dt));

    FileHeader.SamplesPerRecord = FileHeader.NumSamples * FileHeader.NumChannels;
    FileHeader.RecordHeaderSize = kHeaderBlockSize;
    // Two bytes for each 16-bit sample: 1000 samples on one channel would give 2000 bytes, to
    // which RecordSize adds the record's header block.
    FileHeader.DataSize = FileHeader.SamplesPerRecord * 2;
    FileHeader.RecordSize = FileHeader.DataSize + FileHeader.RecordHeaderSize;
    FileHeader.HeaderSize = kHeaderBlockSize;
    FileHeader.NumRecords = 0;
    FileHeader.RecordNum = 0;
    // IdentLine is kept: the comment line goes on into the new experiment.
    FileHeader.HeaderChanged = false;
    FileHeader.Version = 7.0f;
    FileHeader.VoltageRange = kVoltageRange;
    FileHeader.SampleInterval = Model.dt;

    for (int c = 0; c < kMaxChannels; ++c)
        SetChannelDefaults(Channel[c], c);

    SetModelDefaults(Model);
    // No record is current: the time axis and the readout follow the new sweeps' sampling.
    CurrentRecord.Header.SampleInterval = Model.dt;
    CurrentRecord.Samples.clear();
    // Has to follow SetModelDefaults, which would otherwise overwrite the exercise's conditions.
    Exercise.Reapply(Model);
    SaveFileHeader();
    FileHeader.Unsaved = false;
    DisplayedRecords.NewDisplay = true;
    DisplayedRecords.Clear();
    Conditions.Clear();
    return created;
}

void SetChannelDefaults(TChannel& channel, int index) {
    channel.ZeroLevel = 0;
    channel.SampleOffset = index;
    channel.VoltsPerUnit = kVoltsPerUnit;
    // mV per level, as every sweep and every record read sets it.
    channel.UnitsPerLevel =
        static_cast<float>(UnitsPerLevelOf(kVoltageRange, channel.VoltsPerUnit));
    channel.Gain = 1.0f;
    channel.ChannelUnits = "mV";
    channel.ChannelName = "Vm";
}

void Experiment::NoteConditions(int n, const RecordConditions& conditions) {
    Conditions.Set(n, conditions);
    m_workFile.NoteConditions(n, conditions);
}

void Experiment::NoteAllConditions() {
    // Records count from 1; those without conditions are skipped.
    for (int n = 1; n <= Conditions.size(); ++n) {
        if (const std::optional<RecordConditions>& c = Conditions.Get(n))
            m_workFile.NoteConditions(n, *c);
    }
}

void Experiment::SetZeroLevel(int channel, int level) {
    if (channel >= 0 && channel < kMaxChannels)
        Channel[channel].ZeroLevel = level;
}

void Experiment::SetIdentLine(const std::string& text) {
    FileHeader.IdentLine = text;
    FileHeader.HeaderChanged = true;
}

void Experiment::SetIons(const IonConcentrations& ions) {
    // `ions` is indexed by the rows of Ions(). A null In marks an ion with no internal
    // concentration to set; a fixed ion still takes its internal one.
    for (size_t row = 0; row < Ions().size(); ++row) {
        const IonInfo& ion = Ions()[row];
        if (ion.In != nullptr)
            Model.*ion.In = ions.In[row];
        if (!Exercise.IonFixed(row))
            Model.*ion.Out = ions.Out[row];
    }
}

void Experiment::EndExperiment() {
    // The header needs the open handle, so it is written before Remove; the -1 set afterwards
    // keeps a second call from writing.
    if (FileHeader.FileHandle >= 0)
        SaveFileHeader();
    m_workFile.Remove();
    FileHeader.FileHandle = -1;
}

bool Experiment::SaveFileHeader() {
    return SaveFileHeaderReporting(FileHeader, Channel, m_separator, m_prompter);
}

std::optional<Record> Experiment::ReadRecord(int n) const {
    // The qualifier is needed because the member's own name hides the free function.
    return talvane::ReadRecord(FileHeader, n);
}

bool Experiment::MakeCurrentRecord(int n) {
    std::optional<Record> record = ReadRecord(n);
    if (!record)
        return false;
    CurrentRecord = std::move(*record);
    // Keeps the span inside the table whatever the header says: 0 channels still calibrates one.
    const int channels = std::clamp(static_cast<int>(FileHeader.NumChannels), 1, kMaxChannels);
    CalibrateChannels(CurrentRecord.Header, std::span<TChannel>(Channel).first(channels));
    FileHeader.RecordNum = n;
    return true;
}

bool Experiment::SaveRecordAnnotation(const std::string& text) {
    TRecordHeader& record = CurrentRecord.Header;
    record.Ident = text.substr(0, 16);
    // Cleared so that a failure that sets no errno is not explained by an older error.
    errno = 0;
    if (SaveRecordHeader(FileHeader, record, FileHeader.RecordNum))
        return true;
    m_prompter.Warn(FileHeader.FileName + " Write - Failed " + WhyWriteFailed(errno));
    return false;
}

void Experiment::MarkRecovered() {
    ExperimentFileName.clear();
    // Reads the record count, so the recovered records must already be counted in the header.
    FileHeader.Unsaved = FileHeader.NumRecords > 0;
}

bool Experiment::ConfirmDiscardUnsaved(std::string_view more) {
    if (!FileHeader.Unsaved)
        return true;
    std::string question = "Un-saved records will be lost! Proceed?";
    if (!more.empty())
        question += "\n\n" + std::string(more);
    return m_prompter.Ask(question, Prompter::Tone::Warning);
}

bool SaveFileHeaderReporting(const TFileHeader& header, const ChannelTable& channels,
                             char decimalSeparator, Prompter& prompter) {
    HeaderWriteResult result = talvane::SaveFileHeader(header, channels, decimalSeparator);
    // Two cut lines give two warnings, yet the result stays true as long as the block was written.
    for (int i = 0; i < result.LinesCut; ++i)
        prompter.Warn(" Array Full ");
    if (!result.Written)
        prompter.Warn(" File Header Write - Failed ");
    return result.Written;
}

}  // namespace talvane
