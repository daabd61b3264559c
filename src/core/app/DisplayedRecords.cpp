/*
 * Keeps the list of superimposed records in fixed slots, filled from the front and emptied all at
 * once, and derives from it the record numbers that exist.
 */
#include "core/app/DisplayedRecords.h"

#include <algorithm>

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
        // With slots 5, 7, 0 and 7 current, showing 5 makes slot 0 Current and slot 1
        // FormerCurrent; the empty slot stays free because the record was found first.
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

std::vector<int> TDisplayedRecords::Shown(int numRecords, int recordNum) const {
    std::vector<int> shown;
    for (int32_t n : Records) {
        if (n >= 1 && n <= numRecords)
            shown.push_back(n);
    }
    if (shown.empty() && recordNum >= 1 && recordNum <= numRecords)
        shown.push_back(recordNum);
    std::sort(shown.begin(), shown.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    return shown;
}

}  // namespace talvane
