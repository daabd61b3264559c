/*
 * Gathers records into groups that share stimulus conditions, sweep length and sampling interval,
 * and gives those groups a duration and a text name. GroupByConditions tests each readable record
 * with SameGroupConditions against the conditions a group took from its first record, so that
 * first record stands for the whole group.
 */
#include "core/analysis/ConditionGroups.h"

#include "core/app/ConditionsText.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

bool SameGroupConditions(const std::optional<RecordConditions>& a,
                         const std::optional<RecordConditions>& b) {
    if (!a || !b)
        return !a && !b;
    if (a->Stimulus == StimulusMode::Muscle || b->Stimulus == StimulusMode::Muscle)
        return *a == *b;
    // The stimulus fields hold the muscle stimulus's settings: they do not act on a nerve
    // stimulus or on none.
    RecordConditions x = *a;
    // Copying b's settings into the copy of a takes these two fields out of the comparison while
    // the rest still count.
    x.StimAmplitude = b->StimAmplitude;
    x.StimDuration = b->StimDuration;
    return x == *b;
}

std::vector<ConditionGroup> GroupByConditions(std::span<const SessionRecord> records) {
    std::vector<ConditionGroup> groups;
    for (size_t i = 0; i < records.size(); ++i) {
        const SessionRecord& r = records[i];
        if (r.SampleCount() == 0)
            continue;
        const int length = static_cast<int>(r.SampleCount());
        ConditionGroup* home = nullptr;
        for (ConditionGroup& g : groups) {
            if (g.NumSamples == length && g.SampleInterval == r.Values.SampleInterval &&
                SameGroupConditions(g.Conditions, r.Conditions)) {
                home = &g;
                break;
            }
        }
        if (!home) {
            groups.push_back({r.Conditions, length, r.Values.SampleInterval, {}});
            // The pointer is taken after the push because growing the vector may move the groups.
            home = &groups.back();
        }
        home->Members.push_back(i);
    }
    return groups;
}

// For example, 1024 samples at 0.00001 s give about 10.24 ms.
double SweepMilliseconds(const ConditionGroup& group) {
    return group.NumSamples * static_cast<double>(group.SampleInterval) * 1000.0;
}

std::string ConditionGroupName(const ConditionGroup& group, char decimalSeparator) {
    return ConditionsText(group.Conditions, decimalSeparator) +
           FormatNumbers("; %.4g ms sweeps", {SweepMilliseconds(group)}, decimalSeparator);
}

}  // namespace talvane
