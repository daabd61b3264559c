#pragma once

#include <string>

#include "core/app/Experiment.h"
#include "core/app/SweepController.h"
#include "core/model/SweepInputs.h"

namespace talvane {

// Copies every record of the work file, with its record header, into the experiment file
// `path`, then writes the header block, through ReplacingFile: a failed save never destroys
// an existing file, a symbolic link is written through, a FIFO or device streamed into. The
// first failure stops the copy and is reported once ("PATH Write - Failed (why)"). Beside the
// file the records go to, the conditions file (ConditionsPathFor) receives the conditions of
// its records; it is made ready with the experiment file (when it cannot be, nothing is
// replaced) and put in place after it; when that last step fails, the old conditions file is
// removed, so that no conditions of another experiment describe these records, and the save
// fails. Returns whether the records and their conditions were written; then
// FileHeader.Unsaved is cleared unless a sweep was stored meanwhile (the records written are
// those there when the save began), else left as it was.
bool SaveExperimentAs(Experiment& experiment, const std::string& path);
// The same file and conditions file, written as a copy of work in progress (the browser keeps
// one in its storage as sweeps are stored): the experiment keeps its file name and counts as
// saved or unsaved as before.
bool SaveExperimentCopy(Experiment& experiment, const std::string& path);

// Replaces the experiment by the records of the experiment file `path` (after the window has
// asked about unsaved records and the user has chosen the file). The file is only read.
//
// Returns false, with a message and the experiment untouched, when the file does not exist or
// holds records the program cannot hold (other than one channel, records longer than a sweep,
// any header the reader refuses). Otherwise the command completes and returns true: the
// header is read once, the controller resets the experiment once for records of the file's
// length (SweepController::NewExperimentOfDuration), and the new work file receives the
// file's complete records with their record headers and the file's
// record length, the file's comment line (when it says something; else the experiment's comment
// is kept), the record scroll bar is set to 1 of max(records, 1), the display is zoomed out and
// the experiment counts as saved. A file whose header block cannot be read is refused
// (" File Header Read - Failed ") with the experiment untouched; a record
// count derived from the file's length, records cut short by the end of the file and a
// failed write to the work file are reported, and the experiment then holds the records
// actually copied. When the conditions file beside `path` describes the records copied, the
// records get its conditions; a conditions file that does not (or cannot be read) is ignored
// with a message saying why.
bool LoadExperimentFile(Experiment& experiment, SweepController& controller,
                        const std::string& path);

}  // namespace talvane
