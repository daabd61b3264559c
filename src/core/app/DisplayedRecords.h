#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/recording/RecordingConstants.h"

namespace talvane {

// The records superimposed on the display, in the order they were first shown.
struct TDisplayedRecords {
    static constexpr int kSlots = kSuperimposedSlots;

    enum Marker : uint8_t {
        OnDisplay = 0,      // drawn as it should be
        Current = 1,        // the record drawn last, in blue
        FormerCurrent = 2,  // was current until this redisplay: draw it in aqua
        Erased = 3,         // the display was erased: draw it again in aqua
    };

    std::array<int32_t, kSlots> Records{};  // record numbers; 0 marks an empty slot
    bool NewDisplay = false;                // the next redraw erases and draws every record
    std::array<uint8_t, kSlots> Markers{};
    int32_t CurrentRecord = 0;

    // Empties every slot.
    void Clear();
    // Makes recordNum the current record: it keeps its slot or takes the first empty one;
    // the previous current record is marked to be drawn in aqua. With every slot taken by
    // other records, the list is left without a current marker.
    void UpdateDisplayedRecords(int32_t recordNum);
    // The records on display that exist among 1..numRecords, in ascending order and each
    // once; the record `recordNum` alone when none of them does (none when it does not exist
    // either).
    std::vector<int> Shown(int numRecords, int recordNum) const;
};

}  // namespace talvane
