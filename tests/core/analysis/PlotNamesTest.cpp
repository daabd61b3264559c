// Plots named as the Plot page lists them: what each name chooses, and what names none.
#include "core/analysis/PlotNames.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model/Drugs.h"

namespace talvane {
namespace {

// Checks the parsing of plot names in two directions. Hand-written names go through PlotNamed and
// are compared with the expected measurement, condition and log-axis flag, followed by names that
// must give no result. Generated names then make a round trip, from PlotName back through
// PlotNamed, for each pairing of measurement and condition, and the help text is searched for the
// separate names.
TEST(PlotNamesTest, NamesChooseThePlotAndItsScale) {
    const ConditionQuantity tubocurarine = ConditionQuantity::Drug(DrugIndex(*FindDrug("tub")));
    const ConditionQuantity dap = ConditionQuantity::Drug(DrugIndex(*FindDrug("dap")));
    const struct {
        const char* Name;
        MeasuredQuantity Y;
        ConditionQuantity X;
        // True here for the drugs, K+ and Na+; false for Ca2+, stimulus duration and record
        // number.
        bool LogX;
    } cases[] = {
        {"EPP against Tubocurarine", MeasuredQuantity::EvokedAmplitude, tubocurarine, true},
        {"epp (mV) against tubocurarine (M)", MeasuredQuantity::EvokedAmplitude, tubocurarine,
         true},
        {"  EPP against tub ", MeasuredQuantity::EvokedAmplitude, tubocurarine, true},
        {"Resting potential against K+ out", MeasuredQuantity::RestingPotential,
         ConditionQuantity::KOut, true},
        {"Peak against Na+ out (mM)", MeasuredQuantity::Peak, ConditionQuantity::NaOut, true},
        {"Amplitude against Ca2+ out", MeasuredQuantity::Amplitude, ConditionQuantity::CaOut,
         false},
        {"Half-decay against 3,4-diaminopyridine", MeasuredQuantity::HalfDecayTime, dap, true},
        {"Time to peak against Stimulus duration", MeasuredQuantity::PeakTime,
         ConditionQuantity::StimDuration, false},
        {"EPP against record number", MeasuredQuantity::EvokedAmplitude,
         ConditionQuantity::RecordNumber, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<PlotRequest> plot = PlotNamed(c.Name);
        // Ends the test at the first name not recognised, since the checks below dereference the
        // result.
        ASSERT_TRUE(plot);
        EXPECT_EQ(plot->Y, c.Y);
        EXPECT_TRUE(plot->X == c.X);
        EXPECT_EQ(plot->LogX, c.LogX);
    }
    // Both halves are needed, joined by "against" and in that order. A unit may be left out, but a
    // wrong one rejects the name: tubocurarine takes (M) above, so (mM) fails here.
    for (const char* bad : {"", "EPP", "EPP against", "against K+ out", "EPP against K+",
                            "EPP vs Tubocurarine", "Tubocurarine against EPP",
                            "EPP (mM) against Tubocurarine", "EPP against Tubocurarine (mM)"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PlotNamed(bad));
    }
}

// Every plot the page offers has a name that chooses it, and the message lists them all.
TEST(PlotNamesTest, EveryChoiceOfThePlotPageHasAName) {
    const std::string names = PlotNamesText();
    for (MeasuredQuantity y : MeasuredQuantities()) {
        for (ConditionQuantity x : PlotConditions()) {
            const std::string name = PlotName(y, x);
            const std::optional<PlotRequest> plot = PlotNamed(name);
            ASSERT_TRUE(plot) << name;
            // LogX is not compared in this round trip; only the table above pins it.
            EXPECT_EQ(plot->Y, y) << name;
            EXPECT_TRUE(plot->X == x) << name;
        }
    }
    // This is a substring search, so a name that occurs inside a longer one also passes.
    for (const std::string& name : PlotMeasurementNames())
        EXPECT_NE(names.find(name), std::string::npos) << name;
    for (const std::string& name : PlotConditionNames())
        EXPECT_NE(names.find(name), std::string::npos) << name;
    // Pins the literal spelling, which the round trip would miss if the writer and the parser
    // changed together.
    EXPECT_EQ(PlotName(MeasuredQuantity::EvokedAmplitude, ConditionQuantity::CaOut),
              "EPP against Ca2+ out");
}

}  // namespace
}  // namespace talvane
