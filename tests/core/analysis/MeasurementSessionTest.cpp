// The session behind the Measurements window and `talvane-cli measure`, on records the
// simulator computes.
#include "core/analysis/MeasurementSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/analysis/DirectSweeps.h"
#include "core/analysis/MeasurementExport.h"
#include "core/analysis/QuantalSummaryText.h"
#include "core/app/ConditionsFile.h"
#include "core/datafile/Json.h"
#include "core/model/Drugs.h"
#include "core/numbers/NumberFormat.h"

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
    // Their miniatures are still found: one per sweep at 5 mM K+; those whose rise and peak
    // lie inside the record measure the quantum.
    EXPECT_GE(none.summary().Quantal.Miniatures, 25);
    EXPECT_LE(none.summary().Quantal.Miniatures, 30);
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
    // Nothing is left to analyse: the student is told what would leave EPPs to measure, and
    // the values that do not exist are blank, not 0.
    const std::vector<std::string> warnings = QuantalWarnings(session.summary(), '.');
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("No record left"), std::string::npos);
    EXPECT_NE(warnings[0].find("mu-conotoxin"), std::string::npos);
    const std::string csv = StatisticsCsv(session.summary(), false);
    for (const char* blank : {"\nMean EPP amplitude (mV),\n", "\nm by failures ln(N/N0),\n",
                              "\nm direct mean EPP / mean miniature,\n"}) {
        EXPECT_NE(csv.find(blank), std::string::npos) << blank;
    }
    EXPECT_TRUE(json.Value->find("summary")->find("mean_epp_mV")->isNull());
}

