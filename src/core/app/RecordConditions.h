#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/model/Ions.h"
#include "core/model/Model.h"
#include "core/model/SweepInputs.h"

namespace talvane {

// The conditions under which a record was taken: the bath, the drugs and the stimulus. The
// data file has no place for them: they are kept in memory for the records of this run, and
// saved beside the experiment file in its conditions file (ConditionsFile.h), from which a
// load takes them back when it matches the records.
struct RecordConditions {
    float NaOut = 0, KOut = 0, ClOut = 0, CaOut = 0, MgOut = 0;  // mM, external
    std::array<float, 6> DrugConc{};  // M, in the order of the Drugs menu
    StimulusMode Stimulus = StimulusMode::None;
    float StimAmplitude = 0;  // nA, muscle stimulus
    float StimDuration = 0;   // ms, muscle stimulus

    // The conditions of a sweep whose set-up has just run.
    static RecordConditions Capture(const TModel& model, StimulusMode stimulus);
    // The field holding the external concentration of `ion`, one of Ions().
    static float RecordConditions::*OutField(const IonInfo& ion);

    friend bool operator==(const RecordConditions&, const RecordConditions&) = default;
};

// "none", "nerve" or "muscle".
std::string_view StimulusName(StimulusMode mode);
// The mode of one of those names; empty for any other text.
std::optional<StimulusMode> StimulusFromName(std::string_view name);

// The conditions of each record of the work file, by record number; empty where unknown.
class RecordConditionsList {
  public:
    void Clear() { m_records.clear(); }
    void Set(int recordNum, const RecordConditions& conditions);
    const std::optional<RecordConditions>& Get(int recordNum) const;
    // The highest record number set; records above it (and unset ones below) are unknown.
    int size() const { return static_cast<int>(m_records.size()); }

  private:
    std::vector<std::optional<RecordConditions>> m_records;  // index: record number - 1
};

}  // namespace talvane
