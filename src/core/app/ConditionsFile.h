#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/RecordConditions.h"
#include "core/datafile/DataRecords.h"
#include "core/datafile/Json.h"

namespace talvane {

// The conditions file: the conditions of each record of an experiment file (bath ions, drugs,
// stimulus), which the data file has no place for, saved beside it as NAME.conditions.json for
// NAME.qel. It names the records it describes by their count, their length and a CRC-32 of
// their bytes, so that it is never attached to records it does not describe; the experiment
// file itself is not changed. Written by Save Experiment and talvane-cli run:
//
//   {
//     "format": "talvane-conditions",
//     "version": 1,
//     "record_count": 2,
//     "samples_per_record": 1024,
//     "records_crc32": "5c6a1e0b",
//     "records": [
//       {"record": 1, "stimulus": "nerve", "stimulus_amplitude_nA": 2,
//        "stimulus_duration_ms": 2, "Na_mM": 150, "K_mM": 5, "Cl_mM": 150, "Ca_mM": 2,
//        "Mg_mM": 1, "tubocurarine_M": 0, "tetrodotoxin_M": 0, "conotoxin_M": 0,
//        "neostigmine_M": 0, "diaminopyridine_M": 0, "suxamethonium_M": 0},
//       null
//     ]
//   }
//
// "records" has one entry per record, in order: an object, or null where the conditions are
// unknown. Values are the shortest decimal texts of the program's single-precision values.
// Version 2 adds, for a record taken in a coded exercise (Exercise.h), the member
// "exercise": ["Drug X", "Solution B"], the labels; its drug concentrations are what the
// student added, and each ion the exercise fixes is null: the hidden values are not written.
// Version 3 adds, for a record taken in an exercise with an identity, "exercise_identity":
// "K7QF2M9D" (Exercise.h), and for a record taken after the generator was started at a
// group's sequence, "sequence": 12 (RandomDeviates.h). A file is written in the oldest
// version that holds its conditions (1 when no record has labels), and all three are read.
// A drug member that is missing reads as 0 M, so that a file stays valid when the program
// gains a drug; a member the program does not know makes the file Ignored. A new version must
// therefore keep every member named here, with its unit in its name, and add members only
// where an older reader's refusal is acceptable (or raise "version").
// "records_crc32" is the CRC-32 (as zlib computes it, 8 lower-case hexadecimal digits) of the
// experiment file's bytes from offset 512 to the end of the last record.

inline constexpr std::string_view kConditionsFormat = "talvane-conditions";
inline constexpr int kConditionsVersion = 3;  // the newest; versions 1 and 2 are read as well
// Larger files are not read: a file of 10000 records is about 3 MB.
inline constexpr int64_t kMaxConditionsFileBytes = int64_t{16} << 20;

// The most JSON values the entry of one record holds: its object, "record", the stimulus with
// its amplitude and duration, each ion and drug, an exercise's list of labels with the labels,
// its identity, and the sequence. The work file's line of a record holds as many.
size_t ConditionsEntryValues();
// The most JSON values a conditions file is read to when its experiment holds `count` records:
// the file's object and members, and entries for twice the records and a few more, so that a
// file written for other records is still named as such. A text of more is refused where its
// count passes this, before it is held whole.
size_t ConditionsFileValues(int count);

// NAME.conditions.json beside NAME.qel (the last extension, whatever it is, is replaced;
// a name without one gets ".conditions.json" appended). A symbolic link is followed to the
// file it names, whose folder the conditions go to.
std::string ConditionsPathFor(const std::string& experimentPath);

// What names the records a conditions file describes.
struct RecordsIdentity {
    int32_t Count = 0;
    int32_t SamplesPerRecord = 0;  // all channels
    uint32_t Crc32 = 0;            // RecordsCrc32 of records 1..Count
    friend bool operator==(const RecordsIdentity&, const RecordsIdentity&) = default;
};

// The identity of records 1..count of the open data file described by `header`; empty when
// those records are not all in the file.
std::optional<RecordsIdentity> IdentifyRecords(const TFileHeader& header, int count);

// Whether each value is one the program can have recorded: ion concentrations the model can
// use (IsUsableConcentration), drug concentrations from 0 to kMaxDrugConc, a stimulus
// amplitude and duration within +-1e29, exercise labels as LabelProblem accepts (and, with
// labels, NaN for a hidden ion). When not, `problem` (if given) names the value.
bool AcceptableConditions(const RecordConditions& conditions, std::string* problem = nullptr);

// One record's conditions as the JSON object of the conditions file (without "record").
// The members, in order: "stimulus" ("none", "nerve" or "muscle"), "stimulus_amplitude_nA",
// "stimulus_duration_ms", "Na_mM", "K_mM", "Cl_mM", "Ca_mM", "Mg_mM", then one "NAME_M" per
// drug in the order of the Drugs menu (DrugInfo::Name), then "exercise" when there are labels.
// Null when the conditions are not AcceptableConditions.
JsonValue ConditionsToJson(const RecordConditions& conditions);

// Reads such an object back strictly: each member once, none other (but "record", which the
// caller checks), a missing drug as 0 M, every value AcceptableConditions; "exercise" (and null
// ions beside it) from version 2 on. Empty, with `problem`, otherwise.
std::optional<RecordConditions> ConditionsFromJson(const JsonValue& object, std::string& problem,
                                                   int version = kConditionsVersion);

// The text of the conditions file for the records identified, with conditions.Get(n) for
// records n = 1..records.Count.
std::string ConditionsFileText(const RecordConditionsList& conditions,
                               const RecordsIdentity& records);

enum class ConditionsOutcome {
    Loaded,   // the file describes these records: Conditions holds them
    Missing,  // there is no conditions file
    Ignored,  // there is one, but it cannot be used: Problem says why
};

struct ConditionsFileResult {
    ConditionsOutcome Outcome = ConditionsOutcome::Missing;
    std::string Path;                 // the conditions file looked for
    RecordConditionsList Conditions;  // Loaded: one entry per record, empty where unknown
    std::string Problem;              // Ignored: why, in words for the user

    // For the user: "The conditions in PATH were ignored: PROBLEM." when Ignored, else "".
    std::string Message() const;
};

// Reads the text of a conditions file that must describe `records`. Never trusts the text:
// anything but a conditions file of this version whose identity equals `records` and whose
// entries are all acceptable is Ignored.
ConditionsFileResult ReadConditionsText(std::string_view text, const RecordsIdentity& records);

// The conditions saved beside the experiment file `experimentPath`, for records 1..count of
// that file, open and described by `experiment`.
ConditionsFileResult LoadConditionsFor(const std::string& experimentPath,
                                       const TFileHeader& experiment, int count);

// The same for an experiment file that is not open: it is opened for reading, its header
// read, and every record wholly in the file counts. For commands that read an experiment
// file (talvane-cli info and measure). An experiment file that cannot be read makes the
// conditions Ignored, saying so.
ConditionsFileResult LoadConditionsFor(const std::string& experimentPath);

}  // namespace talvane
