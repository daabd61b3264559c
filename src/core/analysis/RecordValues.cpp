#include "core/analysis/RecordValues.h"

#include <cmath>
#include <cstdint>

#include "core/analysis/RecordMeasurement.h"
#include "core/datafile/DataFile.h"

namespace talvane {

std::optional<RecordValues> ReadRecordValues(const Experiment& experiment, int recordNum) {
    if (recordNum < 1 || recordNum > experiment.FileHeader.NumRecords)
        return std::nullopt;
    TFileHeader header = experiment.FileHeader;
    ChannelTable channels = experiment.Channel;
    TRecordHeader record;
    std::vector<int16_t> scratch(kSweepBufferSize, 0);
    if (!LoadRecord(header, record, recordNum, scratch, channels))
        return std::nullopt;

    RecordValues values;
    values.RecordNum = recordNum;
    values.SampleInterval = record.SampleInterval;
    if (!(std::isfinite(values.SampleInterval) && values.SampleInterval > 0.0f))
        values.SampleInterval = header.SampleInterval;
    values.Millivolts = ChannelValues(scratch, header.NumSamples, header.NumChannels, channels[0]);
    if (values.Millivolts.empty() && header.NumSamples > 0)
        return std::nullopt;
    for (double v : values.Millivolts) {
        if (!std::isfinite(v))
            return std::nullopt;
    }
    return values;
}

}  // namespace talvane