// Records of one bath with a drug series and records of unknown conditions: each group is
// analysed as if it were measured alone, and the window shows the group it is asked for.
TEST(MeasurementSessionTest, EachGroupOfConditionsIsAnalysedOnItsOwn) {
    testing::DirectSweeps sweeps = LowCalciumSeries(40);
    MeasurementSession alone(sweeps.Model);
    alone.setRecords(sweeps.Records);

    // Then tubocurarine, whose EPPs are a fraction of the others', and records of the low-Ca
    // bath whose conditions were lost.
    sweeps.Model.TubConc = 1e-6f;
    for (int i = 0; i < 20; ++i)
        sweeps.Sweep(0.012f);
    std::vector<SessionRecord> records = sweeps.Records;
    for (size_t i = 0; i < 10; ++i) {
        records.push_back(records[i]);
        records.back().Conditions.reset();
        records.back().Values.RecordNum = static_cast<int>(records.size());
    }
    MeasurementSession mixed(sweeps.Model);
    mixed.setRecords(records);

    const std::vector<SessionGroup>& groups = mixed.groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].Group.Members.size(), 40u);
    EXPECT_EQ(groups[1].Group.Members.size(), 20u);
    EXPECT_EQ(groups[2].Group.Members.size(), 10u);
    EXPECT_EQ(groups[0].Name, "nerve; Na 145 K 5 Cl 110 Ca 1 Mg 5 mM; none; 10.24 ms sweeps");
    EXPECT_EQ(groups[2].Name, "conditions not recorded; 10.24 ms sweeps");
    EXPECT_FALSE(groups[2].Group.Conditions);

    const QuantalAnalysis& low = groups[0].Summary.Quantal;
    const QuantalAnalysis& expected = alone.summary().Quantal;
    EXPECT_EQ(low.N, expected.N);
    EXPECT_EQ(low.Failures, expected.Failures);
    EXPECT_EQ(low.FailuresM, expected.FailuresM);
    EXPECT_EQ(low.DirectM, expected.DirectM);
    EXPECT_EQ(low.MiniatureAmplitude, expected.MiniatureAmplitude);
    EXPECT_EQ(groups[0].Summary.Threshold, alone.summary().Threshold);
    // The drug's group has its own histogram: every amplitude of it is below the low-Ca
    // group's largest.
    EXPECT_EQ(groups[1].Summary.Quantal.N, 20);
    EXPECT_LT(groups[1].Summary.Quantal.Mean, low.Mean);
    for (const MeasurementRow& row : mixed.rows())
        EXPECT_EQ(row.Group, row.RecordNum <= 40 ? 0 : row.RecordNum <= 60 ? 1 : 2);

    // The last record's group is shown first; the student may choose another.
    EXPECT_EQ(mixed.selectedGroup(), 2u);
    mixed.selectGroup(0);
    EXPECT_EQ(mixed.summary().Quantal.FailuresM, expected.FailuresM);
    // Reading the records again keeps the choice.
    mixed.setRecords(records);
    EXPECT_EQ(mixed.selectedGroup(), 0u);
    mixed.selectGroup(7);
    EXPECT_EQ(mixed.selectedGroup(), 0u);

    // The CSV gives each group's statistics; the JSON names each record's group.
    const std::string csv = GroupStatisticsCsv(mixed.groups(), false);
    EXPECT_EQ(csv.rfind("Condition group,\"nerve; Na 145 K 5 Cl 110 Ca 1 Mg 5 mM; none; 10.24 ms "
                        "sweeps\"\nQuantity,Value\n",
                        0),
              0u);
    EXPECT_NE(csv.find("\n\nCondition group,\"conditions not recorded; 10.24 ms sweeps\"\n"),
              std::string::npos);
    const JsonParseResult json =
        ParseJson(MeasurementJson(mixed.rows(), mixed.summary(), mixed.groups()));
    ASSERT_TRUE(json.Value) << json.Problem;
    const JsonValue& record41 = json.Value->find("records")->items()[40];
    EXPECT_EQ(record41.find("record")->asInteger(), 41);
    EXPECT_EQ(record41.find("group")->asInteger(), 1);
    EXPECT_EQ(record41.find("conditions")->kind(), JsonValue::Kind::Object);
    EXPECT_TRUE(json.Value->find("records")->items()[60].find("conditions")->isNull());
    const std::vector<JsonValue>& groupList = json.Value->find("groups")->items();
    ASSERT_EQ(groupList.size(), 3u);
    EXPECT_EQ(groupList[0].find("group")->asInteger(), 0);
    EXPECT_EQ(*groupList[0].find("name")->asString(), groups[0].Name);
    EXPECT_EQ(groupList[1].find("analysed")->asInteger(), 20);
    ASSERT_TRUE(groups[0].Summary.Quantal.FailuresM);
    EXPECT_EQ(groupList[0].find("m_failures")->numberText(),
              FormatPlainReal(*groups[0].Summary.Quantal.FailuresM));
    for (const char* key :
         {"conditions", "analysed", "action_potentials", "m_failures", "m_failures_se", "m_direct",
          "m_direct_se", "m_direct_corrected", "m_cv", "m_cv_se", "quantum_mV", "quantum_cv"}) {
        EXPECT_NE(groupList[0].find(key), nullptr) << key;
    }
    EXPECT_EQ(groupList[0].find("warnings")->kind(), JsonValue::Kind::Array);
}

