/*
 * Asks the user for an experiment or exercise file, or for a sequence number. The three file
 * functions differ only in the description they hand to AskFilePath and share one starting folder;
 * the number comes from a modal input dialog.
 */
#include "gui/app/ExperimentDialogs.h"

#include <QInputDialog>

#include "core/model/RandomDeviates.h"
#include "gui/controls/FileDialogs.h"

namespace talvane {

QString AskLoadExperimentPath(QWidget* parent) {
    return AskFilePath(parent, {.ObjectName = QStringLiteral("OpenDialog"),
                                .Title = QStringLiteral("Load Experiment"),
                                .Filters = {QStringLiteral("QEL (*.qel)")},
                                .Save = false,
                                .Folder = FileFolder::Experiments});
}

QString AskOpenExercisePath(QWidget* parent) {
    // Exercises share the experiments' folder, so both dialogs start in the same place.
    return AskFilePath(parent, {.ObjectName = QStringLiteral("OpenExerciseDialog"),
                                .Title = QStringLiteral("Open Exercise"),
                                .Filters = {QStringLiteral("Exercise (*.qex)")},
                                .Save = false,
                                .Folder = FileFolder::Experiments});
}

QString AskSaveExperimentPath(QWidget* parent) {
    // "qel" is added to a name without an extension; another extension is kept.
    return AskFilePath(parent, {.ObjectName = QStringLiteral("SaveDialog"),
                                .Title = QStringLiteral("Save Experiment"),
                                .Filters = {QStringLiteral("QEL (*.qel)")},
                                .Folder = FileFolder::Experiments});
}

std::optional<uint32_t> AskSequenceNumber(QWidget* parent) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SequenceDialog"));
    dialog.setWindowTitle(QStringLiteral("New Experiment with Sequence Number"));
    dialog.setLabelText(QStringLiteral("Sequence number your teacher gave your group (0 to %1).\n"
                                       "The new experiment's random events follow this sequence.")
                            .arg(kMaxSequence));
    dialog.setInputMode(QInputDialog::IntInput);
    // The dialog works in int, so kMaxSequence has to fit in one.
    dialog.setIntRange(0, static_cast<int>(kMaxSequence));
    dialog.setIntValue(0);
    // Cancelling gives an empty optional, because 0 is itself a valid answer.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The range starts at 0, so the cast cannot meet a negative number.
    return static_cast<uint32_t>(dialog.intValue());
}

}  // namespace talvane
