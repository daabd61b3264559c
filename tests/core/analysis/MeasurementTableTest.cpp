/*
 * These tests fix the exact CSV text, plot points and row selection computed from hand-built
 * recordings, so a changed label, column order or number format shows up as a failed comparison.
 * Small builders supply the input: one makes the bath conditions, one a measurement, and one joins
 * them into a three-record table that the CSV and selection tests reuse. Each test gets fresh
 * copies and no mutable state is shared, so the tests can run in any order. Missing data is
 * covered throughout, mostly as an empty cell or a skipped row.
 */
#include "core/analysis/MeasurementTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace talvane {
namespace {

// Fields not set here, such as the other drug concentrations, must default to zero, because the
// expected CSV lines print 0 for them.
RecordConditions LowCalciumBath() {
    RecordConditions c;
    c.NaOut = 150;
    c.KOut = 2.5f;
    c.ClOut = 150;
    c.CaOut = 0.5f;
    c.MgOut = 5;
    // The index follows the order of the drug columns in the table header: 0 is the first drug
    // column and 3 the fourth.
    c.DrugConc[0] = 1e-6f;  // tubocurarine
    c.DrugConc[3] = 2e-5f;  // neostigmine
    c.Stimulus = StimulusMode::Nerve;
    c.StimAmplitude = 2;
    c.StimDuration = 0.1f;
    return c;
}

// Amplitude is derived from the other arguments, so a row cannot contradict itself: a peak of -72
// over a rest of -80.5 gives 8.5. An empty half decay becomes an empty CSV cell.
RecordMeasurement Measured(double rest, double sd, double peak, double peakTime,
                           std::optional<double> halfDecay) {
    RecordMeasurement m;
    m.RestingPotential = rest;
    m.NoiseSD = sd;
    m.Peak = peak;
    m.PeakTime = peakTime;
    m.Amplitude = peak - rest;
    m.HalfDecayTime = halfDecay;
    return m;
}

// Record 3 with its conditions, record 4 loaded from a file, record 5 unreadable.
MeasurementTable ThreeRows() {
    MeasurementTable table;
    table.Rows.push_back(
        {3, true, Measured(-80.5, 0.25, -72, 0.5, std::nullopt), LowCalciumBath()});
    table.Rows.push_back({4, true, Measured(-84, 0.1, -81.5, 0.25, 1.0), std::nullopt});
    table.Rows.push_back({5, false, {}, std::nullopt});
    return table;
}

// The diaminopyridine label is quoted because its name contains a comma, which would otherwise
// split it into two columns. There is no trailing newline, so a test can append a further column
// name.
const std::string kTableHeader =
    "Record,Resting potential (mV),Noise SD (mV),Peak (mV),Peak time (ms),Amplitude (mV),"
    "Half decay time (ms),Stimulus,Stimulus amplitude (nA),Stimulus duration (ms),"
    "Na+ out (mM),K+ out (mM),Cl- out (mM),Ca2+ out (mM),Mg2+ out (mM),Tubocurarine (M),"
    "Tetrodotoxin (M),Mu-Conotoxin (M),Neostigmine (M),\"3,4-diaminopyridine (M)\","
    "Suxamethonium (M)";

TEST(MeasurementTableTest, TableCsvHasOneLinePerRecordWithItsConditions) {
    // Rows without conditions carry the note in the Stimulus column and then empty cells, keeping
    // as many columns as the header. Concentrations are stored as floats but must print in short
    // form, 0.00002 rather than the long digits of the widened value.
    EXPECT_EQ(MeasurementTableCsv(ThreeRows()),
              kTableHeader + "\n" +
                  "3,-80.5,0.25,-72,0.5,8.5,,nerve,2,0.1,150,2.5,150,0.5,5,1e-06,0,0,0.00002,0,0\n"
                  "4,-84,0.1,-81.5,0.25,2.5,1,conditions not recorded,,,,,,,,,,,,,\n"
                  "5,,,,,,,conditions not recorded,,,,,,,,,,,,,\n");
}

TEST(MeasurementTableTest, TableCsvMarksTheFailuresOfAnAnalysis) {
    QuantalRows rows;
    rows.RecordNums = {3, 4};
    QuantalAnalysis analysis;
    // Flags match record numbers by position, so record 3 gets "no" and record 4 "yes". Record 5
    // is not among the rows and its Failure cell stays empty.
    analysis.IsFailure = {false, true};
    const std::string csv = MeasurementTableCsv(ThreeRows(), &rows, &analysis);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), kTableHeader + ",Failure");
    // The newlines at both ends of the search text make it match a whole line, not part of a
    // longer one.
    EXPECT_NE(csv.find("\n3,-80.5,0.25,-72,0.5,8.5,,nerve,2,0.1,150,2.5,150,0.5,5,1e-06,0,0,"
                       "0.00002,0,0,no\n"),
              std::string::npos);
    EXPECT_NE(csv.find("\n4,-84,0.1,-81.5,0.25,2.5,1,conditions not recorded,,,,,,,,,,,,,,yes\n"),
              std::string::npos);
    EXPECT_NE(csv.find("\n5,,,,,,,conditions not recorded,,,,,,,,,,,,,,\n"), std::string::npos);
}

