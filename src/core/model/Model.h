#pragma once

#include <array>
#include <cstdint>

namespace talvane {

inline constexpr int kMaxMiniEvents = 101;  // MiniTime/MiniG hold indices 0..100

// The simulated preparation: bath, fibre, membrane conductances, drugs, stimulus,
// the current sweep's release schedule and the integration state.
// Units: ion concentrations mM, drug concentrations M, potentials V, conductances S,
// currents A (positive outward), times s. Fields are in record order.
struct TModel {
    // General and fibre
    float Temperature = 0;   // degrees Celsius
    float RTF = 0;           // RT/F, V
    float FibreLength = 0;   // cm
    float FibreRadius = 0;   // cm
    float MembraneArea = 0;  // cm2
    float SpecificCm = 0;    // F/cm2
    float Cm = 0;            // F
    float NoiseCurrent = 0;  // A, amplitude of the random noise current

    // Sodium
    float NaIn = 0, NaOut = 0;
    float GNa = 0, GNaMax = 0, ENa = 0, INa = 0;
    float NaM = 0;  // activation gate m
    float NaH = 0;  // inactivation gate h

    // Potassium
    float KIn = 0, KOut = 0;
    float GK = 0, GKMax = 0, EK = 0, IK = 0;
    float KN = 0;  // activation gate n

    // Chloride (leak)
    float ClIn = 0, ClOut = 0;
    float GCl = 0, ECl = 0, ICl = 0;

    // Calcium and magnesium act on transmitter release only
    float CaOut = 0;
    float MgOut = 0;

    // Suxamethonium-activated end-plate conductance
    float GSux = 0, GSuxMax = 0, ESux = 0, ISux = 0;
    float SuxM = 0;  // fraction of channels held open by the drug, 0..1
    float SuxH = 0;  // fraction of channels not desensitised, 0..1

    // Drugs: half-effect concentration, then the bath concentration (M)
    float TubKd = 0, TubConc = 0;  // tubocurarine
    float NEOKd = 0, NEOConc = 0;  // neostigmine
    float DAPKd = 0, DAPConc = 0;  // 3,4-diaminopyridine
    float TTXKd = 0, TTXConc = 0;  // tetrodotoxin
    float CTXKd = 0, CTXConc = 0;  // mu-conotoxin
    float SUXKd = 0, SUXConc = 0;  // suxamethonium

    // Stimulus
    float StimDelay = 0;     // s, time of the stimulus within the sweep
    float StimCurrent = 0;   // A, muscle stimulus current (positive depolarises)
    float StimDuration = 0;  // s
    float IStim = 0;         // A, stimulus current of this step

    // End-plate and transmitter release
    float GEPC = 0;        // S, end-plate conductance of the current step
    float IEPC = 0;        // A
    float EEPC = 0;        // V, end-plate reversal potential
    float GEPCPeak = 0;    // S, amplitude scale of the nerve-evoked conductance
    float NumQuanta = 0;   // quanta released by the nerve stimulus (whole number)
    float QuantalG = 0;    // S, mean peak conductance of one quantum
    float QuantalGSD = 0;  // S
    float TauRise = 0;     // s
    float TauDecay = 0;    // s
    int32_t MiniHigh = 0;  // index of the last spontaneous event, 0..100
    std::array<float, kMaxMiniEvents> MiniTime{};  // s, within the sweep
    std::array<float, kMaxMiniEvents> MiniG{};     // S, peak conductance

    // Integration state
    float Vm = 0;             // V
    float IMembrane = 0;      // A
    float SweepTime = 0;      // s, time of the current step within the sweep
    float dt = 0;             // s, integration step and sampling interval
    int32_t SampleCount = 0;  // samples of the current sweep computed so far

    friend bool operator==(const TModel&, const TModel&) = default;
};

// Stores the default preparation. Fields not listed as defaults keep their values.
void SetModelDefaults(TModel& model);

// RT/F in volts at a bath temperature in degrees Celsius.
double RtOverF(double temperatureCelsius);

}  // namespace talvane
