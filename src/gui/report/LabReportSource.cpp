// What a lab report is made of: the chosen records of an experiment, their conditions, and
// ranges that fit their samples.
#include <algorithm>

#include "core/analysis/RecordValues.h"
#include "core/app/Annotations.h"
#include "core/app/Experiment.h"
#include "core/recording/RecordingConstants.h"
#include "gui/report/LabReport.h"

namespace talvane {

void FitReportChannels(LabReportSource& source) {
    ChannelTable& channels = source.Channel;
    const TFileHeader& header = source.Header;
    const std::vector<Record>& records = source.Records;
    const int count = std::clamp(static_cast<int>(header.NumChannels), 0, kMaxChannels);
    for (int c = 0; c < count; ++c) {
        TChannel& channel = channels[c];
        channel.xMin = 0;
        channel.xMax = static_cast<float>(std::max(header.NumSamples - 1, 1));
        int lo = kAdcMaxLevel, hi = kAdcMinLevel;
        for (const Record& record : records) {
            for (int i = 0; i < header.NumSamples; ++i) {
                const size_t at = static_cast<size_t>(i) * static_cast<size_t>(count) +
                                  static_cast<size_t>(channel.SampleOffset);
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
        const int pad = std::max((hi - lo) / 10, 4);
        channel.yMin = static_cast<float>(std::max(lo - pad, static_cast<int>(kAdcMinLevel)));
        channel.yMax = static_cast<float>(std::min(hi + pad, static_cast<int>(kAdcMaxLevel)));
    }
}

LabReportSource LabReportSourceOf(const Experiment& experiment, const std::vector<int>& records) {
    LabReportSource source;
    source.ExperimentName = experiment.ExperimentFileName;
    source.Header = experiment.FileHeader;
    source.Channel = experiment.Channel;
    source.Model = experiment.Model;
    source.Conditions = experiment.Conditions;
    source.CurrentRecord = experiment.FileHeader.RecordNum;
    for (int n : records) {
        std::optional<Record> record = experiment.ReadRecord(n);
        std::optional<RecordValues> values = ReadRecordValues(experiment, n);
        if (!record || !values)
            continue;
        source.RecordNums.push_back(n);
        source.Notes.push_back(ShownNote(record->Header.Ident));
        source.Records.push_back(std::move(*record));
        SessionRecord measured;
        measured.Values = std::move(*values);
        measured.Conditions = experiment.Conditions.Get(n);
        source.Measured.push_back(std::move(measured));
    }
    if (std::find(source.RecordNums.begin(), source.RecordNums.end(), source.CurrentRecord) ==
            source.RecordNums.end() &&
        !source.RecordNums.empty())
        source.CurrentRecord = source.RecordNums.front();
    FitReportChannels(source);
    return source;
}

}  // namespace talvane