TEST(MeasurementTableTest, StatisticsCsv) {
    // The values are not all consistent with each other: ln(4/2) is about 0.69, yet FailuresM is
    // 0.75. The output must therefore repeat the stored fields, not recompute them. The estimate
    // by CV is left unset and gives an empty value.
    QuantalAnalysis a;
    a.Threshold = 0.5;
    a.N = 4;
    a.Failures = 2;
    a.Mean = 1.5;
    a.SD = 2;
    a.CV = 1.25;
    a.FailuresM = 0.75;
    a.MiniatureAmplitude = 2;
    a.DirectM = 0.75;
    ExpectedRelease expected{0.001, 75, 0.075, false, true};
    // Three edges bound two bins, so there is one count fewer than there are edges.
    Histogram h{{0, 2, 4}, {2, 2}};
    EXPECT_EQ(StatisticsCsv(a, expected, h),
              "Quantity,Value\n"
              "Records (N),4\n"
              "Failure threshold (mV),0.5\n"
              "Failures (N0),2\n"
              "Mean amplitude (mV) with failures as 0,1.5\n"
              "SD of amplitude (mV),2\n"
              "CV of amplitude,1.25\n"
              "m by failures ln(N/N0),0.75\n"
              "m by CV 1/CV^2 over all records,\n"
              "Miniature amplitude (mV),2\n"
              "m direct mean EPP / mean MEPP,0.75\n"
              "Expected release probability p,0.001\n"
              "Expected release sites n,75\n"
              "Expected m = p x n,0.075\n"
              "Nerve conduction blocked,no\n"
              "\n"
              "Bin from (mV),Bin to (mV),Count\n"
              "0,2,2\n"
              "2,4,2\n");

    // Without an expected release or histogram bins, both sections disappear and the direct
    // estimate is the last line. That line is 31 characters long including its newline, hence the
    // offset.
    const std::string bare = StatisticsCsv(QuantalAnalysis{}, std::nullopt, Histogram{});
    EXPECT_EQ(bare.find("Expected"), std::string::npos);
    EXPECT_EQ(bare.find("Bin from"), std::string::npos);
    EXPECT_EQ(bare.substr(bare.size() - 31), "m direct mean EPP / mean MEPP,\n");
}

// The records differ in length on purpose, so the shorter one runs out of samples first. A step of
// 1e-5 s appears as 0.010 ms in the time column.
std::vector<RecordValues> TwoRecords() {
    return {{2, 1e-5f, {-80, -79.5, -79}}, {7, 1e-5f, {-60.25, -60}}};
}

TEST(MeasurementTableTest, RecordsCsvHasTimeThenOneColumnPerRecord) {
    RecordConditionsList conditions;
    // Only record 2 gets conditions; record 7 shows the note in the Stimulus row and empty cells
    // below it.
    conditions.Set(2, LowCalciumBath());
    EXPECT_EQ(RecordsCsv(TwoRecords(), conditions, false),
              "Time (ms),Record 2,Record 7\n"
              "0.000,-80,-60.25\n"
              "0.010,-79.5,-60\n"
              "0.020,-79,\n");
    EXPECT_EQ(RecordsCsv(TwoRecords(), conditions, true),
              "Time (ms),Record 2,Record 7\n"
              "Stimulus,nerve,conditions not recorded\n"
              "Stimulus amplitude (nA),2,\n"
              "Stimulus duration (ms),0.1,\n"
              "Na+ out (mM),150,\n"
              "K+ out (mM),2.5,\n"
              "Cl- out (mM),150,\n"
              "Ca2+ out (mM),0.5,\n"
              "Mg2+ out (mM),5,\n"
              "Tubocurarine (M),1e-06,\n"
              "Tetrodotoxin (M),0,\n"
              "Mu-Conotoxin (M),0,\n"
              "Neostigmine (M),0.00002,\n"
              "\"3,4-diaminopyridine (M)\",0,\n"
              "Suxamethonium (M),0,\n"
              "0.000,-80,-60.25\n"
              "0.010,-79.5,-60\n"
              "0.020,-79,\n");
    // With no records, the row labels remain but have no value columns, and no time rows follow.
    EXPECT_EQ(RecordsCsv({}, conditions, true), "Time (ms)\nStimulus\n" +
                                                    std::string("Stimulus amplitude (nA)\n") +
                                                    "Stimulus duration (ms)\nNa+ out (mM)\n"
                                                    "K+ out (mM)\nCl- out (mM)\nCa2+ out (mM)\n"
                                                    "Mg2+ out (mM)\nTubocurarine (M)\n"
                                                    "Tetrodotoxin (M)\nMu-Conotoxin (M)\n"
                                                    "Neostigmine (M)\n\"3,4-diaminopyridine (M)\"\n"
                                                    "Suxamethonium (M)\n");
}

