#include "core/display/CalibrationBars.h"

#include "core/display/TraceGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace talvane {
namespace {

TEST(CalibrationBarsTest, LengthsOnTheChannelsScales) {
    ChannelView view;
    view.xScale = 3.5f;
    view.yScale = 0.5f;
    TChannel channel;
    channel.UnitsPerLevel = 0.0732421875f;
    EXPECT_EQ(TimeBarLength(view, 1e-5f, 2e-5f), std::optional<int>(350));
    EXPECT_EQ(TimeBarLength(view, 1e-5f, 2e-5f, 0.2), std::optional<int>(70));
    // No record read yet: the model's time step stands in.
    EXPECT_EQ(TimeBarLength(view, 0.0f, 2e-5f), std::optional<int>(175));
    EXPECT_EQ(TimeBarLength(view, 0.0f, 0.0f), std::nullopt);
    EXPECT_EQ(SignalBarLength(channel, view), std::optional<int>(68));  // 5 / 0.0732 = 68.27
    EXPECT_EQ(SignalBarLength(channel, view, 2), std::optional<int>(13));
    channel.UnitsPerLevel = 0;
    EXPECT_EQ(SignalBarLength(channel, view), std::nullopt);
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
    ChannelView view;
    view.yScale = 40.0f;   // a 4000-unit plot shows 100 levels, 7.3 mV
    view.xScale = 100.0f;  // and 40 samples, 0.4 ms
    EXPECT_EQ(SignalBar(channel, view, 1, 4000), (CalibrationBar{5, 2730}));  // 5 x 40 / 0.0732
    EXPECT_EQ(TimeBar(view, 1e-5f, 1e-5f, 1, 4000), (CalibrationBar{0.2, 2000}));
    view.yScale = 1.0f;
    EXPECT_EQ(SignalBar(channel, view, 1, 4000), (CalibrationBar{10, 136}));
    EXPECT_EQ(SignalBar(channel, view, 1, 0), std::nullopt);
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

// The display's frame at full scale, 600 x 400 pixels.
ChannelView DisplayedChannel(float yMin = -2048, float yMax = 2047) {
    ChannelViews channels{};
    channels[0].xMin = 0;
    channels[0].xMax = 1023;
    channels[0].yMin = yMin;
    channels[0].yMax = yMax;
    LayoutChannels(channels, 1, 600, 400);
    return channels[0];
}

// Calibrated as the sweeps are.
TChannel Calibrated() {
    TChannel channel;
    channel.UnitsPerLevel = 0.0732421875f;
    return channel;
}

std::vector<double> Values(const std::vector<ScaleTick>& ticks) {
    std::vector<double> values;
    for (const ScaleTick& t : ticks)
        values.push_back(t.Value);
    return values;
}

// The scales name round values where the trace passes them, as the readout would read them,
// and follow the view: magnified onto -90 to -70 mV, the band is labelled every 2 mV.
TEST(CalibrationBarsTest, ScaleTicksFollowTheView) {
    TChannel calibration = Calibrated();
    ChannelView full = DisplayedChannel();
    std::vector<ScaleTick> ticks = SignalTicks(calibration, full, 30);
    EXPECT_EQ(Values(ticks), (std::vector<double>{-150, -100, -50, 0, 50, 100}));
    EXPECT_EQ(ticks.front().At, full.Bottom);  // -150 mV is level -2048
    for (const ScaleTick& t : ticks)
        EXPECT_EQ(t.At, LevelRow(full, t.Value / 0.0732421875)) << t.Value;

    const double levelsPerMv = 1 / 0.0732421875;
    ChannelView band = DisplayedChannel(static_cast<float>(-90.5 * levelsPerMv),
                                        static_cast<float>(-69.5 * levelsPerMv));
    ticks = SignalTicks(calibration, band, 30);
    EXPECT_EQ(Values(ticks),
              (std::vector<double>{-90, -88, -86, -84, -82, -80, -78, -76, -74, -72, -70}));
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i - 1].At - ticks[i].At, 30);

    // Values relative to the zero level the student set, as the readout gives them.
    calibration.ZeroLevel = 1024;  // 75 mV
    EXPECT_EQ(Values(SignalTicks(calibration, full, 30)),
              (std::vector<double>{-200, -150, -100, -50, 0, 50}));
    EXPECT_EQ(SignalTicks(calibration, full, 30)[4].At, LevelRow(full, 1024));

    // Time in ms from the record's start, as the time labels give it.
    ticks = TimeTicks(full, 0.01, 50);
    EXPECT_EQ(Values(ticks), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ticks.front().At, full.Left);
    EXPECT_EQ(ticks.back().At, ChannelColumn(full, 1000));
    // Magnified onto samples 100 to 500: every 0.5 ms from 1 ms to 5 ms.
    ChannelViews zoomed{full};
    zoomed[0].xMin = 100;
    zoomed[0].xMax = 500;
    LayoutChannels(zoomed, 1, 600, 400);
    ticks = TimeTicks(zoomed[0], 0.01, 50);
    EXPECT_EQ(Values(ticks), (std::vector<double>{1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5}));
    EXPECT_EQ(ticks.front().At, zoomed[0].Left);
}

TEST(CalibrationBarsTest, NoScaleWithoutACalibration) {
    const ChannelView view = DisplayedChannel();
    TChannel channel = Calibrated();
    channel.UnitsPerLevel = 0;  // before the first sweep
    EXPECT_TRUE(SignalTicks(channel, view, 30).empty());
    EXPECT_TRUE(TimeTicks(view, 0.0, 50).empty());  // no record read yet
    channel.UnitsPerLevel = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(SignalTicks(channel, view, 30).empty());
    EXPECT_EQ(ScaleTickLabel(-87.5, ','), "-87,5");
    EXPECT_EQ(ScaleTickLabel(0, '.'), "0");
}

}  // namespace
}  // namespace talvane
