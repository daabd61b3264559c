#include "core/recording/RecordingConstants.h"

#include <gtest/gtest.h>

#include "core/controls/EntryFields.h"
#include "core/model/SweepLength.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {
namespace {

// The figures the program has always used, worked out by hand: 16384 slots, the last one
// 16383; records of at most 63 x 256 = 16128 samples, 161.28 ms at 10 us; 12-bit levels
// -2048..2047; 0.15 V over 2048 levels in mV = 0.0732421875 mV per level (exact in binary).
TEST(RecordingConstants, DeriveTheProgramsFigures) {
    EXPECT_EQ(kLastSampleSlot, 16383);
    EXPECT_EQ(kMaxSweepSamples, 16128);
    EXPECT_EQ(kTimeStep, 1e-5f);
    EXPECT_EQ(kMaxDisplayDuration, 0.16128f);
    EXPECT_EQ(FormatNumbers("%g ms", {kMaxSweepSeconds * 1000.0}, '.'), "161.28 ms");
    EXPECT_EQ(kAdcMinLevel, -2048);
    EXPECT_EQ(kAdcMaxLevel, 2047);
    EXPECT_EQ(kAdcFullRange, 4095);
    EXPECT_EQ(kStoredSampleOffset, 2048);
    EXPECT_EQ(static_cast<float>(UnitsPerLevelOf(kVoltageRange, kVoltsPerUnit)), 0.0732421875f);
    EXPECT_EQ(kSuperimposedSlots, 201);
}

// The longest record completes: its samples and the one the live plot waits for lie below
// the slot where the computation stops. One quantum more would not.
TEST(RecordingConstants, TheLongestRecordFitsTheBuffer) {
    EXPECT_LT(kMaxSweepSamples + 1, kLastSampleSlot);
    EXPECT_GE(kMaxSweepSamples + kSweepQuantum + 1, kLastSampleSlot);
    EXPECT_EQ(QuantiseSweepLength(kMaxDisplayDuration, kTimeStep), kMaxSweepSamples);
    EXPECT_EQ(QuantiseSweepLength(1.0, kTimeStep), kMaxSweepSamples);
}

}  // namespace
}  // namespace talvane
