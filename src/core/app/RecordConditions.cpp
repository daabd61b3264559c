/*
 * Takes a snapshot of the bath, drugs and stimulus of a model, compares two such snapshots, and
 * keeps one per record number. Ion fields are reached through pointers to members, so the
 * hidden-value test and the comparison share one mapping from an ion to its field. The list grows
 * as records are set and answers with an empty optional for a number it does not hold.
 */
#include "core/app/RecordConditions.h"

#include <cmath>

#include "core/model/Drugs.h"

namespace talvane {

// Labels, ExerciseIdentity and Sequence keep their defaults here; SweepController::ComputeChunk
// completes the result.
RecordConditions RecordConditions::Capture(const TModel& model, StimulusMode stimulus) {
    RecordConditions c;
    c.NaOut = model.NaOut;
    c.KOut = model.KOut;
    c.ClOut = model.ClOut;
    c.CaOut = model.CaOut;
    c.MgOut = model.MgOut;
    for (size_t i = 0; i < Drugs().size(); ++i)
        c.DrugConc[i] = model.*(Drugs()[i].Conc);
    c.Stimulus = stimulus;
    // The model counts in amperes and seconds: 50e-9 A becomes 50 nA, and 0.2e-3 s becomes 0.2 ms.
    c.StimAmplitude = static_cast<float>(model.StimCurrent * 1e9);
    c.StimDuration = static_cast<float>(model.StimDuration * 1e3);
    return c;
}

float RecordConditions::*RecordConditions::OutField(const IonInfo& ion) {
    if (ion.Out == &TModel::NaOut)
        return &RecordConditions::NaOut;
    if (ion.Out == &TModel::KOut)
        return &RecordConditions::KOut;
    if (ion.Out == &TModel::ClOut)
        return &RecordConditions::ClOut;
    if (ion.Out == &TModel::CaOut)
        return &RecordConditions::CaOut;
    // Whatever matched none of the four tests lands here, so an ion added to Ions() needs its own
    // test above.
    return &RecordConditions::MgOut;
}

bool RecordConditions::IonHidden(const IonInfo& ion) const {
    return std::isnan(this->*OutField(ion));
}

bool operator==(const RecordConditions& a, const RecordConditions& b) {
    // NaN never equals itself, so without the second test two records of the same exercise would
    // always differ.
    const auto same = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    for (const IonInfo& ion : Ions()) {
        if (!same(a.*RecordConditions::OutField(ion), b.*RecordConditions::OutField(ion)))
            return false;
    }
    return a.DrugConc == b.DrugConc && a.Stimulus == b.Stimulus &&
           a.StimAmplitude == b.StimAmplitude && a.StimDuration == b.StimDuration &&
           a.Labels == b.Labels && a.ExerciseIdentity == b.ExerciseIdentity &&
           a.Sequence == b.Sequence;
}

std::string_view StimulusName(StimulusMode mode) {
    switch (mode) {
        case StimulusMode::Nerve:
            return "nerve";
        case StimulusMode::Muscle:
            return "muscle";
        case StimulusMode::None:
            break;
    }
    return "none";
}

// Searching through StimulusName keeps both directions in step. The match is exact: "Nerve" gives
// an empty result.
std::optional<StimulusMode> StimulusFromName(std::string_view name) {
    for (StimulusMode mode : {StimulusMode::None, StimulusMode::Nerve, StimulusMode::Muscle}) {
        if (name == StimulusName(mode))
            return mode;
    }
    return std::nullopt;
}

void RecordConditionsList::Set(int recordNum, const RecordConditions& conditions) {
    if (recordNum < 1)
        return;
    // Growing fills the gap with empty entries: Set(3, ...) on an empty list leaves records 1 and
    // 2 unknown.
    if (static_cast<size_t>(recordNum) > m_records.size())
        m_records.resize(recordNum);
    m_records[recordNum - 1] = conditions;
}

// The reference may dangle after a later Set or Clear, so copy the value to keep it.
const std::optional<RecordConditions>& RecordConditionsList::Get(int recordNum) const {
    static const std::optional<RecordConditions> kUnknown;
    if (recordNum < 1 || static_cast<size_t>(recordNum) > m_records.size())
        return kUnknown;
    return m_records[recordNum - 1];
}

}  // namespace talvane
