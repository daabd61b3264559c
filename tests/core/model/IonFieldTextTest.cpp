/*
 * Tests the text side of the ion dialog: concentrations are turned into field texts, typed entries
 * are rewritten and give new reversal potentials, and the external values are finally stored in
 * the model. ConcentrationTexts has to run first, because UpdateReversalPotentials works on the
 * texts it produced. Updating leaves the model's concentrations alone; StoreExternalConcentrations
 * writes them, and only when no field is at fault. Two parameterised suites cover single edits and
 * refused entries, and whole-model comparisons catch side effects.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/model/IonFieldText.h"
#include "core/model/Ions.h"
#include "core/model/Model.h"

namespace talvane {
namespace {

// Indexes the text arrays and has to follow the order of the Ions() table. It is unscoped so that
// a row converts to an array index without a cast.
enum Row { kNa = 0, kK = 1, kCl = 2, kCa = 3, kMg = 4 };

TModel NormalComposition() {
    TModel model;
    SetModelDefaults(model);
    return model;
}

// The texts the dialog shows when it opens on `model`.
IonFieldTexts ShownTexts(TModel& model, char separator = '.') {
    // The order matters: the potentials are computed from the texts, so these must be filled in
    // before the update. The model is passed as non-const because the update also sets its
    // temperature and RTF.
    IonFieldTexts texts = ConcentrationTexts(model, separator);
    UpdateReversalPotentials(model, texts, separator);
    return texts;
}

// Concentrations carry a leading blank and their unit, and potentials a trailing blank as well. Ca
// and Mg have no internal concentration, so their internal and reversal fields stay empty.
TEST(IonFieldText, ShowsTheNormalComposition) {
    TModel model = NormalComposition();
    const IonFieldTexts texts = ShownTexts(model);
    EXPECT_EQ(texts.External, (std::array<std::string, 5>{" 145.0 mM", " 5.0 mM", " 110.0 mM",
                                                          " 2.0 mM", " 1.0 mM"}));
    EXPECT_EQ(texts.Internal,
              (std::array<std::string, 5>{" 12.0 mM", " 140.0 mM", " 4.0 mM", "", ""}));
    EXPECT_EQ(texts.Reversal,
              (std::array<std::string, 5>{" 63.0 mV ", " -84.2 mV ", " -83.7 mV ", "", ""}));
}

TEST(IonFieldText, ComputesChlorideFromTheInternalTextAsShown) {
    TModel model = NormalComposition();
    // 110 x 5 / 140 = 3.92857, which puts ECl at EK, -84.2 mV. The field shows 3.9, and 25.26 x
    // ln(110 / 3.9) gives 84.4, so the expected -84.4 proves that the rounded text was used and
    // not the model's value.
    model.ClIn = 3.92857f;  // chloride in equilibrium after a sweep
    const IonFieldTexts texts = ShownTexts(model);
    EXPECT_EQ(texts.Internal[kCl], " 3.9 mM");
    EXPECT_EQ(texts.Reversal[kCl], " -84.4 mV ");
}

TEST(IonFieldText, SetsTheTemperatureAndRtfAndNothingElse) {
    TModel model = NormalComposition();
    // Both values are deliberately off the 20-degree ones, so the test fails if the update merely
    // keeps what it finds.
    model.Temperature = 37;
    model.RTF = 0.0267f;
    model.ClIn = 3.92857f;
    TModel expected = model;
    expected.Temperature = 20;
    expected.RTF = static_cast<float>(RtOverF(20));

    // The typed 150 and 0 must not reach NaOut and KOut: `expected` keeps the old concentrations,
    // and the comparison covers the whole model. ClIn must also keep its unrounded value although
    // its text is rounded.
    IonFieldTexts texts = ConcentrationTexts(model, '.');
    texts.External[kNa] = "150";
    texts.External[kK] = "0";
    UpdateReversalPotentials(model, texts, '.');
    EXPECT_EQ(model, expected);
    EXPECT_NEAR(model.RTF, 0.0252645, 1e-7);
}

// With K+ fixed by an exercise, chloride's internal concentration and potential would give it
// away (a sweep sets ECl to EK): its potential stays empty, as K's own, while Na's is shown.
TEST(IonFieldText, NoPotentialIsShownThatAFixedIonDecides) {
    TModel model;
    SetModelDefaults(model);
    model.KOut = 10.0f;  // hidden
    // With KOut at 10, equilibrium means 110 x 10 / 140 = 7.86, about 7.9. Anyone who saw this
    // value or its potential could work back to the hidden K+.
    model.ClIn = 7.9f;   // after a sweep, at EK
    IonRows fixed{};
    fixed[kK] = true;
    // Fixing K hides the internal fields of both K and Cl, while nothing is hidden when no ion is
    // fixed.
    EXPECT_EQ(InternalsHidden(fixed), (IonRows{false, true, true, false, false}));
    EXPECT_EQ(InternalsHidden(IonRows{}), IonRows{});
    IonFieldTexts texts = ConcentrationTexts(model, '.');
    texts.External[kK] = "hidden";
    texts.External[kCl] = "55";
    UpdateReversalPotentials(model, texts, '.', fixed);
    EXPECT_EQ(texts.Reversal[kK], "");
    EXPECT_EQ(texts.Reversal[kCl], "");
    // Withholding the potential does not stop the external entry from being tidied: "55" still
    // gains its decimal and unit.
    EXPECT_EQ(texts.External[kCl], " 55.0 mM");
    EXPECT_EQ(texts.Reversal[kNa], " 63.0 mV ");
}

// One edit of one external field and what the dialog should show afterwards. `name` becomes part
// of the test's name, so it may hold only letters, digits and underscores and must be unique
// within the suite.
struct EnterCase {
    const char* name;
    Row row;
    const char* typed;
    char separator;
    const char* external;  // the field rewritten
    const char* reversal;  // the row's V.Rev field ("" when none or undefined)
};

class IonFieldEnter : public ::testing::TestWithParam<EnterCase> {};

TEST_P(IonFieldEnter, RewritesTheFieldAndItsPotential) {
    const EnterCase& c = GetParam();
    TModel model = NormalComposition();
    IonFieldTexts texts = ShownTexts(model, c.separator);
    // Taken after the dialog's first update and before the edit, so a difference in another row
    // can only come from the second update.
    const IonFieldTexts before = texts;
    texts.External[c.row] = c.typed;
    UpdateReversalPotentials(model, texts, c.separator);

    EXPECT_EQ(texts.External[c.row], c.external);
    EXPECT_EQ(texts.Reversal[c.row], c.reversal);
    for (int row = 0; row < 5; ++row) {
        if (row != c.row) {
            EXPECT_EQ(texts.External[row], before.External[row]) << row;
            EXPECT_EQ(texts.Reversal[row], before.Reversal[row]) << row;
        }
        // Outside the condition on purpose: internal texts must stay the same in the edited row
        // too.
        EXPECT_EQ(texts.Internal[row], before.Internal[row]) << row;
    }
}

// Either decimal mark is read whatever the separator, but the rewritten text uses the chosen one.
// "1,5" gives 25.26 x ln(1.5 / 12) = -52.5 mV. Text without a number falls back to the model's
// value. The limits of float matter as well: 1e-50 becomes 0 and 1e39 exceeds the largest float,
// so neither yields a potential.
INSTANTIATE_TEST_SUITE_P(
    TypedValues, IonFieldEnter,
    ::testing::Values(
        EnterCase{"Na150", kNa, "150", '.', " 150.0 mM", " 63.8 mV "},
        EnterCase{"K20", kK, "20", '.', " 20.0 mM", " -49.2 mV "},
        EnterCase{"Cl55", kCl, "55", '.', " 55.0 mM", " -66.2 mV "},
        EnterCase{"CommaWithPointSeparator", kNa, "1,5", '.', " 1.5 mM", " -52.5 mV "},
        EnterCase{"PointWithCommaSeparator", kNa, "1.5", ',', " 1,5 mM", " -52,5 mV "},
        EnterCase{"NoNumberShowsModelValue", kNa, "abc", '.', " 145.0 mM", " 63.0 mV "},
        EnterCase{"UnitsTypedAlong", kK, " 10 mM", '.', " 10.0 mM", " -66.7 mV "},
        // An external concentration the model cannot use shows no potential.
        EnterCase{"ZeroPotassium", kK, "0", '.', " 0.0 mM", ""},
        EnterCase{"NegativeSodium", kNa, "-5", '.', " -5.0 mM", ""},
        EnterCase{"ChlorideBelowFloatRange", kCl, "1e-50", '.', " 0.0 mM", ""},
        EnterCase{"SodiumBeyondFloatRange", kNa, "1e39", '.', " 9.9999999999999994E038 mM", ""},
        EnterCase{"NegativeCalcium", kCa, "-1", '.', " -1.0 mM", ""},
        EnterCase{"MagnesiumWithoutNumber", kMg, "abc", '.', " 1.0 mM", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IonFieldText, StoresTheTypedExternalConcentrations) {
    TModel model = NormalComposition();
    IonFieldTexts texts = ShownTexts(model);
    // Mixes the accepted forms: a bare number, one with blank and unit, a decimal comma and a text
    // without a number. The last is no fault; it leaves its concentration as it was.
    texts.External = {"150", " 20 mM", "55", "1,5", "abc"};
    TModel expected = model;
    expected.NaOut = 150;
    expected.KOut = 20;
    expected.ClOut = 55;
    expected.CaOut = 1.5f;  // MgOut stays 1: its field holds no number

    EXPECT_EQ(StoreExternalConcentrations(model, texts, '.'), std::nullopt);
    EXPECT_EQ(model, expected);
}

// Zero is a valid entry for these two, unlike for Na, K and Cl, whose potentials need a
// concentration above 0.
TEST(IonFieldText, StoresNoCalciumAndNoMagnesium) {
    TModel model = NormalComposition();
    IonFieldTexts texts = ShownTexts(model);
    texts.External[kCa] = "0";
    texts.External[kMg] = "0";
    EXPECT_EQ(StoreExternalConcentrations(model, texts, '.'), std::nullopt);
    EXPECT_EQ(model.CaOut, 0.0f);
    EXPECT_EQ(model.MgOut, 0.0f);
}

// One refused entry, with the row and the exact message that the returned fault must carry. The
// message is compared word for word, so rewording it means changing the cases too.
struct FaultCase {
    const char* name;
    Row row;
    const char* typed;
    const char* message;
};

class IonFieldFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(IonFieldFault, StoresNothingAndNamesTheField) {
    const FaultCase& c = GetParam();
    TModel model = NormalComposition();
    IonFieldTexts texts = ShownTexts(model);
    // A valid entry in another field must not be stored either.
    texts.External[c.row == kNa ? kMg : kNa] = "100";
    texts.External[c.row] = c.typed;
    // The snapshot follows the edits, which change only texts. Unless Na is the faulty row, the
    // valid 100 stands in row 0, ahead of the fault, so code that stored each field as soon as it
    // was checked would already have altered NaOut.
    const TModel before = model;

    const auto fault = StoreExternalConcentrations(model, texts, '.');
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->Row, c.row);
    EXPECT_EQ(fault->Message, c.message);
    EXPECT_EQ(model, before);
}

// The sign is judged before the size: -1e39 is reported as below 0 and not as too large. A value
// that rounds to 0 as a float, such as 1e-50, counts as 0 and is refused for Cl.
INSTANTIATE_TEST_SUITE_P(
    UnusableValues, IonFieldFault,
    ::testing::Values(FaultCase{"ZeroPotassium", kK, "0",
                                "The external K+ concentration must be above 0 mM."},
                      FaultCase{"NegativeSodium", kNa, "-145",
                                "The external Na+ concentration must be above 0 mM."},
                      FaultCase{"ZeroChloride", kCl, " 0.0 mM",
                                "The external Cl- concentration must be above 0 mM."},
                      FaultCase{"ChlorideRoundingToZero", kCl, "1e-50",
                                "The external Cl- concentration must be above 0 mM."},
                      FaultCase{"NegativeCalcium", kCa, "-0.5",
                                "The external Ca2+ concentration must not be below 0 mM."},
                      FaultCase{"NegativeMagnesium", kMg, "-2",
                                "The external Mg2+ concentration must not be below 0 mM."},
                      FaultCase{"SodiumBeyondFloatRange", kNa, "1e39",
                                "The external Na+ concentration is too large."},
                      FaultCase{"MagnesiumBeyondFloatRange", kMg, "-1e39",
                                "The external Mg2+ concentration must not be below 0 mM."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IonFieldText, ReportsTheFirstFaultyFieldInTableOrder) {
    TModel model = NormalComposition();
    IonFieldTexts texts = ShownTexts(model);
    // The faults are entered from the last row upwards, so the answer K (row 1, before Cl and Mg)
    // must come from the table's order and not from the order of editing.
    texts.External[kMg] = "-1";
    texts.External[kCl] = "0";
    texts.External[kK] = "-3";
    const auto fault = StoreExternalConcentrations(model, texts, '.');
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->Row, kK);
}

TEST(IonFieldText, CopiesOnlyTheNormalConcentrations) {
    const TModel normal = NormalComposition();
    TModel model = normal;
    // None of these values equals the field's own default, so a concentration left out of the copy
    // shows up in the comparison.
    model.NaIn = 1, model.NaOut = 2, model.KIn = 3, model.KOut = 4;
    model.ClIn = 5, model.ClOut = 6, model.CaOut = 7, model.MgOut = 8;
    // The drug and the temperature are not part of the ionic composition and must survive the
    // copy, which therefore cannot be a plain assignment of the whole model.
    model.TubConc = 5e-7f;
    model.Temperature = 37;
    TModel expected = normal;
    expected.TubConc = 5e-7f;
    expected.Temperature = 37;

    CopyNormalComposition(model, normal);
    EXPECT_EQ(model, expected);
}

}  // namespace
}  // namespace talvane
