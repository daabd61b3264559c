/*
 * Compares the whole text that RecordsCsv returns for two short records with the expected lines:
 * first without conditions, then with them, then with a decimal comma. The conditions list grows
 * during the test. Record 7 has none until the coded set is added, so the order of the Set calls
 * decides what each comparison sees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/analysis/MeasurementExport.h"

namespace talvane {
namespace {

// Record 2 has one sample more than record 7, so the last row must end in an empty cell. The
// sample interval of 1e-5 s gives the times 0.000, 0.010 and 0.020 ms.
std::vector<RecordValues> TwoRecords() {
    // Values as the program holds them: single-precision numbers of mV.
    return {{2, 1e-5f, {-80, -79.5, static_cast<double>(-84.1552734375f)}},
            {7, 1e-5f, {-60.25, static_cast<double>(0.13f)}}};
}

TEST(RecordsCsv, WritesEachValueAsTheShortestTextOfItsFloatUnderAHeadingWithUnits) {
    RecordConditionsList conditions;
    RecordConditions bath;
    bath.NaOut = 150, bath.KOut = 2.5f, bath.ClOut = 150, bath.CaOut = 0.5f, bath.MgOut = 5;
    bath.DrugConc[0] = 1e-6f;
    bath.Stimulus = StimulusMode::Nerve;
    bath.StimAmplitude = 2, bath.StimDuration = 0.1f;
    conditions.Set(2, bath);

    EXPECT_EQ(RecordsCsv(TwoRecords(), conditions, false),
              "Time (ms),Record 2 (mV),Record 7 (mV)\n"
              "0.000,-80,-60.25\n"
              "0.010,-79.5,0.13\n"
              "0.020,-84.15527,\n");
    const std::string withConditions = RecordsCsv(TwoRecords(), conditions, true);
    // Cut before the first ion row, so only the headings and the stimulus rows are compared here.
    EXPECT_EQ(withConditions.substr(0, withConditions.find("Na+")),
              "Time (ms),Record 2 (mV),Record 7 (mV)\n"
              "Stimulus,nerve,conditions not recorded\n"
              "Stimulus amplitude (nA),2,\n"
              "Stimulus duration (ms),0.1,\n");
    EXPECT_NE(withConditions.find("\nTubocurarine (M),1e-06,\n"), std::string::npos)
        << withConditions;

    // A record of a coded exercise: its labels, and nothing for the ions it hides.
    RecordConditions coded = bath;
    coded.Labels = {"Drug X", "Solution B"};
    // NaN marks a value that is not to be shown: record 7's cell in the K+ row must stay empty.
    coded.KOut = std::nanf("");
    conditions.Set(7, coded);
    const std::string withLabels = RecordsCsv(TwoRecords(), conditions, true);
    EXPECT_NE(withLabels.find("Stimulus,nerve,nerve\nExercise,,Drug X + Solution B\n"),
              std::string::npos)
        << withLabels;
    EXPECT_NE(withLabels.find("\nK+ out (mM),2.5,\n"), std::string::npos) << withLabels;
    EXPECT_EQ(withConditions.find("Exercise"), std::string::npos);

    // With a decimal comma the cells are separated by ";".
    EXPECT_EQ(RecordsCsv(TwoRecords(), conditions, false, ','),
              "Time (ms);Record 2 (mV);Record 7 (mV)\n"
              "0,000;-80;-60,25\n"
              "0,010;-79,5;0,13\n"
              "0,020;-84,15527;\n");
}

}  // namespace
}  // namespace talvane
