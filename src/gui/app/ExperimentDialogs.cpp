#include "gui/app/ExperimentDialogs.h"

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

}  // namespace talvane
