/*
 * Sets up a field through its model and then refreshes the box, since changing the model alone
 * leaves the text as it was.
 */
#include "gui/controls/SweepCountEdit.h"

#include "core/controls/EntryFields.h"

namespace talvane {

void SetUpSweepCountEdit(TValidatedEdit& edit) {
    SetUpSweepCount(edit.model());
    edit.UpdateText();
    edit.setToolTip(QString::fromStdString(SweepCountHint()));
}

int SweepCount(TValidatedEdit& edit) {
    return SweepCountOf(edit.Value());
}

}  // namespace talvane