TEST(ConditionGroupsTest, GroupsRecordsOfTheSameConditionsAndLength) {
    RecordConditions normal;
    normal.NaOut = 145;
    normal.Stimulus = StimulusMode::Nerve;
    RecordConditions strongerPulse = normal;  // the muscle pulse's settings: no matter here
    strongerPulse.StimAmplitude = 50;
    RecordConditions muscle = normal;
    muscle.Stimulus = StimulusMode::Muscle;
    RecordConditions strongMuscle = muscle;
    strongMuscle.StimAmplitude = 50;
    RecordConditions coded = normal;
    coded.Labels = {"Drug X"};
    coded.CaOut = std::nanf("");
    RecordConditions drug = normal;
    drug.DrugConc[0] = 1e-6f;

    struct Case {
        std::optional<RecordConditions> Conditions;
        int Samples;
        int Group;  // expected; -1: a record that could not be read
    };
    const std::vector<Case> cases = {
        {normal, 1024, 0},       {strongerPulse, 1024, 0}, {normal, 5120, 1},
        {muscle, 1024, 2},       {strongMuscle, 1024, 3},  {coded, 1024, 4},
        {coded, 1024, 4},        {drug, 1024, 5},          {std::nullopt, 1024, 6},
        {std::nullopt, 5120, 7}, {std::nullopt, 1024, 6},  {normal, 0, -1},
    };
    std::vector<SessionRecord> records;
    for (const Case& c : cases) {
        SessionRecord r;
        r.Values.SampleInterval = 1e-5f;
        r.Values.Millivolts.assign(static_cast<size_t>(c.Samples), -84.0);
        r.Conditions = c.Conditions;
        records.push_back(r);
    }
    const std::vector<ConditionGroup> groups = GroupByConditions(records);
    ASSERT_EQ(groups.size(), 8u);
    for (size_t i = 0; i < cases.size(); ++i) {
        int found = -1;
        for (size_t g = 0; g < groups.size(); ++g) {
            const std::vector<size_t>& m = groups[g].Members;
            if (std::find(m.begin(), m.end(), i) != m.end())
                found = static_cast<int>(g);
        }
        EXPECT_EQ(found, cases[i].Group) << "record " << i;
    }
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

// The amplitude histogram and the plots are titled with the table's column whose values they
// show: the histogram counts each analysed record's value in the EPP column, once.
TEST(MeasurementSessionTest, HistogramAndPlotsCarryTheTitleOfTheColumnTheyShow) {
    testing::DirectSweeps sweeps = LowCalciumSeries(40);
    MeasurementSession session(sweeps.Model);
    session.setRecords(sweeps.Records);

    const MeasurementColumn& counted = ColumnOf(kHistogramQuantity);
    EXPECT_EQ(counted.Title, TableColumnTitle(TableColumn::Epp));
    EXPECT_EQ(QuantityLabel(kHistogramQuantity), "EPP (mV)");
    std::vector<double> values;
    for (const MeasurementRow& row : session.rows()) {
        if (row.Analysed)
            values.push_back(*counted.Value(row));
    }
    ASSERT_GT(values.size(), 20u);
    const Histogram& histogram = session.summary().AmplitudeHistogram;
    int total = 0;
    for (int count : histogram.Counts)
        total += count;
    EXPECT_EQ(total, static_cast<int>(values.size()));
    EXPECT_LE(histogram.Edges.front(), *std::min_element(values.begin(), values.end()));
    EXPECT_GE(histogram.Edges.back(), *std::max_element(values.begin(), values.end()));

    for (MeasuredQuantity quantity : MeasuredQuantities()) {
        PlotRequest request;
        request.Y = quantity;
        EXPECT_EQ(session.plot(request).YTitle, ColumnOf(quantity).Title);
    }
    SessionOptions options = session.options();
    options.NonLinearCorrection = true;
    session.setOptions(options);
    PlotRequest epp;
    epp.Y = MeasuredQuantity::EvokedAmplitude;
    EXPECT_EQ(session.plot(epp).YTitle, "EPP, corrected for non-linear summation (mV)");
}

// A command reading a large file gives the session its records without their values, and a
// reader that reads each record again when the analysis needs it: the analysis is the one of
// the records held, to the last digit, whatever groups the records form.
TEST(MeasurementSessionTest, RecordsReadWhenNeededAreAnalysedAsRecordsHeld) {
    testing::DirectSweeps sweeps = LowCalciumSeries(30);
    sweeps.Model.TubConc = 1e-6f;
    for (int i = 0; i < 10; ++i)
        sweeps.Sweep(0.012f);
    std::vector<SessionRecord> held = sweeps.Records;
    for (size_t i = 0; i < 8; ++i) {
        held.push_back(held[i]);
        held.back().Conditions.reset();
        held.back().Values.RecordNum = static_cast<int>(held.size());
    }
    held.push_back(SessionRecord{});  // a record that could not be read
    held.back().Values.RecordNum = static_cast<int>(held.size());

    std::vector<SessionRecord> bare = held;
    for (SessionRecord& r : bare) {
        r.Samples = static_cast<int>(r.Values.Millivolts.size());
        r.Values.Millivolts.clear();
    }
    std::vector<int> reads(held.size(), 0);
    const auto reader = [&](size_t i, std::vector<double>& values) {
        ++reads[i];
        values = held[i].Values.Millivolts;
        return !values.empty();
    };

    for (const bool correct : {false, true}) {
        SessionOptions options;
        options.NonLinearCorrection = correct;
        MeasurementSession inMemory(sweeps.Model);
        inMemory.setOptions(options);
        inMemory.setRecords(held);
        MeasurementSession streamed(sweeps.Model);
        streamed.setOptions(options);
        streamed.setRecords(bare, reader);
        ASSERT_EQ(streamed.groups().size(), 3u);
        EXPECT_EQ(MeasurementTableCsv(streamed.rows()), MeasurementTableCsv(inMemory.rows()));
        EXPECT_EQ(GroupStatisticsCsv(streamed.groups(), true),
                  GroupStatisticsCsv(inMemory.groups(), true));
        EXPECT_EQ(MeasurementJson(streamed.rows(), streamed.summary(), streamed.groups()),
                  MeasurementJson(inMemory.rows(), inMemory.summary(), inMemory.groups()));
    }
    // Every record that can be read was read, each a few times; none that cannot.
    for (size_t i = 0; i + 1 < held.size(); ++i)
        EXPECT_GE(reads[i], 2) << i;
    EXPECT_EQ(reads.back(), 0);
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

// The resting potential followed through an experiment in which K+ rises from 5 to 10 mM: the
// plot against the record number has a point at each record's own number (a range that starts
// at record 11, a record whose conditions were lost included, one that could not be read left
// out) with the value of its row, and the potential settles on the K+ Nernst line of each
// bath. No log scale and no fit are offered against the record number.
TEST(MeasurementSessionTest, APlotAgainstTheRecordNumberFollowsAMeasurementThroughTime) {
    testing::DirectSweeps sweeps;
    const std::vector<float> potassium{5.0f, 5.0f, 5.0f, 10.0f, 10.0f, 10.0f, 10.0f};
    for (float k : potassium) {
        sweeps.Model.KOut = k;
        sweeps.Sweep(0.05f);
    }
    std::vector<SessionRecord> records = sweeps.Records;
    for (SessionRecord& record : records)
        record.Values.RecordNum += 10;
    records[1].Conditions.reset();
    records[4].Values.Millivolts.clear();
    MeasurementSession session(sweeps.Model);
    session.setRecords(records);

    PlotRequest request;
    request.Y = MeasuredQuantity::RestingPotential;
    request.X = ConditionQuantity::RecordNumber;
    request.LogX = true;  // as the check box was left for a concentration
    const PlotData plot = session.plot(request);
    EXPECT_FALSE(plot.LogX);
    EXPECT_TRUE(plot.WholeX);
    EXPECT_EQ(plot.XTitle, "Record number");
    EXPECT_EQ(plot.YTitle, "Resting potential (mV)");
    const std::vector<int> plotted{11, 12, 13, 14, 16, 17};
    ASSERT_EQ(plot.Points.size(), plotted.size());
    for (size_t i = 0; i < plotted.size(); ++i) {
        const PlotPoint& p = plot.Points[i];
        const MeasurementRow& row = session.rows()[static_cast<size_t>(plotted[i] - 11)];
        EXPECT_EQ(p.RecordNum, plotted[i]);
        EXPECT_EQ(p.X, plotted[i]);
        EXPECT_EQ(p.Y, *row.Measurement.RestingPotential) << plotted[i];
    }
    const double rtf = sweeps.Model.RTF, kIn = sweeps.Model.KIn;
    EXPECT_NEAR(plot.Points[2].Y, 1000.0 * rtf * std::log(5.0 / kIn), 0.3);
    EXPECT_NEAR(plot.Points.back().Y, 1000.0 * rtf * std::log(10.0 / kIn), 1.5);

    EXPECT_TRUE(plot.Lines.empty());
    EXPECT_FALSE(plot.Hill);
    EXPECT_EQ(PlotFitText(plot, request.X, '.'), "");
    EXPECT_EQ(PlotFitCsv(plot, request.X), "");
    EXPECT_FALSE(OffersLogScale(ConditionQuantity::RecordNumber));
    EXPECT_TRUE(OffersLogScale(ConditionQuantity::KOut));
    // The table's CSV has no condition column for it: the record column holds the number.
    EXPECT_EQ(MeasurementTableCsv(session.rows()).find("Record number"), std::string::npos);
}

// A tubocurarine dose series through the nerve, in a bath where no EPP fires the fibre: the
// plot's Hill fit finds the model's half-effect concentration and its built-in Hill
// coefficient of 2 within their standard errors, and the CSV carries the fit as fitted.
TEST(MeasurementSessionTest, TheHillFitFindsTubocurarinesConstantsAndTheCsvCarriesIt) {
    testing::DirectSweeps sweeps;
    sweeps.Random.UniformSeed = 5;
    sweeps.Model.CaOut = 1.0f;
    sweeps.Model.MgOut = 2.5f;
    sweeps.Inputs.Mode = StimulusMode::Nerve;
    const size_t tub = DrugIndex(*FindDrug("tubocurarine"));
    const double kd = Drugs()[tub].DefaultKd;
    for (float dose : {0.0f, 1e-7f, 2.5e-7f, 5e-7f, 1e-6f, 2e-6f}) {
        sweeps.Model.TubConc = dose;
        for (int i = 0; i < 10; ++i)
            sweeps.Sweep(0.012f);
    }
    MeasurementSession session(sweeps.Model);
    session.setRecords(sweeps.Records);
    PlotRequest request;
    request.Y = MeasuredQuantity::EvokedAmplitude;
    request.X = ConditionQuantity::Drug(tub);
    request.LogX = true;
    const PlotData plot = session.plot(request);
    ASSERT_TRUE(plot.Hill);
    const HillFit& h = *plot.Hill;
    EXPECT_EQ(h.Points, 60);
    EXPECT_GT(h.Log10Ec50SE, 0.0);
    EXPECT_LT(h.Log10Ec50SE, 0.1);
    EXPECT_LT(std::fabs(std::log10(h.Ec50 / kd)), 2 * h.Log10Ec50SE)
        << h.Ec50 << " +- " << h.Log10Ec50SE << " (log10)";
    EXPECT_GT(h.HillSE, 0.0);
    EXPECT_LT(std::fabs(h.Hill - 2.0), 2 * h.HillSE) << h.Hill << " +- " << h.HillSE;

    const std::string csv = PlotFitCsv(plot, request.X);
    const auto value = [&csv](const std::string& caption) {
        const size_t at = csv.find("\n" + caption + ",");
        return at == std::string::npos
                   ? std::string("(missing)")
                   : csv.substr(at + caption.size() + 2,
                                csv.find('\n', at + 1) - at - caption.size() - 2);
    };
    EXPECT_EQ(csv.rfind("Quantity,Value\nPlot,EPP (mV) against Tubocurarine (M)\n", 0), 0u) << csv;
    EXPECT_EQ(value("IC50 (M)"), FormatPlainReal(h.Ec50));
    EXPECT_EQ(value("SE of log10 IC50"), FormatPlainReal(h.Log10Ec50SE));
    EXPECT_EQ(value("Hill coefficient"), FormatPlainReal(h.Hill));
    EXPECT_EQ(value("SE of Hill coefficient"), FormatPlainReal(h.HillSE));
    EXPECT_EQ(value("Top (mV)"), FormatPlainReal(h.Top));
    EXPECT_EQ(value("Points"), "60");
    EXPECT_LT(std::stod(value("IC50 one SE below (M)")), h.Ec50);
    EXPECT_GT(std::stod(value("IC50 one SE above (M)")), h.Ec50);

    // A drug's plot without enough concentrations says why; a plot that is no dose series
    // adds nothing.
    std::vector<SessionRecord> two(sweeps.Records.begin(), sweeps.Records.begin() + 20);
    session.setRecords(two);
    const std::string none = PlotFitCsv(session.plot(request), request.X);
    EXPECT_NE(none.find("\nHill fit,No Hill fit: it needs"), std::string::npos) << none;
    request.Y = MeasuredQuantity::RestingPotential;
    request.X = ConditionQuantity::KOut;
    EXPECT_EQ(PlotFitCsv(session.plot(request), request.X), "");
}

}  // namespace
}  // namespace talvane
