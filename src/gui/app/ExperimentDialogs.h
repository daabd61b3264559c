#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace talvane {

// The experiment file dialogs, Qt's own (never the desktop's), for files with the extension
// "qel". Each returns the chosen path, or an empty string when the dialog was cancelled. Both
// start where the last experiment was saved or loaded, in this run or an earlier one.

// "Load Experiment": only an existing file can be chosen.
QString AskLoadExperimentPath(QWidget* parent);
// "Save Experiment": "qel" is added to a name typed without an extension, and the user is
// asked before an existing file is replaced.
QString AskSaveExperimentPath(QWidget* parent);
// "Open Exercise": an existing coded exercise, "qex".
QString AskOpenExercisePath(QWidget* parent);

// "New Experiment with Sequence Number...": the number of the group's random sequence that a
// teacher handed out (0 to kMaxSequence; 0 the usual one). Empty when cancelled.
std::optional<uint32_t> AskSequenceNumber(QWidget* parent);

}  // namespace talvane
