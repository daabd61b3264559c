// The session behind the Measurements window and `talvane-cli measure`, on records the
// simulator computes.
#include "core/analysis/MeasurementSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/analysis/DirectSweeps.h"
#include "core/analysis/MeasurementExport.h"
#include "core/app/ConditionsFile.h"
#include "core/datafile/Json.h"

namespace talvane {
namespace {

// 60 nerve-stimulated sweeps of 10.24 ms at Ca 1 / Mg 5 (about half of them failures).
testing::DirectSweeps LowCalciumSeries(int count = 60) {
    testing::DirectSweeps sweeps;
    sweeps.Random.UniformSeed = 11;
    sweeps.Model.CaOut = 1.0f;
    sweeps.Model.MgOut = 5.0f;
    sweeps.Inputs.Mode = StimulusMode::Nerve;
    for (int i = 0; i < count; ++i)
        sweeps.Sweep(0.012f);
    return sweeps;
}

TEST(MeasurementSessionTest, RecordsWithoutConditionsAreAnalysedWhenTheyRespondToTheStimulus) {
    testing::DirectSweeps sweeps = LowCalciumSeries();
    MeasurementSession known(sweeps.Model);
    known.setRecords(sweeps.Records);

    // As after loading a file: no conditions. The responses locked to the stimulus show
    // that the series was nerve-stimulated, and the analysis is the same.
    std::vector<SessionRecord> loaded = sweeps.Records;
    for (SessionRecord& r : loaded)
        r.Conditions.reset();
    MeasurementSession unknown(sweeps.Model);
    unknown.setRecords(loaded);
    const SessionSummary& s = unknown.summary();
    EXPECT_EQ(s.Unknown, 60);
    EXPECT_TRUE(s.UnknownTakenAsNerve);
    EXPECT_GE(s.UnknownResponses, kUnknownResponses);
    EXPECT_NEAR(s.StimulusMs, 1.03, 1e-6);  // sample 103 of 1024
    EXPECT_EQ(s.Quantal.N, known.summary().Quantal.N);
    EXPECT_EQ(s.Quantal.Failures, known.summary().Quantal.Failures);
    EXPECT_EQ(s.ExpectedText, "conditions not recorded");
    for (const MeasurementRow& row : unknown.rows()) {
        EXPECT_TRUE(row.NerveStimulated);
        EXPECT_TRUE(row.Analysed);
    }

    // Records taken without a stimulus respond to nothing: with conditions unknown they are
    // not taken as nerve-stimulated, and with "only nerve stimulus" nothing is analysed.
    testing::DirectSweeps quiet;
    for (int i = 0; i < 30; ++i)
        quiet.Sweep(0.012f);
    for (SessionRecord& r : quiet.Records)
        r.Conditions.reset();
    MeasurementSession none(quiet.Model);
    none.setRecords(quiet.Records);
    EXPECT_EQ(none.summary().Unknown, 30);
    EXPECT_FALSE(none.summary().UnknownTakenAsNerve);
    EXPECT_EQ(none.summary().Quantal.N, 0);
    // Their miniatures are still found: one per sweep at 5 mM K+ (a few noise bumps pass).
    EXPECT_GE(none.summary().Quantal.Miniatures, 30);
    EXPECT_LE(none.summary().Quantal.Miniatures, 33);
    EXPECT_NEAR(*none.summary().Quantal.MiniatureAmplitude, 2.3, 0.2);
}

TEST(MeasurementSessionTest, AnExerciseHidesTheExpectedReleaseButNotTheAnalysis) {
    testing::DirectSweeps sweeps = LowCalciumSeries(20);
    MeasurementSession known(sweeps.Model);
    known.setRecords(sweeps.Records);
    ASSERT_TRUE(known.summary().Expected);

    // Taken in a coded exercise that hides the calcium and magnesium: the model's expected
    // quantal content would give them away.
    std::vector<SessionRecord> coded = sweeps.Records;
    for (SessionRecord& r : coded) {
        r.Conditions->Labels = {"Solution B"};
        r.Conditions->CaOut = r.Conditions->MgOut = std::nanf("");
    }
    MeasurementSession hidden(sweeps.Model);
    hidden.setRecords(coded);
    EXPECT_EQ(hidden.summary().ExpectedText, "hidden by the exercise");
    EXPECT_FALSE(hidden.summary().Expected);
    EXPECT_EQ(hidden.summary().Quantal.N, known.summary().Quantal.N);
    EXPECT_EQ(hidden.summary().Quantal.Failures, known.summary().Quantal.Failures);
}

TEST(MeasurementSessionTest, ActionPotentialsAreFlaggedAndLeftOut) {
    testing::DirectSweeps sweeps;
    sweeps.Inputs.Mode = StimulusMode::Nerve;
    for (int i = 0; i < 3; ++i)
        sweeps.Sweep(0.012f);  // normal bath: every stimulus fires the fibre
    MeasurementSession session(sweeps.Model);
    session.setRecords(sweeps.Records);
    EXPECT_EQ(session.summary().ActionPotentials, 3);
    EXPECT_EQ(session.summary().Quantal.N, 0);
    for (const MeasurementRow& row : session.rows()) {
        EXPECT_TRUE(row.ActionPotential);
        EXPECT_FALSE(row.Analysed);
        EXPECT_GT(*row.Measurement.Peak, 0.0);  // the overshoot, in absolute mV
    }
    const JsonParseResult json = ParseJson(MeasurementJson(session.rows(), session.summary()));
    ASSERT_TRUE(json.Value) << json.Problem;
    for (const JsonValue& record : json.Value->find("records")->items())
        EXPECT_EQ(record.find("action_potential")->asBool(), true);
    EXPECT_EQ(json.Value->find("summary")->find("action_potentials")->asInteger(), 3);
}

TEST(MeasurementSessionTest, OptionsChangeTheAnalysisNotTheRecords) {
    testing::DirectSweeps sweeps = LowCalciumSeries(40);
    MeasurementSession session(sweeps.Model);
    session.setRecords(sweeps.Records);
    const int failures = session.summary().Quantal.Failures;
    ASSERT_GT(failures, 0);

    // A threshold above every response makes every record a failure.
    SessionOptions options = session.options();
    options.Threshold = 1000.0;
    session.setOptions(options);
    EXPECT_EQ(session.summary().Threshold, 1000.0);
    EXPECT_EQ(session.summary().Quantal.Failures, session.summary().Quantal.N);

    // Back to the automatic threshold: half the typical miniature.
    options.Threshold.reset();
    session.setOptions(options);
    EXPECT_EQ(session.summary().Quantal.Failures, failures);
    EXPECT_NEAR(session.summary().Threshold, *session.summary().Quantal.MiniatureAmplitude / 2,
                0.1);

    // The correction for non-linear summation raises the direct estimate a little; the
    // driving force follows the resting potential.
    const double direct = *session.summary().Quantal.DirectM;
    options.NonLinearCorrection = true;
    session.setOptions(options);
    EXPECT_NEAR(session.summary().DrivingForce, 84.2, 0.5);
    EXPECT_GT(*session.summary().Quantal.DirectM, direct);
    EXPECT_LT(*session.summary().Quantal.DirectM, direct * 1.05);
}

TEST(MeasurementSessionTest, CsvAndJsonCarryTheTableAndTheSummary) {
    testing::DirectSweeps sweeps = LowCalciumSeries(20);
    std::vector<SessionRecord> records = sweeps.Records;
    records[1].Conditions.reset();
    records.push_back(SessionRecord{});  // a record that could not be read
    records.back().Values.RecordNum = 21;
    records.back().Conditions = records.front().Conditions;
    MeasurementSession session(sweeps.Model);
    session.setRecords(records);

    const std::string csv = MeasurementTableCsv(session.rows());
    // Each column has the title the Measurements window, the report and the plot give it.
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "Record,Resting potential (mV),Noise SD (mV),Peak (mV),Amplitude (mV),"
              "Time to peak (ms),Half-decay (ms),EPP (mV),Miniatures,"
              "Action potential,Failure,Stimulus,Stimulus amplitude (nA),"
              "Stimulus duration (ms),Na+ out (mM),K+ out (mM),Cl- out (mM),Ca2+ out (mM),"
              "Mg2+ out (mM),Tubocurarine (M),Tetrodotoxin (M),Mu-Conotoxin (M),"
              "Neostigmine (M),\"3,4-diaminopyridine (M)\",Suxamethonium (M)");
    EXPECT_NE(csv.find(",conditions not recorded,,,"), std::string::npos);
    EXPECT_NE(csv.find("\n21,,,,,,,,,,,nerve,"), std::string::npos);
    EXPECT_NE(csv.find(",nerve,2,2,145,5,110,1,5,0,0,0,0,0,0\n"), std::string::npos);

