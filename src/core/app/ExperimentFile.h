#pragma once

#include <string>

#include "core/app/Experiment.h"
#include "core/app/SweepController.h"
#include "core/model/SweepInputs.h"

namespace talvane {

// Copies every record of the work file, with its record header, into the experiment file
// `path`, then writes the header block. The copy goes to a new file beside the target that
// replaces it only when every write succeeded, so a failed save never destroys an existing
// file; the first failure stops the copy and is reported. On success FileHeader.Unsaved is
// cleared; on failure it is left as it was.
bool SaveExperimentAs(Experiment& experiment, const std::string& path);

// Replaces the experiment by the records of the experiment file `path` (after the window has
// asked about unsaved records and the user has chosen the file). The file is only read.
//
// Returns false, with a message and the experiment untouched, when the file does not exist or
// holds records the program cannot hold (other than one channel, records longer than a sweep,
// any header the reader refuses). Otherwise the command completes and returns true: a new
// work file receives the file's complete records with their record headers and the file's
// record length, the file's comment line (when it says something; else the experiment's comment
// is kept), the record scroll bar is set to 1 of max(records, 1), the display is zoomed out and
// the experiment counts as saved. A file whose header block cannot be read still
// completes the command with an empty experiment (" File Header Read - Failed "); a record
// count derived from the file's length, records cut short by the end of the file and a
// failed write to the work file are reported, and the experiment then holds the records
// actually copied.
bool LoadExperimentFile(Experiment& experiment, SweepController& controller, SweepInputs& inputs,
                        const std::string& path);

}  // namespace talvane
