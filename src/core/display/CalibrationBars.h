#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/datafile/DataRecords.h"
#include "core/display/ChannelView.h"

namespace talvane {

// The time and signal scale bars drawn beside a channel's plot, on the printed page and on
// the display's picture. The designed bars stand for 1 ms and 10 of the channel's units; a
// renderer fits them to its plot with TimeBar and SignalBar.

inline constexpr double kTimeBarMs = 1.0;
inline constexpr double kSignalBarUnits = 10.0;

// The display's picture (the window's Export Picture and the browser's, as pixels or SVG) lays
// out its bars and time labels with these, in pixels: the gap between the traces and the time
// labels, the gap beside a bar's label, the length of a bar's end ticks, and a bar's shortest
// length, at least kBarMinPixels and 1/kBarMinFraction of the plot's extent (ShortestBar).
inline constexpr int kPictureLabelGap = 2;
inline constexpr int kPictureBarGap = 4;
inline constexpr int kPictureBarTick = 3;
inline constexpr int kPictureBarMinPixels = 4;
inline constexpr int kPictureBarMinFraction = 40;

// A bar's shortest length on a picture's plot `extent` pixels long, so that it reads at any
// size.
constexpr int ShortestPictureBar(int extent) {
    return extent / kPictureBarMinFraction > kPictureBarMinPixels ? extent / kPictureBarMinFraction
                                                                  : kPictureBarMinPixels;
}

// A scale bar: the value it stands for, in ms for time or in the channel's units for signal,
// and its length in device units.
struct CalibrationBar {
    double Value = 0;
    int Length = 0;
    friend bool operator==(const CalibrationBar&, const CalibrationBar&) = default;
};

// Length in device units of a bar of `ms` ms on the channel's time scale: Trunc(ms x 0.001 x
// xScale / interval), where the interval is `recordInterval` (s, the record read last) or,
// while no record has been read and it is 0, `modelInterval` (s, the model's time step).
// Empty when neither gives a finite length.
std::optional<int> TimeBarLength(const ChannelView& channel, float recordInterval,
                                 float modelInterval, double ms = kTimeBarMs);
// Length in device units of a bar of `units` channel units: Trunc(units x yScale /
// UnitsPerLevel). Empty when that is not finite.
std::optional<int> SignalBarLength(const TChannel& channel, const ChannelView& view,
                                   double units = kSignalBarUnits);

// The value of a bar whose length is Trunc(value x lengthPerUnit) device units, fitted to a
// plot: `designed` when its bar is at least minLength (and one unit) and at most maxLength
// long. A longer bar is replaced by the longest of the series ..., 0.1, 0.2, 0.5, 1, 2, 5,
// 10, ... that fits; a shorter one by the shortest of the series that is long enough, or the
// longest that fits when none is. A bar never exceeds maxLength. Empty when no bar of at
// least one unit fits, or the scale is not a positive finite number.
std::optional<double> FitBarValue(double designed, double lengthPerUnit, int minLength,
                                  int maxLength);

// The time bar fitted to a plot: 1 ms, or the value FitBarValue picks, with its length.
std::optional<CalibrationBar> TimeBar(const ChannelView& channel, float recordInterval,
                                      float modelInterval, int minLength, int maxLength);
// The signal bar fitted to a plot: 10 units, or the value FitBarValue picks, with its length.
std::optional<CalibrationBar> SignalBar(const TChannel& channel, const ChannelView& view,
                                        int minLength, int maxLength);

// The time bar's label: "%.1f ms" ("1.0 ms"), or "%.4g ms" below 0.1 ms ("0.05 ms").
std::string TimeBarLabel(double ms, char decimalSeparator);
// The signal bar's label: the first 10 characters of "%5.4g " of the value, a blank and the
// channel's units ("   10  mV").
std::string SignalBarLabel(const TChannel& channel, double units, char decimalSeparator);

// A labelled tick of the scales along the display's frame: where it stands (a row for the
// signal, a column for time) and the value it stands for.
struct ScaleTick {
    int At = 0;
    double Value = 0;
    friend bool operator==(const ScaleTick&, const ScaleTick&) = default;
};

// Ticks of the signal scale at every multiple of a step of the series ..., 0.1, 0.2, 0.5, 1,
// 2, 5, ... in the channel's units relative to its zero level (the values the readout gives),
// the step the smallest whose ticks stand at least `minSpacing` rows apart; only rows within
// Top..Bottom, from the bottom up. Empty when the channel has no finite scale.
std::vector<ScaleTick> SignalTicks(const TChannel& channel, const ChannelView& view,
                                   int minSpacing);
// Ticks of the time scale in ms from the record's first sample (the time labels' values),
// `msPerSample` apart from sample to sample, likewise at least `minSpacing` columns apart;
// only columns within Left..Right, from left to right.
std::vector<ScaleTick> TimeTicks(const ChannelView& channel, double msPerSample, int minSpacing);
// A tick's label: "%.4g" of its value ("-80", "2.5").
std::string ScaleTickLabel(double value, char decimalSeparator);

}  // namespace talvane
