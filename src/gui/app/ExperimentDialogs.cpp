#include "gui/app/ExperimentDialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace talvane {

namespace {

// Qt's own dialog: the same on every desktop, and reachable by tests through the active
// modal widget.
QString AskExperimentPath(QWidget* parent, const QString& objectName, const QString& title,
                          QFileDialog::AcceptMode acceptMode, QFileDialog::FileMode fileMode) {
    QFileDialog dialog(parent, title);
    dialog.setObjectName(objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(acceptMode);
    dialog.setFileMode(fileMode);
    dialog.setNameFilter(QStringLiteral("QEL (*.qel)"));
    dialog.setDefaultSuffix(QStringLiteral("qel"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace

QString AskLoadExperimentPath(QWidget* parent) {
    return AskExperimentPath(parent, QStringLiteral("OpenDialog"),
                             QStringLiteral("Load Experiment"), QFileDialog::AcceptOpen,
                             QFileDialog::ExistingFile);
}

QString AskSaveExperimentPath(QWidget* parent) {
    // The overwrite question is the dialog's own (QFileDialog::DontConfirmOverwrite unset).
    return AskExperimentPath(parent, QStringLiteral("SaveDialog"),
                             QStringLiteral("Save Experiment"), QFileDialog::AcceptSave,
                             QFileDialog::AnyFile);
}

}  // namespace talvane
