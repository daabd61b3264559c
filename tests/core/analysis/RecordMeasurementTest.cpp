#include "core/analysis/RecordMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace talvane {
namespace {

// 2^-10 s: every time below is a whole number of steps, exact in binary.
constexpr float kDt = 0.0009765625f;
constexpr double kDtMs = 0.9765625;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct StimulusCase {
    int numSamples;
    float interval;
    int expected;
};

class StimulusSampleIndexTest : public ::testing::TestWithParam<StimulusCase> {};

TEST_P(StimulusSampleIndexTest, IsTheFirstStepAtOrAfterATenthOfTheSweep) {
    const StimulusCase& c = GetParam();
    EXPECT_EQ(StimulusSampleIndex(c.numSamples, c.interval), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    RecordMeasurement, StimulusSampleIndexTest,
    ::testing::Values(StimulusCase{100, kDt, 10},      // exactly a tenth
                      StimulusCase{1024, 1e-5f, 103},  // 102.4 steps: the step after
                      StimulusCase{9984, 1e-5f, 999},  // 998.4 steps
                      StimulusCase{5, kDt, 1},         // half a step: the first step after 0
                      StimulusCase{1, 1e-5f, 1}, StimulusCase{0, 1e-5f, 0},
                      StimulusCase{-3, 1e-5f, 0},
                      // No usable interval: a tenth of the samples.
                      StimulusCase{1024, 0.0f, 102}, StimulusCase{1024, -1e-5f, 102},
                      StimulusCase{1024, std::numeric_limits<float>::quiet_NaN(), 102},
                      StimulusCase{1024, std::numeric_limits<float>::infinity(), 102},
                      StimulusCase{1024, 3e38f, 102}));

TEST(RecordMeasurementTest, ChannelValuesScaleOneChannelOfInterleavedSamples) {
    TChannel channel;
    channel.ZeroLevel = 10;
    channel.UnitsPerLevel = 0.5f;
    channel.SampleOffset = 1;
    const std::vector<int16_t> samples{0, 10, 0, 14, 0, -6, 99};
    // Absolute values: the zero level is a display aid.
    EXPECT_EQ(ChannelValues(samples, 3, 2, channel), (std::vector<double>{5.0, 7.0, -3.0}));
    channel.ZeroLevel = -300;
    EXPECT_EQ(ChannelValues(samples, 3, 2, channel), (std::vector<double>{5.0, 7.0, -3.0}));

    // Fewer samples than the groups asked for, an offset outside the group, no scale.
    EXPECT_TRUE(ChannelValues(samples, 4, 2, channel).empty());
    channel.SampleOffset = 2;
    EXPECT_TRUE(ChannelValues(samples, 3, 2, channel).empty());
    channel.SampleOffset = 0;
    channel.UnitsPerLevel = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(ChannelValues(samples, 3, 2, channel).empty());
    channel.UnitsPerLevel = 0.5f;
    EXPECT_TRUE(ChannelValues(samples, 0, 2, channel).empty());
    EXPECT_TRUE(ChannelValues(samples, 3, 0, channel).empty());
}

// 100 samples, stimulus at 10: a baseline alternating -81, -79 (median -80, every absolute
// deviation 1, so the robust SD is 1 / 0.65733),
// then `response` from sample 10 on, -80 after it.
std::vector<double> Record(const std::vector<double>& response) {
    std::vector<double> v(100, -80.0);
    for (int i = 0; i < 10; ++i)
        v[i] = i % 2 == 0 ? -81.0 : -79.0;
    for (size_t i = 0; i < response.size(); ++i)
        v[10 + i] = response[i];
    return v;
}

TEST(RecordMeasurementTest, MeasuresAnEndPlatePotential) {
    // Peak -72 two steps after the stimulus; half amplitude (-76) is crossed half-way
    // between -75 and -77, 1.5 steps after the peak.
    const RecordMeasurement m = MeasureRecord(Record({-80, -76, -72, -75, -77, -79}), kDt);
    EXPECT_EQ(m.NumSamples, 100);
    EXPECT_EQ(m.StimulusIndex, 10);
    EXPECT_EQ(m.RestingPotential, -80.0);
    ASSERT_TRUE(m.NoiseSD);
    EXPECT_NEAR(*m.NoiseSD, 1.0 / 0.65733, 1e-12);
    EXPECT_EQ(m.Peak, -72.0);
    EXPECT_EQ(m.PeakTime, 2 * kDtMs);
    EXPECT_EQ(m.Amplitude, 8.0);
    EXPECT_EQ(m.HalfDecayTime, 1.5 * kDtMs);
}

TEST(RecordMeasurementTest, HalfAmplitudeReachedExactlyOnASample) {
    const RecordMeasurement m = MeasureRecord(Record({-80, -76, -72, -74, -76, -79}), kDt);
    EXPECT_EQ(m.HalfDecayTime, 2 * kDtMs);
}

TEST(RecordMeasurementTest, TheFirstOfEqualPeaksCounts) {
    const RecordMeasurement m = MeasureRecord(Record({-80, -70, -75, -70, -80}), kDt);
    EXPECT_EQ(m.PeakTime, 1 * kDtMs);
    EXPECT_EQ(m.HalfDecayTime, 1 * kDtMs);  // -75 is half of 10 mV above -80
}

TEST(RecordMeasurementTest, NoHalfDecayWhenThePotentialStaysUp) {
    std::vector<double> response(90, -71.0);
    response[0] = -70.0;
    const RecordMeasurement m = MeasureRecord(Record(response), kDt);
    EXPECT_EQ(m.Amplitude, 10.0);
    EXPECT_EQ(m.HalfDecayTime, std::nullopt);
}

TEST(RecordMeasurementTest, AConstantRecordHasNoAmplitudeToDecayFrom) {
    const std::vector<double> flat(50, -84.5);
    const RecordMeasurement m = MeasureRecord(flat, kDt);
    EXPECT_EQ(m.StimulusIndex, 5);
    EXPECT_EQ(m.RestingPotential, -84.5);
    EXPECT_EQ(m.NoiseSD, 0.0);
    EXPECT_EQ(m.Peak, -84.5);
    EXPECT_EQ(m.PeakTime, 0.0);
    EXPECT_EQ(m.Amplitude, 0.0);
    EXPECT_EQ(m.HalfDecayTime, std::nullopt);
}

TEST(RecordMeasurementTest, AResponseWindowKeepsLaterEventsOut) {
    // A small response at the stimulus and a larger event 20 steps later.
    std::vector<double> response(90, -80.0);
    response[1] = -78.0;
    response[20] = -70.0;
    const std::vector<double> v = Record(response);
    EXPECT_EQ(MeasureRecord(v, kDt).Amplitude, 10.0);

    MeasurementOptions window;
    window.ResponseWindowMs = 1.5 * kDtMs;  // the stimulus sample and the one after
    RecordMeasurement m = MeasureRecord(v, kDt, window);
    EXPECT_EQ(m.Amplitude, 2.0);
    EXPECT_EQ(m.PeakTime, kDtMs);
    // The decay is followed past the window.
    EXPECT_EQ(m.HalfDecayTime, 0.5 * kDtMs);

    window.ResponseWindowMs = 0.0;  // the stimulus sample alone
    EXPECT_EQ(MeasureRecord(v, kDt, window).Peak, -80.0);
    window.ResponseWindowMs = 1e300;  // beyond the record: to its end
    EXPECT_EQ(MeasureRecord(v, kDt, window).Amplitude, 10.0);
    for (double unusable : {-1.0, kNaN, kInf}) {
        window.ResponseWindowMs = unusable;  // ignored: to the end of the record
        EXPECT_EQ(MeasureRecord(v, kDt, window).Amplitude, 10.0) << unusable;
    }
}

TEST(RecordMeasurementTest, ShortRecords) {
    // One sample: all of it lies before the stimulus.
    const std::vector<double> one{-80.0};
    RecordMeasurement m = MeasureRecord(one, kDt);
    EXPECT_EQ(m.StimulusIndex, 1);
    EXPECT_EQ(m.RestingPotential, -80.0);
    EXPECT_EQ(m.NoiseSD, 0.0);
    EXPECT_EQ(m.Peak, std::nullopt);
    EXPECT_EQ(m.Amplitude, std::nullopt);

    // Three samples: one before the stimulus, two after.
    const std::vector<double> three{-80.0, -60.0, -90.0};
    m = MeasureRecord(three, kDt);
    EXPECT_EQ(m.StimulusIndex, 1);
    EXPECT_EQ(m.Amplitude, 20.0);
    EXPECT_EQ(m.PeakTime, 0.0);
    EXPECT_EQ(m.HalfDecayTime, (1.0 / 3.0) * kDtMs);  // -70 between -60 and -90

    m = MeasureRecord({}, kDt);
    EXPECT_EQ(m.NumSamples, 0);
    EXPECT_EQ(m.RestingPotential, std::nullopt);
    EXPECT_EQ(m.Peak, std::nullopt);
}

TEST(RecordMeasurementTest, UnusableRecordsAreNotMeasured) {
    std::vector<double> v = Record({-80, -76, -72});
    for (float interval : {0.0f, -kDt, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()}) {
        const RecordMeasurement m = MeasureRecord(v, interval);
        EXPECT_EQ(m.NumSamples, 100);
        EXPECT_EQ(m.RestingPotential, std::nullopt) << interval;
        EXPECT_EQ(m.Peak, std::nullopt) << interval;
    }
    for (double bad : {kNaN, kInf, -kInf}) {
        v[50] = bad;
        const RecordMeasurement m = MeasureRecord(v, kDt);
        EXPECT_EQ(m.RestingPotential, std::nullopt) << bad;
        EXPECT_EQ(m.Peak, std::nullopt) << bad;
    }
}

TEST(RecordMeasurementTest, OverflowingSumsLeaveNoNonFiniteValue) {
    for (double huge : {1e308, -1e308}) {
        std::vector<double> v(100, huge);
        v[20] = -huge;
        const RecordMeasurement m = MeasureRecord(v, kDt);
        for (const std::optional<double>& value :
             {m.RestingPotential, m.NoiseSD, m.Peak, m.PeakTime, m.Amplitude, m.HalfDecayTime}) {
            EXPECT_TRUE(!value || std::isfinite(*value)) << huge;
        }
        EXPECT_EQ(m.RestingPotential, std::nullopt) << huge;  // the sum overflowed
    }
}

}  // namespace
}  // namespace talvane
