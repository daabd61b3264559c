#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/DisplayedRecords.h"
#include "core/app/Prompter.h"
#include "core/app/RecordConditions.h"
#include "core/app/WorkFile.h"
#include "core/datafile/DataRecords.h"
#include "core/model/Model.h"
#include "core/model/RandomDeviates.h"

namespace talvane {

// The sweep state machine's states; any other value acts as Idle.
enum SweepStates : int {
    Idle = 0,
    StartSweep = 1,
    RunSweep = 2,
    StoreSweep = 3,
    ShowRecords = 4,
    UpdateReadout = 5,
};

// Everything one run of the program works on: the work file and its records, the channel
// table, the simulated preparation and its defaults, the sweep buffer, the superimposition
// list and the random generator. One object owns it all so that a test can make a fresh one.
class Experiment {
  public:
    Experiment(Prompter& prompter, char decimalSeparator);
    ~Experiment();
    Experiment(const Experiment&) = delete;
    Experiment& operator=(const Experiment&) = delete;

    TFileHeader FileHeader;
    ChannelTable Channel;
    TRecordHeader RecordHeader;
    TModel Model;
    TModel DefaultModel;
    std::vector<int16_t> SweepBuffer;  // kSweepBufferSize samples, ADC levels
    int SweepState = Idle;
    TDisplayedRecords DisplayedRecords;
    RandomDeviates Random;            // starts at seed 0 with every run, never reseeded
    RecordConditionsList Conditions;  // bath, drugs and stimulus of each record of this run

    // The mouse on the display: what a drag moves (0 readout cursor, 1 t0 cursor, 2 the zero
    // level of ZeroLevelChannel, 3 nothing) and whether a button is held over it.
    bool MouseButtonDown = false;
    int CursorDragMode = 3;
    int ZeroLevelChannel = 0;

    // Throws the work file away and starts an empty experiment with the default preparation.
    // `displayDuration` (s, the "Simulation Time" field) is read for the sweep length and
    // rewritten with the duration actually recorded. False when no work file could be created
    // ("Cannot open work file!" has then been shown); the reset happens all the same.
    bool NewExperiment(float& displayDuration);
    // DefaultModel := Model, once, right after the first reset.
    void SnapshotDefaults() { DefaultModel = Model; }
    // "Zoom Out": every recorded channel shows its full range, redrawn from scratch.
    void ZoomOut();
    // Writes the header one last time, then closes and deletes the work file.
    void EndExperiment();

    // The data file operations on the work file, telling the user of failures.
    bool SaveFileHeader();
    bool LoadRecord(int n);

    char decimalSeparator() const { return m_separator; }
    Prompter& prompter() { return m_prompter; }

  private:
    Prompter& m_prompter;
    char m_separator;
    WorkFile m_workFile;
};

// Writes a header block and tells the user of each line that did not fit (" Array Full ")
// and of a failed write (" File Header Write - Failed ").
bool SaveFileHeaderReporting(const TFileHeader& header, const ChannelTable& channels,
                             char decimalSeparator, Prompter& prompter);

}  // namespace talvane
