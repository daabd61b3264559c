#pragma once

#include "gui/controls/TValidatedEdit.h"

namespace talvane {

// Makes `edit` the "Sweeps per click" field of "Do Sweep" (SetUpSweepCount): a whole number
// of sweeps from 1 to 1000, starting at 1, with the range stated in its tooltip.
void SetUpSweepCountEdit(TValidatedEdit& edit);

// The sweeps `edit` asks for, read from what is typed (Enter need not have been pressed).
int SweepCount(TValidatedEdit& edit);

}  // namespace talvane
