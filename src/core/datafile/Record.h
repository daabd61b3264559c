#pragma once

#include <cstdint>
#include <vector>

#include "core/datafile/DataRecords.h"

namespace talvane {

// One record as read from or written to a data file: its header and its samples in ADC
// levels, SamplesPerRecord of them with the channels of each sample group interleaved (sample
// i of channel c at i x NumChannels + Channel[c].SampleOffset, the position the file names).
struct Record {
    TRecordHeader Header;
    std::vector<int16_t> Samples;
};

}  // namespace talvane
