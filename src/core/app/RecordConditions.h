#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/model/Model.h"
#include "core/model/SweepInputs.h"

namespace talvane {

// The conditions under which a record of this run was taken: the bath, the drugs and the
// stimulus. They are kept in memory only; the data file has no place for them, so records
// loaded from a file have none.
struct RecordConditions {
    float NaOut = 0, KOut = 0, ClOut = 0, CaOut = 0, MgOut = 0;  // mM, external
    std::array<float, 6> DrugConc{};  // M, in the order of the Drugs menu
    StimulusMode Stimulus = StimulusMode::None;
    float StimAmplitude = 0;  // nA, muscle stimulus
    float StimDuration = 0;   // ms, muscle stimulus

    // The conditions of a sweep whose set-up has just run.
    static RecordConditions Capture(const TModel& model, StimulusMode stimulus);
};

// The conditions of each record of the work file, by record number; empty where unknown.
class RecordConditionsList {
  public:
    void Clear() { m_records.clear(); }
    void Set(int recordNum, const RecordConditions& conditions);
    const std::optional<RecordConditions>& Get(int recordNum) const;

  private:
    std::vector<std::optional<RecordConditions>> m_records;  // index: record number - 1
};

}  // namespace talvane
