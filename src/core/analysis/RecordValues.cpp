/*
 * Turns one stored record into calibrated values for analysis, and gives up rather than return
 * part of a record.
 */
#include "core/analysis/RecordValues.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/analysis/RecordMeasurement.h"
#include "core/datafile/DataFile.h"

namespace talvane {

std::optional<RecordValues> ReadRecordValues(const Experiment& experiment, int recordNum) {
    const std::optional<Record> record = experiment.ReadRecord(recordNum);
    if (!record)
        return std::nullopt;
    const TFileHeader& header = experiment.FileHeader;
    // The record's calibration goes into a copy, so the experiment's own channel table keeps its
    // scale.
    ChannelTable channels = experiment.Channel;
    // The clamp keeps first(count) within the table; a header count of 0 still calibrates channel
    // 0.
    const int count = std::clamp(static_cast<int>(header.NumChannels), 1, kMaxChannels);
    CalibrateChannels(record->Header, std::span<TChannel>(channels).first(count));

    RecordValues values;
    values.RecordNum = recordNum;
    values.SampleInterval = record->Header.SampleInterval;
    if (!(std::isfinite(values.SampleInterval) && values.SampleInterval > 0.0f))
        values.SampleInterval = header.SampleInterval;
    values.Millivolts =
        ChannelValues(record->Samples, header.NumSamples, header.NumChannels, channels[0]);
    // ChannelValues answers samples it cannot use with an empty vector, which is a valid result
    // only when the header says zero samples.
    if (values.Millivolts.empty() && header.NumSamples > 0)
        return std::nullopt;
    for (double v : values.Millivolts) {
        if (!std::isfinite(v))
            return std::nullopt;
    }
    return values;
}

}  // namespace talvane
