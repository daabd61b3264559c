#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/MeasurementSession.h"
#include "core/app/RecordConditions.h"
#include "core/datafile/DataRecords.h"

namespace talvane::cli {

// A data file opened for reading by the inspection commands.
class RecordFile {
  public:
    // Opens the file and reads its header block; throws FileError with a clear message when the
    // file cannot be opened or its header cannot be used.
    explicit RecordFile(const std::string& path);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    TFileHeader Header;
    ChannelTable Channel{};
    bool CountCorrected = false;  // the header held no record count: derived from the length
    int64_t Length = 0;           // bytes
    // Records the file holds whole, from 1; at most Header.NumRecords.
    int CompleteRecords = 0;

    // Throws FileError naming the first record of `ranges` that is not wholly in the file.
    void RequireWhole(const std::vector<std::pair<int, int>>& ranges) const;
    // Reads record n into `record` and `samples`; false when it is not wholly in the file.
    bool Read(int n, TRecordHeader& record, std::vector<int16_t>& samples);
};

// The records of a file as a measurement session takes them: channel 0 of each, read from
// the file whenever the session needs its values (Reader reads from the RecordFile, which
// must outlive it), so that no more than one record's values are held whatever the file's
// size.
struct SessionRecordsOfFile {
    std::vector<SessionRecord> Records;  // without their values
    std::vector<std::string> Notes;      // the note stored with each (ShownNote)
    MeasurementSession::ValuesReader Reader;
};

// The records of `ranges`, each with its conditions from `conditions` (empty where unknown),
// every one read once before anything is measured. Throws FileError naming `path` and the
// record that is not wholly in the file or cannot be measured.
SessionRecordsOfFile ReadSessionRecords(RecordFile& file, const std::string& path,
                                        const std::vector<std::pair<int, int>>& ranges,
                                        const RecordConditionsList& conditions);

}  // namespace talvane::cli
