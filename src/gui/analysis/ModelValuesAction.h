#pragma once

class QAction;
class QMenu;
class QObject;

namespace talvane {

// The object name of View > "Show Model Values".
inline constexpr char kShowModelValuesName[] = "mnShowModelValues";

// Adds the checkable item "Show Model Values" at the end of the View menu: off by default,
// its state remembered between runs (QSettings). While it is checked the Measurements window
// shows what the model expects beside what was measured.
QAction* AddShowModelValuesItem(QMenu* view);

// Whether model values are shown, as remembered.
bool ShowModelValuesSetting();

}  // namespace talvane