TEST(MeasurementTableTest, PlotPointsPairAMeasurementWithACondition) {
    MeasurementTable table;
    RecordConditions bath = LowCalciumBath();
    table.Rows.push_back({1, true, Measured(-100, 0.1, -99, 0, std::nullopt), bath});
    // Earlier rows hold their own copy of the bath, so changing it here affects only the rows
    // added afterwards.
    bath.KOut = 0;
    table.Rows.push_back({2, true, Measured(-50, 0.1, -49, 0, std::nullopt), bath});
    table.Rows.push_back({3, true, Measured(-70, 0.1, -69, 0, std::nullopt), std::nullopt});
    table.Rows.push_back({4, false, {}, bath});
    bath.KOut = 10;
    // This row counts as measured and has conditions, but its resting potential was never set, so
    // it must be dropped for the missing value alone.
    table.Rows.push_back({5, true, RecordMeasurement{}, bath});

    std::vector<PlotPoint> points =
        ExtractPlot(table, MeasuredQuantity::RestingPotential, ConditionQuantity::KOut, false);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].X, 2.5);
    EXPECT_EQ(points[0].Y, -100.0);
    EXPECT_EQ(points[0].RecordNum, 1);
    EXPECT_EQ(points[1].X, 0.0);
    EXPECT_EQ(points[1].RecordNum, 2);

    points = ExtractPlot(table, MeasuredQuantity::RestingPotential, ConditionQuantity::KOut, true);
    ASSERT_EQ(points.size(), 1u);  // log10 of 0 K+ has no place on the axis
    EXPECT_EQ(points[0].X, std::log10(2.5));

    points = ExtractPlot(table, MeasuredQuantity::Amplitude, ConditionQuantity::Neostigmine, false);
    ASSERT_EQ(points.size(), 2u);
    // 2e-5 has no exact binary form, so the expected value must be the float widened to double;
    // the plain double literal would differ.
    EXPECT_EQ(points[0].X, static_cast<double>(2e-5f));
    EXPECT_EQ(points[0].Y, 1.0);
}

TEST(MeasurementTableTest, NernstLineIsStraightAgainstLog10Potassium) {
    // Three points spaced evenly in log10 between 1 and 100 fall at 1, 10 and 100, so X is 0, 1
    // and 2. The 0.025 V factor becomes 25 mV, giving about -115.1, -57.6 and 0 mV.
    const std::vector<PlotPoint> line = NernstLine(0.025, 100, 1, 100, 3);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0].X, 0.0);
    EXPECT_EQ(line[1].X, 1.0);
    EXPECT_EQ(line[2].X, 2.0);
    EXPECT_NEAR(line[0].Y, 25.0 * std::log(0.01), 1e-9);
    EXPECT_NEAR(line[1].Y, 25.0 * std::log(0.1), 1e-9);
    EXPECT_NEAR(line[2].Y, 0.0, 1e-9);

    EXPECT_EQ(NernstLine(0.025, 100, 1, 100, 0).size(), 2u);  // at least the two ends
    // A zero concentration or a NaN factor leaves the logarithm or the product undefined, so the
    // result is an empty line instead of points that cannot be drawn.
    EXPECT_TRUE(NernstLine(0.025, 0, 1, 100, 2).empty());
    EXPECT_TRUE(NernstLine(0.025, 100, 0, 100, 2).empty());
    EXPECT_TRUE(NernstLine(std::nan(""), 100, 1, 100, 2).empty());
}

TEST(MeasurementTableTest, QuantalRowsAreTheMeasuredNerveRecords) {
    MeasurementTable table = ThreeRows();
    // With true, a record must be known to have nerve stimulation, which leaves only record 3.
    // Record 5 stays out in both modes because it was not measured.
    QuantalRows rows = SelectQuantalRows(table, true);
    EXPECT_EQ(rows.RecordNums, std::vector<int>{3});
    EXPECT_EQ(rows.Amplitudes, std::vector<double>{8.5});
    EXPECT_EQ(rows.NoiseSDs, std::vector<double>{0.25});
    rows = SelectQuantalRows(table, false);  // also records whose stimulus is unknown
    EXPECT_EQ(rows.RecordNums, (std::vector<int>{3, 4}));
}

// Several of these strings also appear in the expected CSV text above, so rewording one breaks
// those tests too; "none" and "muscle" are checked only here.
TEST(MeasurementTableTest, Labels) {
    EXPECT_EQ(StimulusName(StimulusMode::None), "none");
    EXPECT_EQ(StimulusName(StimulusMode::Nerve), "nerve");
    EXPECT_EQ(StimulusName(StimulusMode::Muscle), "muscle");
    EXPECT_EQ(QuantityLabel(MeasuredQuantity::HalfDecayTime), "Half decay time (ms)");
    EXPECT_EQ(ConditionLabel(ConditionQuantity::CaOut), "Ca2+ out (mM)");
    EXPECT_EQ(kConditionsNotRecorded, "conditions not recorded");
}

}  // namespace
}  // namespace talvane
