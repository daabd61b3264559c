#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/Drugs.h"
#include "core/model/FakeSweepInputs.h"
#include "core/model/Ions.h"
#include "core/model/Model.h"
#include "core/model/RandomDeviates.h"
#include "core/model/SweepComputation.h"

// The preparation a new experiment starts with, checked by what a student measures of it:
// potentials against the Nernst equation with the physical constants, the resting potential
// against the balance of its currents, the fibre's input resistance against Ohm's law, the
// quantal release against numbers worked out by hand. Every expected number here is computed
// from physics or from the preparation's stated design, not from the program's own formulas.
namespace talvane {
namespace {

using testing::FakeSweepInputs;

// CODATA values; the program rounds RT/F to 23.54 mV at 0 degrees Celsius, so potentials
// agree with these within about 1 part in 10^4 (0.01 mV at -84 mV).
constexpr double kGasConstant = 8.314462618;  // J / (mol K)
constexpr double kFaraday = 96485.33212;      // C / mol
constexpr double kPi = 3.14159265358979;
constexpr double kMillivoltTolerance = 0.02;

double PhysicalRtOverF(double celsius) {
    return kGasConstant * (celsius + 273.15) / kFaraday;
}

// Nernst potential in mV of an ion of charge z at 20 degrees Celsius.
double NernstMillivolts(double out, double in, int z) {
    return 1000.0 * PhysicalRtOverF(20.0) / z * std::log(out / in);
}

TModel Defaults() {
    TModel model;
    SetModelDefaults(model);
    return model;
}

// The bath of every new experiment: a mammalian Ringer at 20 degrees Celsius, with the
// potentials the ion dialog shows for it.
TEST(ModelDefaults, BathIsTheDesignedRingerWithItsNernstPotentials) {
    const TModel m = Defaults();
    EXPECT_EQ(m.Temperature, 20.0f);

    struct Expected {
        std::string_view ion;
        float in, out;              // mM, as designed
        double reversalMillivolts;  // by hand: Nernst with the physical constants
    };
    const Expected designed[] = {
        {"Na", 12, 145, NernstMillivolts(145, 12, 1)},  // +62.95 mV
        {"K", 140, 5, NernstMillivolts(5, 140, 1)},     // -84.18 mV
        {"Cl", 4, 110, NernstMillivolts(110, 4, -1)},   // -83.67 mV before the first sweep
        {"Ca", 0, 2, NAN},
        {"Mg", 0, 1, NAN},
    };
    EXPECT_NEAR(designed[0].reversalMillivolts, 62.948, 0.001);
    EXPECT_NEAR(designed[1].reversalMillivolts, -84.177, 0.001);

    for (const Expected& e : designed) {
        const IonInfo* ion = FindIon(e.ion);
        ASSERT_NE(ion, nullptr) << e.ion;
        EXPECT_EQ(m.*(ion->Out), e.out) << e.ion;
        if (ion->In == nullptr)
            continue;
        EXPECT_EQ(m.*(ion->In), e.in) << e.ion;
        double volts = 0;
        ASSERT_TRUE(NernstPotential(m.RTF, m.*(ion->Out), m.*(ion->In), ion->Charge, volts));
        EXPECT_NEAR(1000 * volts, e.reversalMillivolts, kMillivoltTolerance) << e.ion;
    }
    // The fibre starts at the K+ equilibrium potential, the value it rests at.
    EXPECT_NEAR(1000.0 * m.EK, NernstMillivolts(5, 140, 1), kMillivoltTolerance);
    EXPECT_EQ(m.Vm, m.EK);
}

TEST(ModelDefaults, RtOverFIsThePhysicalOneAtEveryTemperature) {
    for (double celsius : {0.0, 20.0, 37.0, 40.0}) {
        EXPECT_NEAR(RtOverF(celsius), PhysicalRtOverF(celsius), 2e-4 * PhysicalRtOverF(celsius))
            << celsius;
    }
    EXPECT_DOUBLE_EQ(RtOverF(-273.0), 0.0);
    EXPECT_NEAR(Defaults().RTF, PhysicalRtOverF(20.0), 1e-5);  // 25.26 mV
}

// A cylinder of radius 20 um and length 50 um at 1 uF/cm2: area 2 pi r l = 6.283e-5 cm2,
// capacitance 62.83 pF.
TEST(ModelDefaults, FibreIsACylinderOfOneMicrofaradPerSquareCentimetre) {
    const TModel m = Defaults();
    EXPECT_NEAR(m.MembraneArea, 2 * kPi * 20e-4 * 50e-4, 1e-11);
    EXPECT_NEAR(m.Cm, 62.83e-12, 0.01e-12);
    EXPECT_EQ(m.dt, 1e-5f);  // 10 us steps, 100 kHz sampling
}

// One sweep of the default preparation without stimulus, with the spontaneous events taken
// out once the set-up has scheduled them, so that only the membrane's own currents flow.
struct QuietSweep {
    TModel model = Defaults();
    RandomDeviates random;
    FakeSweepInputs inputs;
    std::vector<int16_t> buffer = std::vector<int16_t>(16384, 32767);

