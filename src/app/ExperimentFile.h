#pragma once

#include <string>

#include "app/Experiment.h"

namespace talvane {

// Copies every record of the work file, with its record header, into the experiment file
// `path`, then writes the header block. The copy goes to a new file beside the target that
// replaces it only when every write succeeded, so a failed save never destroys an existing
// file; the first failure stops the copy and is reported. On success FileHeader.Unsaved is
// cleared; on failure it is left as it was.
bool SaveExperimentAs(Experiment& experiment, const std::string& path);

}  // namespace talvane
