#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Drugs.h"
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
    PerDrug<float> DrugConc{};  // M, in the order of the Drugs menu
    StimulusMode Stimulus = StimulusMode::None;
    float StimAmplitude = 0;  // nA, muscle stimulus
    float StimDuration = 0;   // ms, muscle stimulus
    // The labels of the coded exercise the record was taken in (OpenExercise); empty for a
    // record taken in the open. With labels, DrugConc holds what the student added on top
    // of the exercise, and the external concentration of each ion the exercise fixes is NaN:
    // the hidden values are not kept.
    std::vector<std::string> Labels;
    // The identity of that exercise (Exercise::Identity); empty without one.
    std::string ExerciseIdentity;
    // The group's random sequence the generator was started at (RandomDeviates.h); 0 for the
    // designed one. The same sweeps from the start of the same sequence give the same records.
    uint32_t Sequence = 0;

    // The conditions of a sweep whose set-up has just run.
    static RecordConditions Capture(const TModel& model, StimulusMode stimulus);
    // The field holding the external concentration of `ion`, one of Ions().
    static float RecordConditions::*OutField(const IonInfo& ion);

    // Whether the value of `ion` is hidden by an exercise (NaN).
    bool IonHidden(const IonInfo& ion) const;

    // Equal values, two hidden (NaN) ones counting as equal.
    friend bool operator==(const RecordConditions& a, const RecordConditions& b);
};

// The text written where a record's conditions are unknown.
inline constexpr std::string_view kConditionsNotRecorded = "conditions not recorded";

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
