/*
 * Works out how long calibration bars and where axis ticks are drawn, from a channel's scales.
 * Both rest on the same two pieces: a factor in device units per ms or per signal unit, and a
 * 1-2-5 series of round values searched by index. A bar keeps its designed value while its length
 * suits the limits and otherwise takes a series value; ticks take a series value as their step.
 * Scales that give no finite, positive factor yield no fitted bar and no ticks, so callers must
 * expect empty results.
 */
#include "core/display/CalibrationBars.h"

#include <algorithm>
#include <cmath>

#include "core/display/TraceGeometry.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// Steps of the series tried before a fit gives up: 3 per decade, so 300 decades either way.
constexpr int kMaxSteps = 900;

// Device units per ms on the channel's time scale.
double UnitsPerMs(const ChannelView& channel, float recordInterval, float modelInterval) {
    // A record interval of 0 counts as not given. The interval is in seconds, hence the 0.001:
    // with an xScale of 0.5 and an interval of 0.0001, one ms takes 5 device units.
    double interval = recordInterval != 0 ? recordInterval : modelInterval;
    return 0.001 * channel.xScale / interval;
}

// Device units per channel unit on the channel's signal scale.
double UnitsPerSignalUnit(const TChannel& channel, const ChannelView& view) {
    return static_cast<double>(view.yScale) / channel.UnitsPerLevel;
}

std::optional<int> BarLength(double value, double lengthPerUnit) {
    double length = value * lengthPerUnit;
    // An interval or scale of zero can make the product infinite or NaN, which has no integer
    // value, so it is caught before the conversion.
    if (!std::isfinite(length))
        return std::nullopt;
    return TruncToInt(length);
}

// Value n of the series ..., 0.1, 0.2, 0.5, 1, 2, 5, 10, ... where value 0 is 1. Powers of
// ten are exact, so each value is the double nearest to its decimal.
double SeriesValue(int n) {
    static constexpr double kMantissas[] = {1, 2, 5};
    // Division rounded towards minus infinity, so that the mantissa index stays within 0 to 2 for
    // negative n: n = -1 gives decade -1 and index 2, hence 5 / 10 = 0.5.
    int decade = n >= 0 ? n / 3 : -((-n + 2) / 3);
    double mantissa = kMantissas[n - 3 * decade];
    double power = 1;
    for (int i = 0; i < std::abs(decade); ++i)
        power *= 10;
    // Negative decades divide by the exact power, since a factor such as 0.1 is itself inexact and
    // would spoil the result.
    return decade >= 0 ? mantissa * power : mantissa / power;
}

// The index of the series value nearest below or at `value` (> 0).
int SeriesIndexAtMost(double value) {
    // The logarithm only gives the decade to start from; the loops correct its rounding and find
    // the place within the decade. For 30 it starts at n = 3 (value 10) and moves up to n = 4
    // (20), as 50 is too large.
    int n = static_cast<int>(std::floor(std::log10(value))) * 3;
    while (n > -kMaxSteps && SeriesValue(n) > value)
        --n;
    while (n < kMaxSteps && SeriesValue(n + 1) <= value)
        ++n;
    return n;
}

std::optional<CalibrationBar> FittedBar(double designed, double lengthPerUnit, int minLength,
                                        int maxLength) {
    std::optional<double> value = FitBarValue(designed, lengthPerUnit, minLength, maxLength);
    if (!value)
        return std::nullopt;
    std::optional<int> length = BarLength(*value, lengthPerUnit);
    if (!length)
        return std::nullopt;
    return CalibrationBar{*value, *length};
}

}  // namespace

std::optional<int> TimeBarLength(const ChannelView& channel, float recordInterval,
                                 float modelInterval, double ms) {
    return BarLength(ms, UnitsPerMs(channel, recordInterval, modelInterval));
}

std::optional<int> SignalBarLength(const TChannel& channel, const ChannelView& view, double units) {
    return BarLength(units, UnitsPerSignalUnit(channel, view));
}

// The maximum is binding, the minimum only a wish. With 5 units per value and limits 30 to 80, a
// designed 20 would be 100 long, so 80 / 5 = 16 leads to the value 10, which is 50 long.
std::optional<double> FitBarValue(double designed, double lengthPerUnit, int minLength,
                                  int maxLength) {
    if (!(std::isfinite(lengthPerUnit) && lengthPerUnit > 0) || maxLength < 1)
        return std::nullopt;
    const int shortest = minLength > 1 ? minLength : 1;
    // A length that cannot be computed becomes -1, which never fits and counts as too short.
    auto length = [&](double value) { return BarLength(value, lengthPerUnit).value_or(-1); };
    auto fits = [&](double value) { return length(value) >= 1 && length(value) <= maxLength; };
    auto longest = [&]() -> std::optional<double> {
        int n = SeriesIndexAtMost(static_cast<double>(maxLength) / lengthPerUnit);
        for (int steps = 0; steps < kMaxSteps && !fits(SeriesValue(n)); ++steps)
            --n;
        return fits(SeriesValue(n)) ? std::optional<double>(SeriesValue(n)) : std::nullopt;
    };

    const int designedLength = length(designed);
    if (designedLength > maxLength)
        return longest();
    if (designedLength >= shortest)
        return designed;
    // The search starts at or below the wanted value and climbs until the bar is long enough. At
    // 0.5 units per value and a minimum of 30, it starts from 50 (length 25) and takes 100 (length
    // 50).
    int n = SeriesIndexAtMost(static_cast<double>(shortest) / lengthPerUnit);
    for (int steps = 0; steps < kMaxSteps && length(SeriesValue(n)) < shortest; ++steps)
        ++n;
    // One series step can jump past the maximum: if that were 40 in this case, the 50 long bar
    // would be refused and the shorter value 50, 25 long, used instead.
    return fits(SeriesValue(n)) ? std::optional<double>(SeriesValue(n)) : longest();
}

