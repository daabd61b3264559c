/*
 * Sets the sample and ADC ranges that channel views show, in a new view or in place; the scales
 * follow only when LayoutChannels runs afterwards.
 */
#include "core/display/ChannelView.h"

#include "core/recording/RecordingConstants.h"

namespace talvane {

ChannelView DefaultChannelView(int numSamples) {
    ChannelView view;
    view.xMin = 0;
    // The last index is inclusive: 512 samples give 0..511.
    view.xMax = static_cast<float>(numSamples - 1);
    view.yMin = kAdcMinLevel;
    view.yMax = kAdcMaxLevel;
    view.ReadoutCursor = 128;
    view.ZeroTimeCursor = 0;
    view.Color = kBlue;
    return view;
}

void ShowFullRanges(ChannelViews& views, int numChannels, int numSamples) {
    for (int c = 0; c < numChannels && c < kMaxChannels; ++c) {
        views[c].xMin = 0;
        views[c].xMax = static_cast<float>(numSamples - 1);
        views[c].yMin = kAdcMinLevel;
        views[c].yMax = kAdcMaxLevel;
    }
}

}  // namespace talvane
