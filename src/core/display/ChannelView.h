#pragma once

#include <array>
#include <cstdint>

#include "core/datafile/DataRecords.h"

namespace talvane {

// What a view shows of one channel: the ranges shown, the frame they are laid out in, the
// cursors and the readout at them, and the trace's colour. None of it is stored in the data
// file (the channel's calibration, name and units are, in TChannel); each view (the trace
// display, a printed page, the magnification preview) keeps its own.
struct ChannelView {
    float xMin = 0, xMax = 0;                          // first and last sample index shown
    float yMin = 0, yMax = 0;                          // lowest and highest ADC level shown
    float xScale = 0;                                  // device units per sample
    float yScale = 0;                                  // device units per ADC level
    int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;  // plot rectangle, device units
    int32_t ReadoutCursor = 0;                         // sample index of the readout cursor
    int32_t ZeroTimeCursor = 0;                        // sample index of the t0 cursor
    float ReadoutTime = 0;                             // s, readout cursor relative to t0
    float ReadoutValue = 0;                            // channel units, relative to the zero level
    Rgb Color;
};

using ChannelViews = std::array<ChannelView, kMaxChannels>;

// A channel's view as a new experiment leaves it for records of `numSamples` samples: the full
// ranges, the readout cursor at sample 128, the t0 cursor at 0, blue.
ChannelView DefaultChannelView(int numSamples);

// The full ranges (samples 0..numSamples - 1, every ADC level) for the first `numChannels`
// views, as "Zoom Out" gives them.
void ShowFullRanges(ChannelViews& views, int numChannels, int numSamples);

}  // namespace talvane
