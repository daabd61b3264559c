/*
 * Copies an experiment record by record out of its work file into a replacement file, which takes
 * the target's place only after the header block is written too.
 */
#include "app/ExperimentFile.h"

#include "datafile/DataFile.h"
#include "datafile/ReplacingFile.h"

namespace talvane {

bool SaveExperimentAs(Experiment& experiment, const std::string& path) {
    Prompter& prompter = experiment.prompter();
    ReplacingFile file(path);
    // A copy, so that the open experiment keeps its own file name and handle.
    TFileHeader copy = experiment.FileHeader;
    copy.FileName = path;
    copy.FileHandle = file.handle();

    bool ok = copy.FileHandle >= 0;
    for (int n = 1; ok && n <= experiment.FileHeader.NumRecords; ++n) {
        // LoadRecord comes first: SaveRecord writes the RecordHeader and SweepBuffer it fills.
        ok = experiment.LoadRecord(n) &&
             SaveRecord(copy, experiment.RecordHeader, n, experiment.SweepBuffer);
    }
    if (!ok) {
        prompter.Warn(path + " Write - Failed ");
        return false;
    }
    // No Warn here: this call is given the prompter.
    if (!SaveFileHeaderReporting(copy, experiment.Channel, experiment.decimalSeparator(),
                                 prompter)) {
        return false;
    }
    if (!file.Commit()) {
        prompter.Warn(path + " Write - Failed ");
        return false;
    }
    experiment.FileHeader.Unsaved = false;
    return true;
}

}  // namespace talvane
