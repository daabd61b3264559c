#pragma once

#include <string>

#include "core/app/RecordConditions.h"

namespace talvane {

// The experiment's temporary data file: a new, uniquely named file with the prefix "QEL" in
// the temporary folder, readable and writable by its owner only, deleted when the experiment
// ends. While it is open, the program holds a lock on it (flock), so that a later start can
// tell a work file whose program did not end normally. Beside it, NAME.conditions (same
// folder, same mode) receives each record's conditions as the record is stored: one line per
// record, the JSON object of the conditions file with its "record" member first. A program
// that is killed leaves both behind, for the next start to offer back (WorkFileRecovery.h).
class WorkFile {
  public:
    WorkFile() = default;
    ~WorkFile() { Remove(); }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // Closes and deletes the current file, then creates a new one. False when it could not be
    // created; the handle is then negative.
    bool Create();
    // Closes and deletes the file and its conditions, if any.
    void Remove();
    // Adds record n's conditions to the file beside the work file.
    void NoteConditions(int n, const RecordConditions& conditions);

    int handle() const { return m_handle; }
    const std::string& path() const { return m_path; }

  private:
    int m_handle = -1;
    int m_conditions = -1;
    std::string m_path;
};

// The temporary folder: $TMPDIR when set, else the system's.
std::string TemporaryFolder();

// NAME.conditions beside the work file NAME.
std::string WorkConditionsPath(const std::string& workFilePath);

// The conditions of records 1..count from the lines a work file's conditions file holds;
// a line that cannot be read (cut short by the crash) leaves its record unknown.
RecordConditionsList ReadWorkConditions(const std::string& text, int count);

}  // namespace talvane
