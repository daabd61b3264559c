/*
 * Sets each channel's view in two steps: the time axis from the header's sample count, then the
 * level axis from the lowest and highest sample found over all the records given.
 */
#include "core/report/ReportTraces.h"

#include <algorithm>

#include "core/recording/RecordingConstants.h"

namespace talvane {

void FitReportViews(ChannelViews& views, const TFileHeader& header, const ChannelTable& channels,
                    std::span<const Record> records) {
    const int count = std::clamp(static_cast<int>(header.NumChannels), 0, kMaxChannels);
    for (int c = 0; c < count; ++c) {
        ChannelView& channel = views[c];
        const int offset = channels[c].SampleOffset;
        channel.xMin = 0;
        channel.xMax = static_cast<float>(std::max(header.NumSamples - 1, 1));
        // Starting crossed over, lo stays above hi only if no sample was read.
        int lo = kAdcMaxLevel, hi = kAdcMinLevel;
        for (const Record& record : records) {
            for (int i = 0; i < header.NumSamples; ++i) {
                // Samples of the channels are interleaved, `count` to a time step; a record that
                // ends early just contributes fewer.
                const size_t at = static_cast<size_t>(i) * static_cast<size_t>(count) +
                                  static_cast<size_t>(offset);
                if (at < record.Samples.size()) {
                    lo = std::min(lo, static_cast<int>(record.Samples[at]));
                    hi = std::max(hi, static_cast<int>(record.Samples[at]));
                }
            }
        }
        if (lo > hi) {
            channel.yMin = kAdcMinLevel;
            channel.yMax = kAdcMaxLevel;
            continue;
        }
        // Levels 100 to 300 get a pad of 20, and a flat trace gets 4, so the view never has zero
        // height.
        const int pad = std::max((hi - lo) / 10, 4);
        channel.yMin = static_cast<float>(std::max(lo - pad, static_cast<int>(kAdcMinLevel)));
        channel.yMax = static_cast<float>(std::min(hi + pad, static_cast<int>(kAdcMaxLevel)));
    }
}

}  // namespace talvane
