#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/model/SweepComputation.h"

namespace talvane {

namespace {

// Rate constants at v = 0, where the formulas are 0/0: the mean of their values at +-0.1 mV.
const double kAlphaMAtPole = 5.0 * (1.0 / (std::exp(0.01) - 1.0) - 1.0 / (std::exp(-0.01) - 1.0));
const double kAlphaNAtPole = 0.5 * (1.0 / (std::exp(0.01) - 1.0) - 1.0 / (std::exp(-0.01) - 1.0));

constexpr char kVmFault[] =
    "The sweep was stopped: the membrane potential is no longer a number. Check the ion "
    "concentrations and drugs.";
constexpr char kVmFaultWithMuscleStimulus[] =
    "The sweep was stopped: the membrane potential is no longer a number. Check the muscle "
    "stimulus, the ion concentrations and drugs.";

inline float ToField(double x) {
    return static_cast<float>(x);
}

// ADC level of a potential: trunc(1000 x Vm / UnitsPerLevel), held within -32768..32766 so
// that no computed sample reads as the Unfilled marker 32767.
inline int16_t SampleLevel(float vm, float unitsPerLevel) {
    const double level = 1000.0 * vm / unitsPerLevel;
    if (std::isnan(level)) {
        return 0;  // only with a zero or undefined scale
    }
    return static_cast<int16_t>(std::clamp(level, -32768.0, 32766.0));
}

// Advances the fibre by one step of dt. Every rate and current uses the potential at the start
// of the step. Returns false, leaving Vm and SampleCount unchanged, when the new potential is
// not a finite number; the other fields then hold the failed step's values.
inline bool IntegrationStep(TModel& m, RandomDeviates& random, bool nerve, bool muscle,
                            int lastMini) {
    const bool first = m.SampleCount == 0;
    const double V = m.Vm;
    const double t = m.SweepTime;
    const double dt = m.dt;

    const double v = -V - 0.05;
    const bool atPole = std::fabs(v) <= 1e-4;
    const double expV = std::exp(v / 0.01);

    // Sodium activation m and inactivation h.
    const double alphaM = atPole ? kAlphaMAtPole : 1e5 * v / (expV - 1.0);
    const double betaM = 4000.0 * std::exp(-(V + 0.06) / 0.018);
    if (first) {
        m.NaM = ToField(alphaM / (alphaM + betaM));
    }
    m.NaM = ToField(m.NaM + ((1.0 - m.NaM) * alphaM - betaM * m.NaM) * dt);

    const double alphaH = 70.0 * std::exp(-(V + 0.06) / 0.02);
    const double betaH = 1000.0 / (std::exp((-V - 0.03) / 0.01) + 1.0);
    if (first) {
        m.NaH = ToField(alphaH / (alphaH + betaH));
    }
    m.NaH = ToField(m.NaH + ((1.0 - m.NaH) * alphaH - betaH * m.NaH) * dt);

    const double naM = m.NaM;
    m.GNa = ToField(naM * naM * naM * m.NaH * m.GNaMax /
                    (1.0 + static_cast<double>(m.TTXConc) / m.TTXKd +
                     static_cast<double>(m.CTXConc) / m.CTXKd));
    m.INa = ToField((V - m.ENa) * m.GNa);

    // Potassium activation n.
    const double alphaN = atPole ? kAlphaNAtPole : 1e4 * v / (expV - 1.0);
    const double betaN = 125.0 * std::exp((-V - 0.06) / 0.08);
    if (first) {
        m.KN = ToField(alphaN / (alphaN + betaN));
    }
    m.KN = ToField(m.KN + ((1.0 - m.KN) * alphaN - betaN * m.KN) * dt);

    const double kN = m.KN;
    m.GK = ToField(kN * kN * kN * kN * m.GKMax / (1.0 + static_cast<double>(m.DAPConc) / m.DAPKd));
    m.IK = ToField((V - m.EK) * m.GK);

    m.ICl = ToField((V - m.ECl) * m.GCl);

    // Suxamethonium: opening towards the occupancy, then desensitisation towards 1 - SuxM.
    const double sux = m.SUXConc;
    const double occupancy = sux / (sux + m.SUXKd);
    const double betaX = 0.4;
    const double alphaX = occupancy != 1.0 ? 0.4 * occupancy / (1.0 - occupancy) : 0.0;
    m.SuxM = ToField(m.SuxM + ((1.0 - m.SuxM) * alphaX - betaX * m.SuxM) * dt);
    const double z = 1.0 - m.SuxM;
    const double betaY = std::exp(-(V - 20.0) / 10.0) * (5.0 * m.SuxM);
    const double alphaY = z != 1.0 ? betaY * z / (1.0 - z) : 0.0;
    m.SuxH = ToField(m.SuxH + ((1.0 - m.SuxH) * alphaY - betaY * m.SuxH) * dt);
    m.GSux = ToField(static_cast<double>(m.GSuxMax) * m.SuxM * m.SuxH);
    m.ISux = ToField((V - m.ESux) * m.GSux);

    // End-plate: the nerve-evoked response from the stimulus on, then the miniature events.
    const double tauRise = m.TauRise;
    const double tauDecay = m.TauDecay;
    if (nerve && t >= m.StimDelay) {
        const double s = t - m.StimDelay;
        m.GEPC = ToField((1.0 - std::exp(-s / tauRise)) * m.GEPCPeak * std::exp(-s / tauDecay));
        m.IEPC = ToField((V - m.EEPC) * m.GEPC * m.SuxH);
    } else {
        m.IEPC = 0.0f;
    }
    m.GEPC = 0.0f;
    for (int i = 0; i <= lastMini; ++i) {
        const double s = t - m.MiniTime[i];
        if (s >= 0.0) {
            m.GEPC = ToField(m.GEPC +
                             (1.0 - std::exp(-s / tauRise)) * m.MiniG[i] * std::exp(-s / tauDecay));
        }
    }
    m.IEPC = ToField(m.IEPC + (V - m.EEPC) * m.GEPC * m.SuxH);

    // Muscle stimulus over [StimDelay, StimDelay + StimDuration], both ends included.
    const bool stimulating =
        muscle && m.StimDelay <= t && t <= static_cast<double>(m.StimDelay) + m.StimDuration;
    m.IStim = stimulating ? m.StimCurrent : 0.0f;

    // The step's one random draw is the noise current.
    const double noise = (random.RandomUniform() - 0.5) * m.NoiseCurrent;
    m.IMembrane =
        ToField(noise + (static_cast<double>(m.INa) + m.IK + m.ICl - m.IStim + m.IEPC + m.ISux));

    const float vm = ToField(m.Vm + (-m.IMembrane * dt / m.Cm));
    if (!std::isfinite(vm)) {
        return false;
    }
    m.Vm = vm;
    return true;
}

}  // namespace

ChunkResult ComputeSweepChunk(TModel& model, RandomDeviates& random, SweepInputs& inputs,
                              SweepOutput& output, char decimalSeparator) {
    ChunkResult result;
    if (model.SampleCount == 0) {
        result.SetupNumSamples =
            SweepSetup(model, random, inputs, result.FaultMessage, decimalSeparator);
        if (result.SetupNumSamples == 0) {
            result.Fault = true;
            return result;
        }
    }

    const StimulusMode mode = inputs.stimulusMode();
    const bool nerve = mode == StimulusMode::Nerve;
    const bool muscle = mode == StimulusMode::Muscle;
    const int lastMini = std::clamp(model.MiniHigh, -1, kMaxMiniEvents - 1);
    const int lastSlot =
        static_cast<int>(std::min<std::size_t>(kLastSampleSlot, output.SweepBuffer.size()));

    while (model.SampleCount >= 0 && model.SampleCount < lastSlot &&
           result.StepsComputed < kChunkSteps) {
        if (!IntegrationStep(model, random, nerve, muscle, lastMini)) {
            result.Fault = true;
            result.FaultMessage = muscle ? kVmFaultWithMuscleStimulus : kVmFault;
            return result;
        }
        output.SweepBuffer[model.SampleCount] = SampleLevel(model.Vm, output.UnitsPerLevel);
        model.SampleCount += 1;
        model.SweepTime = ToField(static_cast<double>(model.SweepTime) + model.dt);
        ++result.StepsComputed;
    }
    return result;
}

}  // namespace talvane
