#include "core/display/CalibrationBars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace talvane {
namespace {

TEST(CalibrationBarsTest, LengthsOnTheChannelsScales) {
    TChannel channel;
    channel.xScale = 3.5f;
    channel.yScale = 0.5f;
    channel.UnitsPerLevel = 0.0732421875f;
    EXPECT_EQ(TimeBarLength(channel, 1e-5f, 2e-5f), std::optional<int>(350));
    EXPECT_EQ(TimeBarLength(channel, 1e-5f, 2e-5f, 0.2), std::optional<int>(70));
    // No record read yet: the model's time step stands in.
    EXPECT_EQ(TimeBarLength(channel, 0.0f, 2e-5f), std::optional<int>(175));
    EXPECT_EQ(TimeBarLength(channel, 0.0f, 0.0f), std::nullopt);
    EXPECT_EQ(SignalBarLength(channel), std::optional<int>(68));  // 5 / 0.0732 = 68.27
    EXPECT_EQ(SignalBarLength(channel, 2), std::optional<int>(13));
    channel.UnitsPerLevel = 0;
    EXPECT_EQ(SignalBarLength(channel), std::nullopt);
}

TEST(CalibrationBarsTest, TheDesignedValueOrTheSeriesValueThatFits) {
    struct Case {
        const char* what;
        double designed, lengthPerUnit;
        int minLength, maxLength;
        std::optional<double> value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"10 mV fits", 10, 13.65, 0, 5000, 10},
        {"exactly as long as the plot", 10, 30, 1, 300, 10},
        {"too tall: 5 mV would be 500 units", 10, 100, 1, 300, 2},
        {"zoomed in: 10 mV twice the plot", 10, 1000, 1, 1500, 1},
        {"a narrow time range", 1, 20000, 1, 900, 0.02},
        {"too short: 163 ms on 640 pixels", 1, 3.9, 16, 600, 5},
        {"shorter than one unit", 1, 0.001, 1, 10, 1000},
        {"nothing long enough fits", 1, 3.9, 50, 30, 5},
        {"no room", 10, 13.65, 0, 0, std::nullopt},
        {"no scale", 10, 0, 0, 500, std::nullopt},
        {"a scale without end", 10, inf, 0, 500, std::nullopt},
        {"an undefined scale", 10, std::nan(""), 0, 500, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitBarValue(c.designed, c.lengthPerUnit, c.minLength, c.maxLength), c.value)
            << c.what;
    }
}

// The bars drawn beside a zoomed plot stay within it: the printed 10 mV bar used to run off
// the top of the page when the display showed less than 10 mV.
TEST(CalibrationBarsTest, BarsFittedToAZoomedPlot) {
    TChannel channel;
    channel.UnitsPerLevel = 0.0732421875f;
    channel.yScale = 40.0f;   // a 4000-unit plot shows 100 levels, 7.3 mV
    channel.xScale = 100.0f;  // and 40 samples, 0.4 ms
    EXPECT_EQ(SignalBar(channel, 1, 4000), (CalibrationBar{5, 2730}));  // 5 x 40 / 0.0732
    EXPECT_EQ(TimeBar(channel, 1e-5f, 1e-5f, 1, 4000), (CalibrationBar{0.2, 2000}));
    channel.yScale = 1.0f;
    EXPECT_EQ(SignalBar(channel, 1, 4000), (CalibrationBar{10, 136}));
    EXPECT_EQ(SignalBar(channel, 1, 0), std::nullopt);
}

TEST(CalibrationBarsTest, Labels) {
    TChannel channel;
    channel.ChannelUnits = "mV";
    EXPECT_EQ(SignalBarLabel(channel, 10, '.'), "   10  mV");
    EXPECT_EQ(SignalBarLabel(channel, 0.5, ','), "  0,5  mV");
    EXPECT_EQ(SignalBarLabel(channel, 200, '.'), "  200  mV");
    EXPECT_EQ(TimeBarLabel(1, '.'), "1.0 ms");
    EXPECT_EQ(TimeBarLabel(1, ','), "1,0 ms");
    EXPECT_EQ(TimeBarLabel(0.2, '.'), "0.2 ms");
    EXPECT_EQ(TimeBarLabel(20, '.'), "20.0 ms");
    EXPECT_EQ(TimeBarLabel(0.05, '.'), "0.05 ms");
}

}  // namespace
}  // namespace talvane
