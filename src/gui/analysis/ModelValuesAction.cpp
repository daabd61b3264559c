/*
 * Keeps the state of the "Show Model Values" item in the program's settings, so that the menu and
 * the Measurements window start from the same remembered value.
 */
#include "gui/analysis/ModelValuesAction.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace talvane {

namespace {

const char kSettingsKey[] = "Analysis/ShowModelValues";

// The program's settings (those of FileDialogs too).
QSettings ProgramSettings() {
    return QSettings(QStringLiteral("The Talvane"), QStringLiteral("Talvane"));
}

}  // namespace

bool ShowModelValuesSetting() {
    return ProgramSettings().value(QString::fromLatin1(kSettingsKey), false).toBool();
}

QAction* AddShowModelValuesItem(QMenu* view) {
    QAction* action = view->addAction(QStringLiteral("Show Model Values"));
    action->setObjectName(QString::fromLatin1(kShowModelValuesName));
    action->setCheckable(true);
    action->setChecked(ShowModelValuesSetting());
    // Connected after setChecked(), so restoring the remembered state does not write it back;
    // later changes are stored at once.
    QObject::connect(action, &QAction::toggled, action, [](bool checked) {
        ProgramSettings().setValue(QString::fromLatin1(kSettingsKey), checked);
    });
    return action;
}

}  // namespace talvane