    void Run(int calls) {
        SweepOutput output{buffer, 0.0732421875f};
        model.SampleCount = 0;
        for (int call = 0; call < calls; ++call) {
            const ChunkResult result = ComputeSweepChunk(model, random, inputs, output, '.');
            ASSERT_FALSE(result.Fault) << result.FaultMessage;
            model.MiniG.fill(0.0f);
            model.NoiseCurrent = 0.0f;
        }
    }
};

// At rest no net current flows: the potential is the conductance-weighted mean of the ions'
// Nernst potentials (the chord-conductance form of the Goldman equation). Chloride, set to
// equilibrium at EK by the sweep, and potassium outweigh sodium by 10^5, so the fibre rests
// within a few microvolts of EK, where it started.
TEST(ModelDefaults, RestsWhereItsCurrentsBalanceAtTheKEquilibriumPotential) {
    QuietSweep sweep;
    sweep.Run(21);
    const TModel& m = sweep.model;
    const double eNa = NernstMillivolts(145, 12, 1);
    const double eK = NernstMillivolts(5, 140, 1);
    const double eCl = NernstMillivolts(110, m.ClIn, -1);
    EXPECT_NEAR(eCl, eK, 1e-3);  // the sweep's internal chloride is in equilibrium at EK

    const double gNa = m.GNa, gK = m.GK, gCl = m.GCl;
    ASSERT_GT(gNa, 0.0);
    ASSERT_GT(gK, 0.0);
    EXPECT_NEAR(gCl, 0.005 * 2 * kPi * 20e-4 * 50e-4, 1e-12);  // 0.005 S/cm2, 314 nS
    const double chord = (gNa * eNa + gK * eK + gCl * eCl) / (gNa + gK + gCl);
    EXPECT_NEAR(1000.0 * m.Vm, chord, kMillivoltTolerance);
    EXPECT_NEAR(1000.0 * m.Vm, eK, kMillivoltTolerance);
    EXPECT_NEAR(m.IMembrane, 0.0, 1e-13);  // A
}

// A hyperpolarising pulse closes what little Na+ and K+ conductance is open at rest, leaving
// the leak: the fibre's input resistance is 1 / (0.005 S/cm2 x area) = 3.18 MOhm, and its time
// constant Cm / G = 0.2 ms is short beside the 2 ms pulse. So -2 nA moves the potential by
// -2 nA x 3.18 MOhm = -6.37 mV by the pulse's end.
TEST(ModelDefaults, InputResistanceIsTheLeakConductancesByOhmsLaw) {
    QuietSweep sweep;
    sweep.inputs.Mode = StimulusMode::Muscle;
    sweep.inputs.Amplitude = -2.0f;  // nA
    sweep.inputs.Duration = 2.0f;    // ms, from 1.024 ms to 3.024 ms of the sweep
    sweep.Run(6);                    // to 3.0 ms
    const double area = 2 * kPi * 20e-4 * 50e-4;
    const double expected = NernstMillivolts(5, 140, 1) + 1000.0 * -2e-9 / (0.005 * area);
    EXPECT_NEAR(expected, -90.55, 0.01);
    EXPECT_NEAR(1000.0 * sweep.model.Vm, expected, 0.05);
}

// Transmitter release of the default bath, by hand: R = Ca / Mg = 2, p = R^3 / (R^3 + 1) =
// 8/9 at each of 75 sites, a mean quantal content of 66.7; each quantum opens 15 nS with a
// standard deviation of 5 % (0.75 nS), and decays with a time constant of 1 ms.
TEST(ModelDefaults, ReleasesSixtySevenQuantaOfFifteenNanosiemens) {
    const TransmitterRelease release = ReleaseFromBath(Defaults());
    EXPECT_FALSE(release.ConductionBlocked);
    EXPECT_DOUBLE_EQ(release.p, 8.0 / 9.0);
    EXPECT_DOUBLE_EQ(release.nSites, 75.0);
    EXPECT_NEAR(release.p * release.nSites, 66.67, 0.01);

    QuietSweep sweep;
    sweep.Run(1);
    EXPECT_FLOAT_EQ(sweep.model.QuantalG, 15e-9f);
    EXPECT_FLOAT_EQ(sweep.model.QuantalGSD, 0.75e-9f);
    EXPECT_FLOAT_EQ(sweep.model.TauDecay, 1e-3f);
}

// No drug is in the bath of a new experiment, and each keeps the half-effect concentration
// the preparation was designed with; suxamethonium's channels are closed and not desensitised.
TEST(ModelDefaults, BathHoldsNoDrugAndTheDesignedHalfEffectConcentrations) {
    const TModel m = Defaults();
    struct Designed {
        std::string_view drug;
        float kd;  // M
    };
    const Designed designed[] = {
        {"tub", 5e-7f}, {"neo", 2e-7f},   {"dap", 1e-6f},
        {"ttx", 1e-7f}, {"ctx", 2.5e-7f}, {"sux", 1e-6f},
    };
    for (const Designed& d : designed) {
        const DrugInfo* drug = FindDrug(d.drug);
        ASSERT_NE(drug, nullptr) << d.drug;
        EXPECT_EQ(m.*(drug->Kd), d.kd) << d.drug;
    }
    for (const DrugInfo& drug : Drugs())
        EXPECT_EQ(m.*(drug.Conc), 0.0f) << drug.Name;
    EXPECT_EQ(m.SuxM, 0.0f);
    EXPECT_EQ(m.SuxH, 1.0f);
    // The muscle stimulus before the first sweep reads its fields: -2 nA for 1 ms.
    EXPECT_EQ(m.StimCurrent, -2e-9f);
    EXPECT_EQ(m.StimDuration, 0.001f);
}

// A new experiment after a day's work gives the same preparation as the first start, and
// leaves alone what the next sweep's set-up and steps compute.
TModel Filled(unsigned char byte) {
    TModel model;
    std::memset(static_cast<void*>(&model), byte, sizeof model);
    return model;
}

TEST(ModelDefaults, NewExperimentRestoresThePreparationAndNothingElse) {
    // Two records full of values no default has (0.746 and 1.5e16 as floats).
    const TModel before[] = {Filled(0x3f), Filled(0x5a)};
    TModel after[] = {before[0], before[1]};
    for (TModel& model : after)
        SetModelDefaults(model);
    const TModel fresh = Defaults();

    // Byte by byte (TModel has no padding): either kept from before, or what a first start
    // gives whatever was there before.
    static_assert(std::is_trivially_copyable_v<TModel>);
    const auto bytes = [](const TModel& m) { return reinterpret_cast<const unsigned char*>(&m); };
    for (size_t i = 0; i < sizeof(TModel); ++i) {
        const bool kept =
            bytes(after[0])[i] == bytes(before[0])[i] && bytes(after[1])[i] == bytes(before[1])[i];
        const bool restored =
            bytes(after[0])[i] == bytes(fresh)[i] && bytes(after[1])[i] == bytes(fresh)[i];
        ASSERT_TRUE(kept || restored) << "byte " << i;
    }

    // Set-up and step values keep what they held: none is a default.
    for (float TModel::*field :
         {&TModel::NoiseCurrent, &TModel::GNaMax, &TModel::ENa, &TModel::GCl, &TModel::QuantalG,
          &TModel::EEPC, &TModel::StimDelay, &TModel::SweepTime, &TModel::NumQuanta}) {
        EXPECT_EQ(after[0].*field, before[0].*field);
        EXPECT_EQ(fresh.*field, 0.0f);
    }
    EXPECT_EQ(after[0].SampleCount, before[0].SampleCount);
    EXPECT_EQ(after[0].MiniHigh, before[0].MiniHigh);
}

}  // namespace
}  // namespace talvane
