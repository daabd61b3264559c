#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/model/Model.h"
#include "core/model/RandomDeviates.h"
#include "core/model/SweepInputs.h"
#include "core/recording/RecordingConstants.h"

namespace talvane {

inline constexpr int kChunkSteps = 50;  // integration steps per call

// Where the sweep computation writes, and what it needs of the recording channel.
struct SweepOutput {
    std::span<int16_t> SweepBuffer;  // kSweepBufferSize slots
    float UnitsPerLevel = 0;         // mV per ADC level of channel 0
};

struct ChunkResult {
    // Samples per channel of the sweep when this call ran the sweep set-up, else 0.
    // The caller stores it as the file's NumSamples (with one channel).
    int SetupNumSamples = 0;
    int StepsComputed = 0;
    // Set when the sweep cannot go on: a concentration that makes a formula undefined,
    // or a membrane potential that is no longer a finite number.
    bool Fault = false;
    std::string FaultMessage;
};

// Transmitter release by one nerve stimulus under the bath of `model`: the probability of
// release at each site and the number of sites (0 when the nerve does not conduct).
struct TransmitterRelease {
    double oDAP = 0;    // 3,4-diaminopyridine occupancy
    double p = 0;       // release probability of one site
    double nSites = 0;  // release sites, after the conduction block
    bool ConductionBlocked = false;
};
TransmitterRelease ReleaseFromBath(const TModel& model);

// Fixes everything that stays constant during a sweep (the sweep set-up). Returns the
// sweep length in samples, or 0 with `fault` filled when the model's values leave a
// formula undefined; the message writes numbers with `decimalSeparator`.
int SweepSetup(TModel& model, RandomDeviates& random, SweepInputs& inputs, std::string& fault,
               char decimalSeparator);

// Advances the fibre by up to kChunkSteps steps of model.dt, one sample per step, running
// the set-up first when model.SampleCount is 0. Samples are trunc(1000 x Vm / UnitsPerLevel),
// held within -32768..32766 so that none reads as the Unfilled marker; no slot at or beyond
// kLastSampleSlot or the end of the buffer is written. When a step leaves Vm non-finite the
// call stops before writing that step's sample, with Fault set: Vm and SampleCount keep the
// last good step, the other fields hold the failed step's values, and the caller restores the
// state it kept. Fault messages write numbers with `decimalSeparator`.
ChunkResult ComputeSweepChunk(TModel& model, RandomDeviates& random, SweepInputs& inputs,
                              SweepOutput& output, char decimalSeparator);

}  // namespace talvane
