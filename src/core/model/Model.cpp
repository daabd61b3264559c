/*
 * Fills a TModel with its default preparation and converts temperature to RT/F. Geometry,
 * capacitance and the starting potential are computed from fields stored just before them, so a
 * changed default carries through to them.
 */
#include "core/model/Model.h"

#include <cmath>
#include <numbers>

#include "core/model/Drugs.h"
#include "core/recording/RecordingConstants.h"

namespace talvane {

double RtOverF(double temperatureCelsius) {
    // Scales the 0 degree value in proportion to absolute temperature: 20 degrees gives 0.02354 x
    // 293 / 273, about 0.02526 V.
    return 0.02354 * (temperatureCelsius + 273.0) / 273.0;
}

void SetModelDefaults(TModel& model) {
    // The order of the stores matters where a value is derived from fields stored before it.
    model.dt = kTimeStep;

    model.Temperature = 20.0f;
    model.RTF = static_cast<float>(RtOverF(model.Temperature));

    model.FibreLength = 0.005f;
    model.FibreRadius = 0.002f;
    // Side surface of a cylinder without its ends, about 6.28e-5 cm2, which makes Cm about
    // 6.28e-11 F.
    model.MembraneArea = static_cast<float>(2.0 * std::numbers::pi * model.FibreRadius *
                                            static_cast<double>(model.FibreLength));
    model.SpecificCm = 1e-6f;
    model.Cm = static_cast<float>(static_cast<double>(model.SpecificCm) * model.MembraneArea);

    model.NaIn = 12.0f;
    model.NaOut = 145.0f;
    model.KIn = 140.0f;
    model.KOut = 5.0f;
    model.ClIn = 4.0f;
    model.ClOut = 110.0f;
    // Needs RTF, KOut and KIn already stored; 5 against 140 mM gives about -0.084 V, where Vm then
    // starts.
    model.EK =
        static_cast<float>(model.RTF * std::log(static_cast<double>(model.KOut) / model.KIn));
    model.Vm = model.EK;

    model.SuxM = 0.0f;
    model.SuxH = 1.0f;

    model.CaOut = 2.0f;
    model.MgOut = 1.0f;

    SetDrugDefaults(model);

    model.StimCurrent = -2e-9f;
    model.StimDuration = 0.001f;
}

}  // namespace talvane
