#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/DisplayedRecords.h"
#include "core/app/Exercise.h"
#include "core/app/Prompter.h"
#include "core/app/RecordConditions.h"
#include "core/app/WorkFile.h"
#include "core/datafile/DataRecords.h"
#include "core/datafile/Record.h"
#include "core/model/Ions.h"
#include "core/model/Model.h"
#include "core/model/RandomDeviates.h"

namespace talvane {

// Everything one run of the program works on: the work file and its records, the channel
// table, the simulated preparation and its defaults, the sweep buffer, the record on display,
// the superimposition list and the random generator. One object owns it all so that a test
// can make a fresh one. The sweep state machine that works on it is the SweepController.
class Experiment {
  public:
    Experiment(Prompter& prompter, char decimalSeparator);
    ~Experiment();
    Experiment(const Experiment&) = delete;
    Experiment& operator=(const Experiment&) = delete;

    TFileHeader FileHeader;
    // The experiment file this experiment was last saved to or loaded from; empty for one
    // never saved or loaded. Every reset clears it.
    std::string ExperimentFileName;
    ChannelTable Channel;
    TModel Model;
    TModel DefaultModel;
    std::vector<int16_t> SweepBuffer;  // kSweepBufferSize samples, ADC levels: the sweep computed
    // The current record, as the display, the readout and the annotation field show it: the
    // record ShowRecords read last, kept across a new experiment until another is read. Its
    // header (RecordHeader) is the base of the next stored sweep's header.
    Record CurrentRecord;
    TDisplayedRecords DisplayedRecords;
    RandomDeviates Random;  // starts at seed 0 with every run; reseeded only by StartSequence
    // The group's random sequence the generator was last started at (StartSequence); 0, the
    // designed sequence, until then. New Experiment keeps it: the generator goes on.
    uint32_t Sequence = 0;
    RecordConditionsList Conditions;  // bath, drugs and stimulus of each record of this run
    // The coded exercise open, if any: its hidden conditions are in Model, on top of which the
    // student works. Every reset applies it again; New Experiment ends it.
    OpenExercise Exercise;

    // Throws the work file away and starts an empty experiment with the default preparation.
    // The comment line (FileHeader.IdentLine, empty at first) is kept for the new experiment,
    // and the open exercise (if any) is applied again to the default preparation.
    // `displayDuration` (s, the "Simulation Time" field) is read for the sweep length and
    // rewritten with the duration actually recorded. False when no work file could be created
    // ("Cannot open work file!" has then been shown); the reset happens all the same.
    bool NewExperiment(float& displayDuration);
    // Starts the random generator at the start of sequence `sequence` (0: the designed one).
    void StartSequence(uint32_t sequence) {
        Sequence = sequence;
        Random.StartSequence(sequence);
    }
    // DefaultModel := Model, once, right after the first reset.
    void SnapshotDefaults() { DefaultModel = Model; }
    // Moves channel `channel`'s zero level (an ADC level, stored with the file's header) to
    // `level`, as a drag of its line on the display does. A channel outside the table is left
    // alone.
    void SetZeroLevel(int channel, int level);
    // The comment line as typed into its field: kept in the file header, which the next idle
    // tick writes to the work file. Nothing is shown: the field holds the text already
    // (SweepController::SetIdentLine also shows it).
    void SetIdentLine(const std::string& text);

    // The student's bath, as the Drugs and Ions dialogs of every front end change it. Model
    // holds what acts: an open exercise's hidden drugs and ions with the student's on top.
    // The concentration of drug `drug` (index in Drugs()) the student set, M.
    float StudentDrug(size_t drug) const { return Exercise.StudentDrug(Model, drug); }
    // A drug dialog's OK: the student's concentration of drug `drug`, M (a negative one
    // counting as 0 while an exercise is open; OpenExercise::SetStudentDrug).
    void SetStudentDrug(size_t drug, float molar) { Exercise.SetStudentDrug(Model, drug, molar); }
    // "Remove All Drugs": the student's drugs go; an open exercise's hidden ones stay.
    void RemoveStudentDrugs() { Exercise.RemoveStudentDrugs(Model); }
    // The Ions dialog's result: the internal Na+, K+ and Cl- concentrations and the external
    // ones of the ions an open exercise does not fix, from `ions`; the next sweep takes them
    // up.
    void SetIons(const IonConcentrations& ions);

    // Records brought back after the program or the page ended without saving them: the
    // experiment is named after no file and counts as unsaved while it holds records.
    void MarkRecovered();

    // Writes the header one last time, then closes and deletes the work file.
    void EndExperiment();

    // Record n's conditions, in Conditions and beside the work file, where a crash leaves them
    // for the next start to offer back.
    void NoteConditions(int n, const RecordConditions& conditions);
    // Conditions (as a load set them) all noted beside the work file.
    void NoteAllConditions();

    // Writes the work file's header block, telling the user of failures.
    bool SaveFileHeader();
    // Record n of the work file; nothing of the experiment changes. Empty when it cannot be
    // read.
    std::optional<Record> ReadRecord(int n) const;
    // Reads record n and makes it the current record: CurrentRecord, FileHeader.RecordNum and
    // the channels' calibration. False, with nothing changed, when it cannot be read.
    bool MakeCurrentRecord(int n);
    // Enter in the record annotation field: the first 16 characters of `text` become the
    // current record's annotation, in CurrentRecord and in the work file (nothing is written
    // when the file holds no record). False, after " Write - Failed " has been shown, when the
    // file could not be written.
    bool SaveRecordAnnotation(const std::string& text);
    // Asks "Un-saved records will be lost! Proceed?" when the work file holds unsaved records,
    // followed by `more` (after a blank line) when given. True when there are none or the user
    // answered Yes.
    bool ConfirmDiscardUnsaved(std::string_view more = {});

    char decimalSeparator() const { return m_separator; }
    Prompter& prompter() { return m_prompter; }

  private:
    Prompter& m_prompter;
    char m_separator;
    WorkFile m_workFile;
};

// Channel `index` as a new experiment leaves it: the program's calibration, name and units. The
// reset keeps ZeroReference, which this leaves as it is. (The view's ranges and cursors are
// reset by the sweep controller: DefaultChannelView.)
void SetChannelDefaults(TChannel& channel, int index);

// Writes a header block and tells the user of each line that did not fit (" Array Full ")
// and of a failed write (" File Header Write - Failed ").
bool SaveFileHeaderReporting(const TFileHeader& header, const ChannelTable& channels,
                             char decimalSeparator, Prompter& prompter);

}  // namespace talvane
