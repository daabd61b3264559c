#include "core/analysis/MeasurementExport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile/Json.h"
#include "core/model/SweepLength.h"

namespace talvane {
namespace {

constexpr size_t kTub = 0;  // Drugs() order

// The measurements' JSON of one group of records taken under `conditions`, with sweeps of
// `samples` samples `interval` s apart: its "groups" entry.
JsonValue GroupJsonOf(const RecordConditions& conditions, int samples, float interval) {
    SessionGroup group;
    group.Group = ConditionGroup{conditions, samples, interval, {}};
    const std::vector<SessionGroup> groups{group};
    const JsonParseResult json = ParseJson(MeasurementJson({}, SessionSummary{}, groups));
    EXPECT_TRUE(json.Value) << json.Problem;
    if (!json.Value)
        return JsonValue();
    return json.Value->find("groups")->items().at(0);
}

// A group's sweep length is written as the "Simulation Time" field showed it, whatever the
// float sampling interval gives when widened: the duration typed, quantised to whole 256
// samples as a sweep does, or the length of a file's records at their own interval.
TEST(MeasurementExportTest, AGroupsSweepLengthIsTheOneTheUserSet) {
    struct Case {
        double TypedMs;  // in the duration field
        float Interval;  // s
        const char* Written;
    };
    const Case cases[] = {
        {12, 1e-5f, "10.24"},
        {10.24, 1e-5f, "10.24"},
        {51.2, 1e-5f, "51.2"},
        {2, 1e-5f, "2.56"},
        {5.11, 1e-5f, "5.12"},
        {17.92, 1e-5f, "17.92"},
        {100, 1e-5f, "99.84"},
        {161.28, 1e-5f, "161.28"},
        // A file sampled at 20 us: 1024 samples.
        {10.24, 2e-5f, "20.48"},
    };
    for (const Case& c : cases) {
        const int samples = QuantiseSweepLength(c.TypedMs / 1000.0, 1e-5);
        const JsonValue group = GroupJsonOf(RecordConditions{}, samples, c.Interval);
        const JsonValue* sweep = group.find("sweep_ms");
        ASSERT_NE(sweep, nullptr);
        EXPECT_EQ(sweep->numberText(), c.Written) << c.TypedMs << " ms";
    }
}

// The conditions are the values typed, not their float's widened digits.
TEST(MeasurementExportTest, ConditionsAreWrittenAsTyped) {
    RecordConditions conditions;
    conditions.Stimulus = StimulusMode::Muscle;
    conditions.StimAmplitude = 3.3f;
    conditions.StimDuration = 1.3f;
    conditions.NaOut = 145;
    conditions.KOut = 7.3f;
    conditions.ClOut = 110;
    conditions.CaOut = 0.7f;
    conditions.MgOut = 3.1f;
    conditions.DrugConc[kTub] = 5e-7f;
    const JsonValue group = GroupJsonOf(conditions, 1024, 1e-5f);
    const JsonValue* written = group.find("conditions");
    ASSERT_NE(written, nullptr);
    const std::pair<const char*, const char*> expected[] = {
        {"stimulus_amplitude_nA", "3.3"},
        {"stimulus_duration_ms", "1.3"},
        {"K_mM", "7.3"},
        {"Ca_mM", "0.7"},
        {"Mg_mM", "3.1"},
        {"tubocurarine_M", "5e-07"},
    };
    for (const auto& [key, text] : expected) {
        ASSERT_NE(written->find(key), nullptr) << key;
        EXPECT_EQ(written->find(key)->numberText(), text) << key;
    }
}

}  // namespace
}  // namespace talvane
