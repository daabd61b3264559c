#include "core/app/DisplayedRecords.h"

namespace talvane {

void TDisplayedRecords::Clear() {
    Records.fill(0);
    Markers.fill(OnDisplay);
}

void TDisplayedRecords::UpdateDisplayedRecords(int32_t recordNum) {
    bool found = false;
    for (int i = 0; i < kSlots; ++i) {
        if (Markers[i] == Current)
            Markers[i] = FormerCurrent;
        if (Records[i] == recordNum) {
            Markers[i] = Current;
            found = true;
        } else if (!found && Records[i] == 0) {
            Records[i] = recordNum;
            Markers[i] = Current;
            found = true;
        }
    }
}

}  // namespace talvane
