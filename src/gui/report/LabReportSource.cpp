// What a lab report is made of: the chosen records of an experiment, their conditions, and
// ranges that fit their samples.
#include <algorithm>

#include "core/analysis/RecordValues.h"
#include "core/app/Annotations.h"
#include "core/app/Experiment.h"
#include "core/report/ReportTraces.h"
#include "gui/report/LabReport.h"

namespace talvane {

// Call this once Records is filled, as the ranges are taken from the samples.
void FitReportChannels(LabReportSource& source) {
    FitReportViews(source.View, source.Header, source.Channel, source.Records);
}

LabReportSource LabReportSourceOf(const Experiment& experiment, const std::vector<int>& records) {
    LabReportSource source;
    source.ExperimentName = experiment.ExperimentFileName;
    source.Header = experiment.FileHeader;
    source.Channel = experiment.Channel;
    source.Model = experiment.Model;
    source.Conditions = experiment.Conditions;
    source.CurrentRecord = experiment.FileHeader.RecordNum;
    // A record that cannot be read or measured is skipped whole, so RecordNums, Notes, Records and
    // Measured stay parallel: index i is the same record in each.
    for (int n : records) {
        std::optional<Record> record = experiment.ReadRecord(n);
        std::optional<RecordValues> values = ReadRecordValues(experiment, n);
        if (!record || !values)
            continue;
        source.RecordNums.push_back(n);
        // The note is taken before the record is moved from on the next line.
        source.Notes.push_back(ShownNote(record->Header.Ident));
        source.Records.push_back(std::move(*record));
        SessionRecord measured;
        measured.Values = std::move(*values);
        measured.Conditions = experiment.Conditions.Get(n);
        source.Measured.push_back(std::move(measured));
    }
    // The current record must be one of those reported. With record 7 current and records 2 and 3
    // chosen, it becomes 2; with none readable it is left as it was.
    if (std::find(source.RecordNums.begin(), source.RecordNums.end(), source.CurrentRecord) ==
            source.RecordNums.end() &&
        !source.RecordNums.empty())
        source.CurrentRecord = source.RecordNums.front();
    FitReportChannels(source);
    return source;
}

}  // namespace talvane