    // The model's expectation only when asked for.
    const std::string hidden = StatisticsCsv(session.summary(), false);
    EXPECT_EQ(hidden.find("(model)"), std::string::npos);
    EXPECT_NE(hidden.find("m by failures ln(N/N0),"), std::string::npos);
    EXPECT_NE(hidden.find("Bin from (mV),Bin to (mV),Count,Poisson prediction\n"),
              std::string::npos);

    // The JSON, read back as JSON: one object per row, with the row's values.
    const JsonParseResult json = ParseJson(MeasurementJson(session.rows(), session.summary()));
    ASSERT_TRUE(json.Value) << json.Problem;
    const std::vector<JsonValue>& rows = json.Value->find("records")->items();
    ASSERT_EQ(rows.size(), session.rows().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const MeasurementRow& row = session.rows()[i];
        const JsonValue& object = rows[i];
        EXPECT_EQ(object.find("record")->asInteger(), row.RecordNum);
        EXPECT_EQ(object.find("analysed")->asBool(), row.Analysed);
        EXPECT_EQ(object.find("failure")->asBool(), row.Analysed && row.Failure);
        const JsonValue* epp = object.find("epp_mV");
        if (row.EvokedAmplitude)
            EXPECT_EQ(std::stod(epp->numberText()), *row.EvokedAmplitude) << row.RecordNum;
        else
            EXPECT_TRUE(epp->isNull()) << row.RecordNum;
        const JsonValue* conditions = object.find("conditions");
        if (row.Conditions)
            EXPECT_EQ(*conditions, ConditionsToJson(*row.Conditions)) << row.RecordNum;
        else
            EXPECT_TRUE(conditions->isNull()) << row.RecordNum;
    }
    const JsonValue& first = *rows.front().find("conditions");
    EXPECT_EQ(first.find("Ca_mM")->asFloat(), 1.0f);
    EXPECT_EQ(first.find("Mg_mM")->asFloat(), 5.0f);
    EXPECT_EQ(first.find("stimulus")->asString()->c_str(), std::string("nerve"));
    // Record 21 could not be read: nothing measured.
    EXPECT_TRUE(rows.back().find("resting_potential_mV")->isNull());
    EXPECT_TRUE(rows.back().find("miniatures")->isNull());
    const JsonValue& summary = *json.Value->find("summary");
    EXPECT_EQ(summary.find("analysed")->asInteger(), session.summary().Quantal.N);
    EXPECT_EQ(summary.find("failures")->asInteger(), session.summary().Quantal.Failures);
    EXPECT_EQ(summary.find("conditions_unknown")->asInteger(), session.summary().Unknown);
    for (const char* key : {"m_failures", "m_cv", "m_direct"})
        EXPECT_NE(summary.find(key), nullptr) << key;
}

}  // namespace
}  // namespace talvane
