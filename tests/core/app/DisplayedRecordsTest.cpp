/*
 * Feeds record numbers to TDisplayedRecords and checks its two parallel arrays, in which
 * Records[i] and Markers[i] describe the same slot and record 0 means an empty one.
 */
#include "core/app/DisplayedRecords.h"

#include <gtest/gtest.h>

namespace talvane {
namespace {

TEST(DisplayedRecords, ShowingThreeFiveThreeKeepsBothWithThreeCurrent) {
    TDisplayedRecords list;
    // The second 3 goes back to the slot it already has: the third slot stays 0, and 5 becomes the
    // former current record.
    for (int record : {3, 5, 3})
        list.UpdateDisplayedRecords(record);
    EXPECT_EQ(list.Records[0], 3);
    EXPECT_EQ(list.Records[1], 5);
    EXPECT_EQ(list.Records[2], 0);
    EXPECT_EQ(list.Markers[0], TDisplayedRecords::Current);
    EXPECT_EQ(list.Markers[1], TDisplayedRecords::FormerCurrent);
}

TEST(DisplayedRecords, AFullListTakesNoFurtherRecord) {
    TDisplayedRecords list;
    for (int record = 1; record <= TDisplayedRecords::kSlots; ++record) {
        list.UpdateDisplayedRecords(record);
        list.Markers.fill(TDisplayedRecords::OnDisplay);  // as after each redraw
    }
    // Index 200 is the last slot. Record 202 finds no room, yet the update still demotes the
    // current record, so none is current afterwards.
    list.Markers[200] = TDisplayedRecords::Current;
    TDisplayedRecords before = list;
    list.UpdateDisplayedRecords(202);
    EXPECT_EQ(list.Records, before.Records);
    EXPECT_EQ(list.Markers[200], TDisplayedRecords::FormerCurrent);
    for (int i = 0; i < TDisplayedRecords::kSlots; ++i) {
        EXPECT_NE(list.Markers[i], TDisplayedRecords::Current);
    }
}

TEST(DisplayedRecords, ClearEmptiesEverySlot) {
    TDisplayedRecords list;
    list.UpdateDisplayedRecords(7);
    list.Clear();
    EXPECT_EQ(list.Records[0], 0);
    EXPECT_EQ(list.Markers[0], TDisplayedRecords::OnDisplay);
}

}  // namespace
}  // namespace talvane
