/*
 * Checks the drug and ion tables together with the lookups, validity rules and Nernst calculation
 * built on them. The entries hold pointers to TModel members, so the tests read and write
 * concentrations through an entry and compare the result with a model set to its defaults. A
 * drug's position in the table also serves as its index in a record's conditions and in the plot's
 * axes, which makes the order part of what is checked. Small case tables drive most tests, with
 * the failing case printed beside the expectation.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/analysis/PlotData.h"
#include "core/app/ConditionsFile.h"
#include "core/app/ConditionsText.h"
#include "core/display/StatusPanel.h"
#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/model/Model.h"

namespace talvane {
namespace {

TModel DefaultModel() {
    TModel model;
    SetModelDefaults(model);
    return model;
}

// Position matters as well as content: entry i of Drugs() is compared with row i here, so
// inserting or moving a drug means editing this table at the same place.
TEST(Drugs, TableInMenuOrder) {
    const struct {
        const char* caption;
        const char* label;
        const char* name;
        const char* shortName;
        float TModel::*conc;
        float TModel::*kd;
        float kdValue;
    } expected[] = {
        {"Tubocurarine", "Tubocurarine", "tubocurarine", "tub", &TModel::TubConc, &TModel::TubKd,
         5e-7f},
        {"Tetrodotoxin", "Tetrodotoxin", "tetrodotoxin", "ttx", &TModel::TTXConc, &TModel::TTXKd,
         1e-7f},
        {"Mu-Conotoxin", "Mu-Conotoxin", "conotoxin", "ctx", &TModel::CTXConc, &TModel::CTXKd,
         2.5e-7f},
        {"Neostigmine", "Neostigmine", "neostigmine", "neo", &TModel::NEOConc, &TModel::NEOKd,
         2e-7f},
        {"3,4 Diaminopyridine", "3,4-diaminopyridine", "diaminopyridine", "dap", &TModel::DAPConc,
         &TModel::DAPKd, 1e-6f},
        {"Suxamethonium", "Suxamethonium", "suxamethonium", "sux", &TModel::SUXConc, &TModel::SUXKd,
         1e-6f},
    };
    const TModel model = DefaultModel();
    // A fatal check, because the loop below indexes `expected` by the size of Drugs() and would
    // read past its end if the catalogue were longer.
    ASSERT_EQ(Drugs().size(), std::size(expected));
    for (size_t i = 0; i < Drugs().size(); ++i) {
        const DrugInfo& drug = Drugs()[i];
        EXPECT_EQ(drug.MenuCaption, expected[i].caption);
        EXPECT_EQ(drug.DialogLabel, expected[i].label);
        EXPECT_EQ(drug.Name, expected[i].name);
        EXPECT_EQ(drug.ShortName, expected[i].shortName);
        EXPECT_EQ(drug.Conc, expected[i].conc) << drug.Name;
        EXPECT_EQ(drug.Kd, expected[i].kd) << drug.Name;
        // Kd is a pointer to a member, so it gives a value only when applied to a model; here that
        // value is the default half-effect concentration, compared exactly as a float.
        EXPECT_EQ(model.*drug.Kd, expected[i].kdValue) << drug.Name;
    }
}

// A query has to match the whole Name or ShortName apart from case. "tubo" lies between "tub" and
// "tubocurarine" and finds nothing, and "dap " fails because the trailing blank is not trimmed.
TEST(Drugs, FindByNameOrShortNameIgnoringCase) {
    const struct {
        const char* query;
        const char* found;  // Name, or nullptr
    } cases[] = {
        {"tubocurarine", "tubocurarine"},
        {"TUB", "tubocurarine"},
        {"TTX", "tetrodotoxin"},
        {"Tetrodotoxin", "tetrodotoxin"},
        {"ctx", "conotoxin"},
        {"Conotoxin", "conotoxin"},
        {"Neo", "neostigmine"},
        {"DAP", "diaminopyridine"},
        {"diaminopyridine", "diaminopyridine"},
        {"SuxaMethonium", "suxamethonium"},
        {"3,4 Diaminopyridine", nullptr},  // a caption is not a name
        {"Mu-Conotoxin", nullptr},         //
        {"tubo", nullptr},                 //
        {"tubx", nullptr},                 //
        {"", nullptr},                     //
        {"dap ", nullptr},
    };
    for (const auto& c : cases) {
        const DrugInfo* drug = FindDrug(c.query);
        if (c.found == nullptr) {
            EXPECT_EQ(drug, nullptr) << c.query;
        } else {
            // Fatal, since the next line dereferences the pointer.
            ASSERT_NE(drug, nullptr) << c.query;
            EXPECT_EQ(drug->Name, c.found);
        }
    }
}

// Compares whole models, so a field changed by mistake fails the test just as a drug left in the
// bath does. KOut and Vm are moved off their defaults first, which shows that washing out is not a
// reset of the preparation.
TEST(Drugs, RemoveAllDrugsWashesOutAndClearsDesensitisation) {
    TModel model = DefaultModel();
    for (const DrugInfo& drug : Drugs()) {
        model.*drug.Conc = 3e-6f;
    }
    model.SuxM = 0.4f;
    model.SuxH = 0.6f;
    model.KOut = 20.0f;
    model.Vm = -0.05f;

    TModel expected = model;
    for (const DrugInfo& drug : Drugs()) {
        expected.*drug.Conc = 0.0f;
    }
    // The state without suxamethonium is SuxM 0 and SuxH 1, the same pair the defaults give;
    // clearing both to 0 would be wrong.
    expected.SuxM = 0.0f;
    expected.SuxH = 1.0f;

    RemoveAllDrugs(model);
    EXPECT_TRUE(model == expected);
}

// Each drug of the catalogue reaches every list that names drugs: the command line's names,
// the status panel, the conditions file, the text of a record's conditions and the plot's
// axes, each in the drug's own words.
TEST(Drugs, EveryDrugOfTheCatalogueReachesEveryListOfDrugs) {
    const TModel defaults = DefaultModel();
    // A working copy that is used up: every drug's axis is erased once found, so the count left at
    // the end reveals a surplus or repeated drug axis.
    std::vector<ConditionQuantity> axes = PlotConditions();
    for (size_t d = 0; d < Drugs().size(); ++d) {
        const DrugInfo& drug = Drugs()[d];
        const std::string name(drug.Name);
        // Addresses are compared, not contents: FindDrug has to return a pointer into the table
        // itself, and DrugIndex relies on the same entry to give back d.
        EXPECT_EQ(FindDrug(drug.Name), &drug) << name;
        EXPECT_EQ(FindDrug(drug.ShortName), &drug) << name;
        EXPECT_EQ(DrugIndex(drug), d);
        EXPECT_EQ(defaults.*drug.Conc, 0.0f) << name;
        EXPECT_GT(defaults.*drug.Kd, 0.0f) << name;

        // Only this one drug differs from the defaults, which is why the panel is expected to give
        // exactly one line.
        TModel bath = defaults;
        bath.*drug.Conc = 2.5e-7f;
        const std::vector<std::string> status = StatusPanelLines(bath, defaults, '.');
        ASSERT_EQ(status.size(), 1u) << name;
        // The exponent is written with three digits, so 2.5e-7 reads 2.5E-007.
        EXPECT_TRUE(status[0].ends_with("= 2.5E-007M")) << status[0];

        const RecordConditions c = RecordConditions::Capture(bath, StimulusMode::Nerve);
        EXPECT_EQ(c.DrugConc[d], 2.5e-7f) << name;
        const JsonValue json = ConditionsToJson(c);
        // The key in the file is the drug's Name plus "_M", so renaming a drug also changes the
        // file format. The check is fatal because the next line dereferences the result.
        ASSERT_NE(json.find(name + "_M"), nullptr) << name;
        EXPECT_EQ(json.find(name + "_M")->asFloat(), 2.5e-7f) << name;
        // This text is in micromolar, so 2.5e-7 M appears as 0.25, after the dialog's label and
        // not the menu caption.
        EXPECT_NE(ConditionsDrugsText(c, '.').find(std::string(drug.DialogLabel) + " 0.25 \u00B5M"),
                  std::string::npos)
            << name;

        const auto axis = std::find(axes.begin(), axes.end(), ConditionQuantity::Drug(d));
        ASSERT_NE(axis, axes.end()) << name;
        EXPECT_EQ(ConditionLabel(*axis), std::string(drug.DialogLabel) + " (M)");
        EXPECT_EQ(ConditionValue(c, *axis), 2.5e-7f) << name;
        // Erasing invalidates the iterator, so this has to follow the last use of `axis`.
        axes.erase(axis);
    }
    // The rest of the axes are the ions, the stimulus and the record number.
    EXPECT_EQ(axes.size(), Ions().size() + 3);
}

// Ca and Mg have no internal concentration, hence the null In and the charge of 0. Code that walks
// the table must test In before applying it to a model.
TEST(Ions, TableAndLookup) {
    ASSERT_EQ(Ions().size(), 5u);
    const struct {
        const char* name;
        float TModel::*out;
        float TModel::*in;
        int charge;
    } expected[] = {{"Na", &TModel::NaOut, &TModel::NaIn, 1},
                    {"K", &TModel::KOut, &TModel::KIn, 1},
                    {"Cl", &TModel::ClOut, &TModel::ClIn, -1},
                    {"Ca", &TModel::CaOut, nullptr, 0},
                    {"Mg", &TModel::MgOut, nullptr, 0}};
    for (size_t i = 0; i < Ions().size(); ++i) {
        EXPECT_EQ(Ions()[i].Name, expected[i].name);
        EXPECT_EQ(Ions()[i].Out, expected[i].out);
        EXPECT_EQ(Ions()[i].In, expected[i].in);
        EXPECT_EQ(Ions()[i].Charge, expected[i].charge);
        EXPECT_EQ(FindIon(expected[i].name), &Ions()[i]);
    }
    EXPECT_EQ(FindIon("na"), &Ions()[0]);
    EXPECT_EQ(FindIon("CL"), &Ions()[2]);
    EXPECT_EQ(FindIon("mG"), &Ions()[4]);
    // As with drugs, a longer text that merely begins with a symbol is no match, and neither is
    // the element's full name.
    EXPECT_EQ(FindIon("Kx"), nullptr);
    EXPECT_EQ(FindIon("Sodium"), nullptr);
    EXPECT_EQ(FindIon(""), nullptr);
}

// Na and Cl must be above zero, because their Nernst potential takes the logarithm of a ratio; Ca
// and Mg may be absent, so 0 is accepted for them. There is no lower threshold beyond that (1e-9
// passes for Na), and NaN and infinity are refused.
TEST(Ions, UsableConcentrations) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const IonInfo& na = *FindIon("Na");
    const IonInfo& cl = *FindIon("Cl");
    const IonInfo& ca = *FindIon("Ca");
    const IonInfo& mg = *FindIon("Mg");
    const struct {
        const IonInfo& ion;
        double mM;
        bool usable;
    } cases[] = {{na, 145.0, true}, {na, 0.0, false},  {na, -1.0, false}, {na, 1e-9, true},
                 {na, nan, false},  {na, inf, false},  {cl, 0.0, false},  {ca, 0.0, true},
                 {ca, 2.0, true},   {ca, -0.1, false}, {mg, 0.0, true},   {mg, nan, false},
                 {mg, inf, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsUsableConcentration(c.ion, c.mM), c.usable) << c.ion.Name << " " << c.mM;
    }
}

// Rounds as the expected texts do, to one decimal, so results are compared as strings without a
// tolerance.
std::string Millivolts(double volts) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 1000.0 * volts);
    return text;
}

TEST(Ions, NernstPotentialsOfTheIonDialog) {
    // RT/F at 20 degrees Celsius is about 25.26 mV. For Na, 25.26 x ln(145 / 12) = 62.95, shown as
    // 63.0; for Cl the charge of -1 turns 25.26 x ln(110 / 4) = 83.7 into -83.7.
    const double rtf = RtOverF(20.0);
    const struct {
        double out;
        double in;
        int charge;
        const char* shown;  // mV to one decimal
    } cases[] = {{145.0, 12.0, 1, "63.0"},  {5.0, 140.0, 1, "-84.2"}, {110.0, 4.0, -1, "-83.7"},
                 {110.0, 3.9, -1, "-84.4"}, {150.0, 12.0, 1, "63.8"}, {20.0, 140.0, 1, "-49.2"},
                 {55.0, 4.0, -1, "-66.2"}};
    for (const auto& c : cases) {
        double volts = 0.0;
        ASSERT_TRUE(NernstPotential(rtf, c.out, c.in, c.charge, volts)) << c.shown;
        EXPECT_EQ(Millivolts(volts), c.shown);
    }
}

TEST(Ions, NernstPotentialUndefinedLeavesTheResult) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double out;
        double in;
    } cases[] = {{0.0, 140.0}, {5.0, 0.0},   {-5.0, -140.0}, {nan, 140.0},
                 {5.0, nan},   {inf, 140.0}, {5.0, inf}};
    // The pair -5 and -140 has a positive ratio whose logarithm exists, so the sign of the
    // concentrations has to be tested and not just that of the ratio.
    for (const auto& c : cases) {
        // An arbitrary start value: if it is still there after the call, the failed calculation
        // did not write to its output.
        double volts = 7.0;
        EXPECT_FALSE(NernstPotential(0.0252645, c.out, c.in, 1, volts)) << c.out << " " << c.in;
        EXPECT_EQ(volts, 7.0);
    }
}

}  // namespace
}  // namespace talvane
