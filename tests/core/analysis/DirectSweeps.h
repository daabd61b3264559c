#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/analysis/MeasurementSession.h"
#include "core/app/RecordConditions.h"
#include "core/datafile/DataRecords.h"
#include "core/model/FakeSweepInputs.h"
#include "core/model/Model.h"
#include "core/model/SweepComputation.h"

namespace talvane::testing {

// Sweeps computed straight through the core's sweep computation, chunk by chunk into a sweep
// buffer at the recording scale, as the sweep state machine stores them (no window, no work
// file). Each sweep becomes a record with its conditions and the quanta its set-up released.
class DirectSweeps {
  public:
    static constexpr float kUnitsPerLevel = 0.0732421875f;  // mV per ADC level: 0.15 V / 2048

    DirectSweeps() { SetModelDefaults(Model); }

    // One sweep of `seconds` (quantised as the program does) with the present model and
    // stimulus; returns the quanta the nerve stimulus released.
    float Sweep(float seconds) {
        Inputs.DisplayDuration = seconds;
        std::fill(m_buffer.begin(), m_buffer.end(), kUnfilled);
        Model.SampleCount = 0;
        SweepOutput output{m_buffer, kUnitsPerLevel};
        int numSamples = 0;
        do {
            const ChunkResult chunk = ComputeSweepChunk(Model, Random, Inputs, output, '.');
            if (chunk.SetupNumSamples > 0)
                numSamples = chunk.SetupNumSamples;
            if (chunk.Fault)
                return -1;
        } while (Model.SampleCount < numSamples);

        TChannel channel;
        channel.UnitsPerLevel = kUnitsPerLevel;
        SessionRecord record;
        record.Values.RecordNum = static_cast<int>(Records.size()) + 1;
        record.Values.SampleInterval = Model.dt;
        record.Values.Millivolts = ChannelValues(m_buffer, numSamples, 1, channel);
        record.Conditions = RecordConditions::Capture(Model, Inputs.Mode);
        Records.push_back(std::move(record));
        Quanta.push_back(Model.NumQuanta);
        return Model.NumQuanta;
    }

    TModel Model;
    RandomDeviates Random;
    FakeSweepInputs Inputs;
    std::vector<SessionRecord> Records;
    std::vector<float> Quanta;  // per record

  private:
    std::vector<int16_t> m_buffer = std::vector<int16_t>(kSweepBufferSize, kUnfilled);
};

}  // namespace talvane::testing
