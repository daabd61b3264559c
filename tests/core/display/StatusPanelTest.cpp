/*
 * Checks which text lines StatusPanelLines returns for a model compared with a set of defaults.
 * Each test builds the defaults, changes a copy of them and compares the returned lines, so a line
 * stands for a field whose value differs from its default. The tests cover the text for single
 * fields, the order of several lines, fields that give no line, and lines that vanish when the
 * value goes back. Nothing is shared between tests, because each one builds its own models.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/display/StatusPanel.h"
#include "core/model/Drugs.h"
#include "core/model/Model.h"

namespace talvane {
namespace {

using Lines = std::vector<std::string>;

TModel DefaultPreparation() {
    TModel model;
    SetModelDefaults(model);
    return model;
}

TEST(StatusPanel, ListsNothingAtTheDefaults) {
    const TModel defaults = DefaultPreparation();
    EXPECT_EQ(StatusPanelLines(defaults, defaults, '.'), Lines{});
}

// A pointer to member selects the field, so one test body serves drugs and ions alike. The
// separator is the decimal mark expected in the line: 2.5e-7 gives "2.5E-007M" with a point and
// "2,5E-007M" with a comma.
struct SingleChange {
    float TModel::*field;
    float value;
    char separator;
    const char* line;
};

class StatusPanelLine : public ::testing::TestWithParam<SingleChange> {};

TEST_P(StatusPanelLine, FormatsTheChangedField) {
    const SingleChange& change = GetParam();
    const TModel defaults = DefaultPreparation();
    TModel model = defaults;
    // Member access binds tighter than the pointer-to-member operator, so this reads as
    // model.*(change.field) and needs no parentheses.
    model.*change.field = change.value;
    EXPECT_EQ(StatusPanelLines(model, defaults, change.separator), Lines{change.line});
}

INSTANTIATE_TEST_SUITE_P(
    EachField, StatusPanelLine,
    ::testing::Values(SingleChange{&TModel::TubConc, 5e-7f, '.', "Tub= 5E-007M"},
                      SingleChange{&TModel::TTXConc, 1e-7f, '.', "TTX= 1E-007M"},
                      SingleChange{&TModel::CTXConc, 2.5e-7f, '.', "CTX= 2.5E-007M"},
                      SingleChange{&TModel::CTXConc, 2.5e-7f, ',', "CTX= 2,5E-007M"},
                      SingleChange{&TModel::DAPConc, 1e-4f, '.', "DAP= 0.0001M"},
                      SingleChange{&TModel::SUXConc, 1.5e-6f, '.', "SUX= 1.5E-006M"},
                      SingleChange{&TModel::NEOConc, 0.5f, '.', "NEO= 0.5M"},
                      SingleChange{&TModel::NaOut, 150.0f, '.', "[Na]= 150.0M"},
                      SingleChange{&TModel::KOut, 10.0f, '.', "[K]= 10.0M"},
                      SingleChange{&TModel::CaOut, 0.5f, ',', "[Ca]= 0,5M"},
                      SingleChange{&TModel::MgOut, 4.0f, '.', "[Mg]= 4.0M"},
                      // Exact comparison: the nearest float above 5 mM is a change.
                      SingleChange{&TModel::KOut, std::nextafter(5.0f, 6.0f), '.', "[K]= 5.0M"}));

// The fields are assigned in the reverse of the expected order, so the result cannot merely follow
// the order of assignment.
TEST(StatusPanel, ListsDrugsBeforeIonsInTheTablesOrder) {
    const TModel defaults = DefaultPreparation();
    TModel model = defaults;
    model.MgOut = 2;
    model.CaOut = 4;
    model.KOut = 10;
    model.NaOut = 100;
    model.NEOConc = 2e-7f;
    model.SUXConc = 1e-6f;
    model.DAPConc = 1e-4f;
    model.CTXConc = 2.5e-7f;
    model.TTXConc = 1e-7f;
    model.TubConc = 5e-7f;
    EXPECT_EQ(
        StatusPanelLines(model, defaults, '.'),
        (Lines{"Tub= 5E-007M", "TTX= 1E-007M", "CTX= 2.5E-007M", "DAP= 0.0001M", "SUX= 1E-006M",
               "NEO= 2E-007M", "[Na]= 100.0M", "[K]= 10.0M", "[Ca]= 4.0M", "[Mg]= 2.0M"}));
}

TEST(StatusPanel, ListsNeitherChlorideNorInternalConcentrationsNorTemperature) {
    const TModel defaults = DefaultPreparation();
    TModel model = defaults;
    model.ClOut = 55;
    model.ClIn = 3.92857f;
    model.NaIn = 20;
    model.KIn = 100;
    model.Temperature = 30;
    model.RTF = 0.026f;
    EXPECT_EQ(StatusPanelLines(model, defaults, '.'), Lines{});
}

TEST(StatusPanel, DropsALineWhenTheValueReturnsToItsDefault) {
    const TModel defaults = DefaultPreparation();
    TModel model = defaults;
    model.TTXConc = 1e-7f;
    model.NaOut = 100;
    ASSERT_EQ(StatusPanelLines(model, defaults, '.'), (Lines{"TTX= 1E-007M", "[Na]= 100.0M"}));

    // 145 equals the default of NaOut, so its line goes while the TTX line stays; 0 does the same
    // for TTXConc below.
    model.NaOut = 145;
    EXPECT_EQ(StatusPanelLines(model, defaults, '.'), Lines{"TTX= 1E-007M"});
    model.TTXConc = 0;
    EXPECT_EQ(StatusPanelLines(model, defaults, '.'), Lines{});
}

TEST(StatusPanel, RemoveAllDrugsLeavesOnlyTheIonLines) {
    const TModel defaults = DefaultPreparation();
    TModel model = defaults;
    model.TubConc = 5e-7f;
    model.SUXConc = 1e-6f;
    model.KOut = 10;
    // Clears both drug concentrations but must leave KOut at 10, which is why one ion line
    // remains.
    RemoveAllDrugs(model);
    EXPECT_EQ(StatusPanelLines(model, defaults, '.'), Lines{"[K]= 10.0M"});
}

}  // namespace
}  // namespace talvane
