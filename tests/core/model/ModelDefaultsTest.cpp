#include <cmath>
#include <cstring>
#include <type_traits>

#include <gtest/gtest.h>

#include "core/model/Model.h"

namespace talvane {
namespace {

struct DefaultValue {
    const char* name;
    float TModel::*field;
    float expected;
};

// Values stored exactly as given.
const DefaultValue kExactDefaults[] = {
    {"dt", &TModel::dt, 1e-5f},
    {"Temperature", &TModel::Temperature, 20.0f},
    {"FibreLength", &TModel::FibreLength, 0.005f},
    {"FibreRadius", &TModel::FibreRadius, 0.002f},
    {"SpecificCm", &TModel::SpecificCm, 1e-6f},
    {"NaIn", &TModel::NaIn, 12.0f},
    {"NaOut", &TModel::NaOut, 145.0f},
    {"KIn", &TModel::KIn, 140.0f},
    {"KOut", &TModel::KOut, 5.0f},
    {"ClIn", &TModel::ClIn, 4.0f},
    {"ClOut", &TModel::ClOut, 110.0f},
    {"SuxM", &TModel::SuxM, 0.0f},
    {"SuxH", &TModel::SuxH, 1.0f},
    {"CaOut", &TModel::CaOut, 2.0f},
    {"MgOut", &TModel::MgOut, 1.0f},
    {"TubKd", &TModel::TubKd, 5e-7f},
    {"NEOKd", &TModel::NEOKd, 2e-7f},
    {"DAPKd", &TModel::DAPKd, 1e-6f},
    {"TTXKd", &TModel::TTXKd, 1e-7f},
    {"CTXKd", &TModel::CTXKd, 2.5e-7f},
    {"SUXKd", &TModel::SUXKd, 1e-6f},
    {"TubConc", &TModel::TubConc, 0.0f},
    {"NEOConc", &TModel::NEOConc, 0.0f},
    {"DAPConc", &TModel::DAPConc, 0.0f},
    {"TTXConc", &TModel::TTXConc, 0.0f},
    {"CTXConc", &TModel::CTXConc, 0.0f},
    {"SUXConc", &TModel::SUXConc, 0.0f},
    {"StimCurrent", &TModel::StimCurrent, -2e-9f},
    {"StimDuration", &TModel::StimDuration, 0.001f},
};

// A model whose every byte is 0x3f, so that every field holds a value no default has
// (0.746 for a float).
static_assert(std::is_trivially_copyable_v<TModel>);
TModel Scrambled() {
    TModel model;
    std::memset(static_cast<void*>(&model), 0x3f, sizeof model);
    return model;
}

TEST(ModelDefaults, StoresTheListedValues) {
    TModel model = Scrambled();
    SetModelDefaults(model);
    for (const DefaultValue& d : kExactDefaults) {
        EXPECT_EQ(model.*d.field, d.expected) << d.name;
    }
}

// Golden values worked out apart from the program (Python, double precision, then rounded to
// float): RT/F = 0.02354 x 293 / 273 = 0.0252645421 V; area = 2 pi x 0.002 x 0.005 =
// 6.28318531e-5; Cm = 1e-6 x area = 6.28318531e-11; EK = RT/F x ln(5 / 140) = -0.0841866212 V.
TEST(ModelDefaults, DerivesRtfAreaCapacitanceAndEk) {
    TModel model;
    SetModelDefaults(model);
    EXPECT_FLOAT_EQ(model.RTF, 0.0252645421f);
    EXPECT_FLOAT_EQ(model.MembraneArea, 6.28318531e-5f);
    EXPECT_FLOAT_EQ(model.Cm, 6.28318531e-11f);
    EXPECT_FLOAT_EQ(model.EK, -0.0841866212f);
    EXPECT_EQ(model.Vm, model.EK);  // the fibre starts at rest
}

TEST(ModelDefaults, KeepsEveryFieldNotListed) {
    TModel model = Scrambled();
    SetModelDefaults(model);

    TModel expected = Scrambled();
    for (const DefaultValue& d : kExactDefaults) {
        expected.*d.field = d.expected;
    }
    expected.RTF = model.RTF;
    expected.MembraneArea = model.MembraneArea;
    expected.Cm = model.Cm;
    expected.EK = model.EK;
    expected.Vm = model.Vm;
    EXPECT_TRUE(model == expected);
    EXPECT_EQ(model.EEPC, Scrambled().EEPC);
    EXPECT_EQ(model.SampleCount, Scrambled().SampleCount);
}

TEST(ModelDefaults, FromAllZerosLeavesTheRestZero) {
    TModel model;
    SetModelDefaults(model);
    EXPECT_EQ(model.EEPC, 0.0f);
    EXPECT_EQ(model.NoiseCurrent, 0.0f);
    EXPECT_EQ(model.GNaMax, 0.0f);
    EXPECT_EQ(model.MiniHigh, 0);
    EXPECT_EQ(model.SampleCount, 0);
}

TEST(ModelDefaults, RtOverFFollowsTemperature) {
    EXPECT_DOUBLE_EQ(RtOverF(-273.0), 0.0);
    EXPECT_DOUBLE_EQ(RtOverF(0.0), 0.02354);
    EXPECT_NEAR(RtOverF(37.0), 0.02354 * 310.0 / 273.0, 1e-15);
}

}  // namespace
}  // namespace talvane