std::optional<CalibrationBar> TimeBar(const ChannelView& channel, float recordInterval,
                                      float modelInterval, int minLength, int maxLength) {
    return FittedBar(kTimeBarMs, UnitsPerMs(channel, recordInterval, modelInterval), minLength,
                     maxLength);
}

std::optional<CalibrationBar> SignalBar(const TChannel& channel, const ChannelView& view,
                                        int minLength, int maxLength) {
    return FittedBar(kSignalBarUnits, UnitsPerSignalUnit(channel, view), minLength, maxLength);
}

std::string TimeBarLabel(double ms, char decimalSeparator) {
    // Small values need significant digits: with one decimal, 0.02 would be shown as 0.0.
    return FormatNumbers(ms >= 0.1 ? "%.1f ms" : "%.4g ms", {ms}, decimalSeparator);
}

std::string SignalBarLabel(const TChannel& channel, double units, char decimalSeparator) {
    return FormatNumbers("%5.4g ", {units}, decimalSeparator).substr(0, 10) + " " +
           channel.ChannelUnits;
}

namespace {

// Ticks at the multiples of the smallest series step at least `minSpacing` device units long,
// between the values at device units `from` and `to` (either order); `place` gives a value's
// device unit. Values are whole multiples of the step, so 0 is exactly 0.
template <typename Place>
std::vector<ScaleTick> Ticks(double unitsPerValue, double low, double high, int minSpacing,
                             Place place) {
    std::vector<ScaleTick> ticks;
    if (!(std::isfinite(unitsPerValue) && unitsPerValue > 0) || !std::isfinite(low) ||
        !std::isfinite(high) || minSpacing < 1) {
        return ticks;
    }
    if (low > high)
        std::swap(low, high);
    // With 4 units per value and a spacing of 30, the search gives 5, only 20 units long, so the
    // step becomes 10. A range from -23 to 47 then has k from -2 to 4, that is ticks from -20 to
    // 40.
    int n = SeriesIndexAtMost(minSpacing / unitsPerValue);
    if (SeriesValue(n) * unitsPerValue < minSpacing)
        ++n;
    const double step = SeriesValue(n);
    const double first = std::ceil(low / step);
    const double last = std::floor(high / step);
    // Bounds the number of ticks at 1000; written as a negation so that a NaN difference also ends
    // here.
    if (!(last - first < 1000))
        return ticks;
    for (double k = first; k <= last; ++k) {
        // Rounding up a small negative bound gives -0.0, which compares equal to 0 and is replaced
        // so that no label shows a minus sign.
        const double value = k == 0 ? 0.0 : k * step;
        ticks.push_back({place(value), value});
    }
    return ticks;
}

}  // namespace

std::vector<ScaleTick> SignalTicks(const TChannel& channel, const ChannelView& view,
                                   int minSpacing) {
    const double unitsPerLevel = channel.UnitsPerLevel;
    if (!(std::isfinite(unitsPerLevel) && unitsPerLevel > 0))
        return {};
    // Levels become signal units as (level - zero) x UnitsPerLevel, and the lambda applies the
    // inverse: at 0.5 units per level and a zero of 100, level 300 is 100 units.
    const double zero = channel.ZeroLevel;
    std::vector<ScaleTick> ticks =
        Ticks(view.yScale / unitsPerLevel, (view.yMin - zero) * unitsPerLevel,
              (view.yMax - zero) * unitsPerLevel, minSpacing,
              [&](double value) { return LevelRow(view, value / unitsPerLevel + zero); });
    // The range was checked in values, but positions are compared in device units, where a tick at
    // the very edge may land just outside the view.
    std::erase_if(ticks, [&](const ScaleTick& t) { return t.At < view.Top || t.At > view.Bottom; });
    return ticks;
}

std::vector<ScaleTick> TimeTicks(const ChannelView& channel, double msPerSample, int minSpacing) {
    if (!(std::isfinite(msPerSample) && msPerSample > 0))
        return {};
    // xMin and xMax count samples, so multiplying by msPerSample gives the range in ms, and the
    // lambda divides again to find the column.
    std::vector<ScaleTick> ticks =
        Ticks(channel.xScale / msPerSample, channel.xMin * msPerSample, channel.xMax * msPerSample,
              minSpacing, [&](double ms) { return ChannelColumn(channel, ms / msPerSample); });
    std::erase_if(ticks,
                  [&](const ScaleTick& t) { return t.At < channel.Left || t.At > channel.Right; });
    return ticks;
}

std::string ScaleTickLabel(double value, char decimalSeparator) {
    return FormatNumbers("%.4g", {value}, decimalSeparator);
}

}  // namespace talvane
