#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/Experiment.h"
#include "core/app/SweepController.h"
#include "core/model/SweepInputs.h"

namespace talvane {

// A work file (WorkFile.h) that its program left behind: killed, crashed or logged out.
struct LeftWorkFile {
    std::string Path;
    int Records = 0;        // records wholly in the file
    int64_t ChangedAt = 0;  // s since 1970, when it was last written
};

// The work files of this user in `folder` that no running program holds and that hold
// records, newest first. Left work files without records are removed on the way.
std::vector<LeftWorkFile> FindLeftWorkFiles(const std::string& folder);

// "The Talvane did not end normally: ... Recover them?", for the start-up question.
std::string RecoverQuestion(const LeftWorkFile& left);

// Removes a left work file and the conditions beside it.
void RemoveLeftWorkFile(const LeftWorkFile& left);

// Loads the left work file's records, with the conditions noted beside it, as a loaded
// experiment's (LoadExperimentFile) but unsaved and named by no file, then removes the left
// files. False, with the left files kept, when the records cannot be loaded.
bool RecoverWorkFile(Experiment& experiment, SweepController& controller, const LeftWorkFile& left);

}  // namespace talvane
