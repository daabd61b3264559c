/*
 * Keeps the conditions of an experiment's records as JSON beside the experiment file, and takes
 * them back only when they belong to the records at hand. Writing goes from the conditions list
 * through ConditionsToJson to ConditionsFileText, which returns the text and leaves storing it to
 * the caller. Loading finds the path, computes the records' identity (count, samples per record,
 * checksum) and hands the text to ReadConditionsText, which accepts the whole file or nothing of
 * it. Both directions pass through AcceptableConditions, so the same limits hold for what is
 * written and what is read.
 */
#include "core/app/ConditionsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/app/Exercise.h"
#include "core/datafile/DataFile.h"
#include "core/datafile/WholeFile.h"
#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/model/RandomDeviates.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// Stimulus amplitude and duration fields accept values within this magnitude.
constexpr float kMaxStimulusField = 1e29f;

// Writer and reader share these keys, so changing one makes the files already written unreadable:
// the old name would then count as missing or unknown.
constexpr std::string_view kStimulusKey = "stimulus";
constexpr std::string_view kAmplitudeKey = "stimulus_amplitude_nA";
constexpr std::string_view kDurationKey = "stimulus_duration_ms";
constexpr std::string_view kExerciseKey = "exercise";
constexpr std::string_view kIdentityKey = "exercise_identity";
constexpr std::string_view kSequenceKey = "sequence";
// The version that added the exercise identity and the group's sequence.
constexpr int kIdentityConditionsVersion = 3;
// The first version, without exercise labels: still written when no record has labels.
constexpr int kPlainConditionsVersion = 1;

std::string IonKey(const IonInfo& ion) {
    return std::string(ion.Name) + "_mM";
}

// The key comes from the drug table. Adding a drug leaves old files readable, but renaming one
// makes its old key an unknown member, which refuses the file.
std::string DrugKey(const DrugInfo& drug) {
    return std::string(drug.Name) + "_M";
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// to_chars writes no leading zeros, so they are added here to reach the 8 digits ParseHex insists
// on: 0x1a2b becomes 00001a2b.
std::string HexText(uint32_t value) {
    char text[9];
    const auto end = std::to_chars(text, text + 8, value, 16).ptr;
    return std::string(8 - (end - text), '0') + std::string(text, end);
}

// Exactly 8 lower-case hexadecimal digits.
std::optional<uint32_t> ParseHex(const std::string& text) {
    if (text.size() != 8)
        return std::nullopt;
    // Checked digit by digit because from_chars alone would also take capitals and would stop at
    // the first bad character without an error.
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

std::string CountText(long long count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

// A float member of a conditions object, or empty with a problem naming it.
std::optional<float> FloatMember(const JsonValue& object, std::string_view key,
                                 std::string& problem) {
    const JsonValue* value = object.find(key);
    if (value == nullptr) {
        problem = Quoted(key) + " is missing";
        return std::nullopt;
    }
    std::optional<float> number = value->asFloat();
    if (!number)
        problem = Quoted(key) + " is not a finite number";
    return number;
}

ConditionsFileResult Ignored(std::string path, std::string problem) {
    ConditionsFileResult result;
    result.Outcome = ConditionsOutcome::Ignored;
    result.Path = std::move(path);
    result.Problem = std::move(problem);
    return result;
}

}  // namespace

std::string ConditionsPathFor(const std::string& experimentPath) {
    // Through a symbolic link (or a chain of them) the conditions belong beside the file the
    // records are in, where the writer puts them.
    std::filesystem::path path(experimentPath);
    std::error_code error;
    // The limit of 40 ends a cycle of links. With the error_code argument a failing lookup ends
    // the loop instead of throwing, and the path reached so far is used.
    for (int links = 0; links < 40 && std::filesystem::is_symlink(path, error); ++links) {
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        // A relative target counts from the directory of the link: /a/run.dat pointing to
        // ../b/x.dat goes on as /a/../b/x.dat.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    // Only the last extension is replaced, so run.1.dat gives run.1.conditions.json. A path
    // without a real file name has none to replace and gets the whole suffix appended.
    if (path.has_filename() && path.filename() != "." && path.filename() != "..")
        return path.replace_extension(".conditions.json").string();
    return path.string() + ".conditions.json";
}

std::optional<RecordsIdentity> IdentifyRecords(const TFileHeader& header, int count) {
    const std::optional<uint32_t> crc = RecordsCrc32(header, count);
    if (!crc)
        return std::nullopt;
    // The samples of all channels count together: 500 samples of 2 channels give 1000 per record.
    return RecordsIdentity{count, header.NumSamples * header.NumChannels, *crc};
}

// Stops at the first value that fails and describes that one in `problem`, which may be null;
// acceptable conditions leave it untouched.
bool AcceptableConditions(const RecordConditions& c, std::string* problem) {
    const auto refuse = [problem](std::string why) {
        if (problem != nullptr)
            *problem = std::move(why);
        return false;
    };
    if (c.Labels.size() > kMaxExerciseParts)
        return refuse("more than 8 exercise labels");
    for (const std::string& label : c.Labels) {
        if (auto why = LabelProblem(label))
            return refuse(*why);
    }
    // An identity is only accepted together with labels, so a record cannot name an exercise
    // without showing any.
    if (!c.ExerciseIdentity.empty() &&
        (c.Labels.empty() || !IsExerciseIdentity(c.ExerciseIdentity)))
        return refuse(Quoted(kIdentityKey) + " is not the identity of an exercise");
    // 0 passes because it stands for no sequence: ConditionsToJson leaves it out, and a file that
    // spells it out is refused.
    if (c.Sequence > kMaxSequence)
        return refuse(Quoted(kSequenceKey) + " is beyond 999999");
    for (const IonInfo& ion : Ions()) {
        const float value = c.*RecordConditions::OutField(ion);
        // NaN marks an ion whose value is withheld, and is let through only beside labels;
        // ConditionsFromJson makes it from null.
        if (!c.Labels.empty() && std::isnan(value))
            continue;  // hidden by the exercise
        if (!IsUsableConcentration(ion, value)) {
            return refuse(Quoted(IonKey(ion)) + " is " + FormatPlainFloat(value, '.') +
                          ", not a concentration the model can use");
        }
    }
    for (size_t i = 0; i < Drugs().size(); ++i) {
        const float value = c.DrugConc[i];
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(value >= 0.0f && value <= kMaxDrugConc)) {
            return refuse(Quoted(DrugKey(Drugs()[i])) + " is " + FormatPlainFloat(value, '.') +
                          ", not a concentration from 0 to 1 M");
        }
    }
    for (const auto& [key, value] :
         {std::pair{kAmplitudeKey, c.StimAmplitude}, std::pair{kDurationKey, c.StimDuration}}) {
        // The magnitude is compared, so a negative amplitude within the limit passes; NaN fails
        // the comparison and is refused.
        if (!(std::fabs(value) <= kMaxStimulusField)) {
            return refuse(Quoted(key) + " is " + FormatPlainFloat(value, '.') +
                          ", beyond what the stimulus field takes");
        }
    }
    // A mode passes only if its name leads back to it, which ensures that the name
    // ConditionsToJson writes can be read again.
    if (StimulusFromName(StimulusName(c.Stimulus)) != c.Stimulus)
        return refuse("the stimulus is not none, nerve or muscle");
    return true;
}

JsonValue ConditionsToJson(const RecordConditions& c) {
    // Null stands for conditions that would be refused on reading. ConditionsFileText then lists
    // that record as one without conditions, so a single bad record does not make the whole file
    // unreadable.
    if (!AcceptableConditions(c))
        return JsonValue();
    JsonValue object = JsonValue::Object();
    object.set(std::string(kStimulusKey), JsonValue::String(std::string(StimulusName(c.Stimulus))));
    object.set(std::string(kAmplitudeKey), JsonValue::Float(c.StimAmplitude));
    object.set(std::string(kDurationKey), JsonValue::Float(c.StimDuration));
    for (const IonInfo& ion : Ions()) {
        // JSON has no NaN, so a hidden ion is written as null, which the reader accepts only in an
        // entry with labels.
        object.set(IonKey(ion), c.IonHidden(ion)
                                    ? JsonValue()
                                    : JsonValue::Float(c.*RecordConditions::OutField(ion)));
    }
    for (size_t i = 0; i < Drugs().size(); ++i)
        object.set(DrugKey(Drugs()[i]), JsonValue::Float(c.DrugConc[i]));
    // The labels, identity and sequence are written only when present, so conditions without them
    // keep to the members of version 1.
    if (!c.Labels.empty()) {
        JsonValue& labels = object.set(std::string(kExerciseKey), JsonValue::Array());
        for (const std::string& label : c.Labels)
            labels.push(JsonValue::String(label));
    }
    if (!c.ExerciseIdentity.empty())
        object.set(std::string(kIdentityKey), JsonValue::String(c.ExerciseIdentity));
    if (c.Sequence != 0)
        object.set(std::string(kSequenceKey), JsonValue::Integer(c.Sequence));
    return object;
}

std::optional<RecordConditions> ConditionsFromJson(const JsonValue& object, std::string& problem,
                                                   int version) {
    if (object.kind() != JsonValue::Kind::Object) {
        problem = "an entry is neither an object nor null";
        return std::nullopt;
    }
    RecordConditions c;
    // Counts the members accounted for: three for the stimulus, then the ions and drugs. Each
    // optional member found adds one and each drug not named takes one off, so the total can be
    // held against the entry's real size at the end.
    size_t expected = 3 + Ions().size() + Drugs().size();
    if (object.find("record") != nullptr)
        ++expected;
    // Version 2: the labels of an exercise, and null for the ions it hides.
    const JsonValue* exercise = version >= 2 ? object.find(kExerciseKey) : nullptr;
    if (exercise != nullptr) {
        ++expected;
        if (exercise->kind() != JsonValue::Kind::Array || exercise->items().empty()) {
            problem = Quoted(kExerciseKey) + " is not a list of labels";
            return std::nullopt;
        }
        for (const JsonValue& label : exercise->items()) {
            if (label.asString() == nullptr) {
                problem = Quoted(kExerciseKey) + " is not a list of labels";
                return std::nullopt;
            }
            c.Labels.push_back(*label.asString());
        }
    }

    // Version 3: the exercise's identity and the group's sequence.
    if (const JsonValue* identity =
            version >= kIdentityConditionsVersion ? object.find(kIdentityKey) : nullptr) {
        ++expected;
        if (identity->asString() == nullptr) {
            problem = Quoted(kIdentityKey) + " is not the identity of an exercise";
            return std::nullopt;
        }
        c.ExerciseIdentity = *identity->asString();
    }
    if (const JsonValue* sequence =
            version >= kIdentityConditionsVersion ? object.find(kSequenceKey) : nullptr) {
        ++expected;
        const std::optional<long long> number = sequence->asInteger();
        if (!number || *number < 1 || *number > kMaxSequence) {
            problem = Quoted(kSequenceKey) + " is not a sequence number from 1 to 999999";
            return std::nullopt;
        }
        c.Sequence = static_cast<uint32_t>(*number);
    }

    const JsonValue* stimulus = object.find(kStimulusKey);
    const std::string* name = stimulus != nullptr ? stimulus->asString() : nullptr;
    const std::optional<StimulusMode> mode =
        name != nullptr ? StimulusFromName(*name) : std::nullopt;
    if (mode) {
        c.Stimulus = *mode;
    } else {
        problem = Quoted(kStimulusKey) + (stimulus == nullptr ? " is missing"
                                                              : " is not \"none\", \"nerve\" or "
                                                                "\"muscle\"");
        return std::nullopt;
    }
    std::optional<float> value;
    if (!(value = FloatMember(object, kAmplitudeKey, problem)))
        return std::nullopt;
    c.StimAmplitude = *value;
    if (!(value = FloatMember(object, kDurationKey, problem)))
        return std::nullopt;
    c.StimDuration = *value;
    for (const IonInfo& ion : Ions()) {
        const JsonValue* member = object.find(IonKey(ion));
        // Null is a hidden ion only beside labels; otherwise it goes to FloatMember like any other
        // value.
        if (exercise != nullptr && member != nullptr && member->isNull()) {
            c.*RecordConditions::OutField(ion) = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        if (!(value = FloatMember(object, IonKey(ion), problem)))
            return std::nullopt;
        c.*RecordConditions::OutField(ion) = *value;
    }
    // A drug the file does not name was not in the bath: a file written before the drug was
    // added to the program.
    for (size_t i = 0; i < Drugs().size(); ++i) {
        if (object.find(DrugKey(Drugs()[i])) == nullptr) {
            --expected;
            continue;
        }
        if (!(value = FloatMember(object, DrugKey(Drugs()[i]), problem)))
            return std::nullopt;
        c.DrugConc[i] = *value;
    }
    // Every counted member has been found by now, so a different size means there is a member to
    // name. With 5 ions and 10 drugs, say, a plain entry starts at 18, gains 1 for \"record\" and
    // loses 1 for a drug it lacks, so 18 members match.
    if (object.keys().size() != expected) {
        for (const std::string& key : object.keys()) {
            bool wanted = key == "record" || key == kStimulusKey || key == kAmplitudeKey ||
                          key == kDurationKey || (exercise != nullptr && key == kExerciseKey);
            if (version >= kIdentityConditionsVersion)
                wanted = wanted || key == kIdentityKey || key == kSequenceKey;
            for (const IonInfo& ion : Ions())
                wanted = wanted || key == IonKey(ion);
            for (const DrugInfo& drug : Drugs())
                wanted = wanted || key == DrugKey(drug);
            if (!wanted) {
                problem = "an entry has the unknown member " + Quoted(key);
                return std::nullopt;
            }
        }
    }
    // So far only the kinds of the values were checked; the ranges, the number of labels and their
    // text are judged here, by the rules that also govern writing.
    if (!AcceptableConditions(c, &problem))
        return std::nullopt;
    return c;
}

size_t ConditionsEntryValues() {
    // In order: the entry itself, its record number, the three stimulus members, the ions, the
    // drugs, the list of labels with the most labels it may hold, and the identity with the
    // sequence. A new member must be added here, or full files may exceed the parser's limit.
    return 1 + 1 + 3 + Ions().size() + Drugs().size() + 1 + kMaxExerciseParts + 2;
}

size_t ConditionsFileValues(int count) {
    // The file's object and its six members, the list among them.
    constexpr size_t kFileValues = 7;
    constexpr size_t kSpareEntries = 16;
    // Twice the records and some spare, so that a file of somewhat more records is still parsed
    // and refused for its count, which says more than a size limit. For 10 records there is room
    // for 36 entries; a negative count is taken as 0.
    const size_t entries = 2 * static_cast<size_t>(std::max(count, 0)) + kSpareEntries;
    return kFileValues + entries * ConditionsEntryValues();
}

std::string ConditionsFileText(const RecordConditionsList& conditions,
                               const RecordsIdentity& records) {
    JsonValue file = JsonValue::Object();
    file.set("format", JsonValue::String(std::string(kConditionsFormat)));
    // The oldest version that holds the conditions, so that older programs read what they can.
    int version = kPlainConditionsVersion;
    for (int n = 1; n <= records.Count; ++n) {
        const std::optional<RecordConditions>& c = conditions.Get(n);
        // An identity or a sequence in any record needs version 3, labels alone version 2. The
        // maximum below keeps a 3 already found when a later record has only labels.
        if (c && (!c->ExerciseIdentity.empty() || c->Sequence != 0))
            version = kIdentityConditionsVersion;
        else if (c && !c->Labels.empty())
            version = std::max(version, 2);
    }
    file.set("version", JsonValue::Integer(version));
    file.set("record_count", JsonValue::Integer(records.Count));
    file.set("samples_per_record", JsonValue::Integer(records.SamplesPerRecord));
    file.set("records_crc32", JsonValue::String(HexText(records.Crc32)));
    JsonValue& list = file.set("records", JsonValue::Array());
    for (int n = 1; n <= records.Count; ++n) {
        const std::optional<RecordConditions>& c = conditions.Get(n);
        // A record without conditions still takes its place as null, because the reader requires
        // as many entries as records and entry n to be record n.
        JsonValue entry = c ? ConditionsToJson(*c) : JsonValue();
        if (!entry.isNull()) {
            // "record" first, for the reader's eye.
            JsonValue numbered = JsonValue::Object();
            numbered.set("record", JsonValue::Integer(n));
            for (size_t i = 0; i < entry.keys().size(); ++i)
                numbered.set(entry.keys()[i], entry.items()[i]);
            entry = std::move(numbered);
        }
        list.push(std::move(entry));
    }
    return WriteJson(file);
}

std::string ConditionsFileResult::Message() const {
    if (Outcome != ConditionsOutcome::Ignored)
        return {};
    return "The conditions in " + Path + " were ignored: " + Problem + ".";
}

ConditionsFileResult ReadConditionsText(std::string_view text, const RecordsIdentity& records) {
    ConditionsFileResult result;
    // Clears the conditions along with setting the problem, so a refused file leaves none behind.
    // The path is not known here; LoadConditionsFor fills it in for Message.
    const auto ignore = [&result](std::string problem) {
        result.Outcome = ConditionsOutcome::Ignored;
        result.Problem = std::move(problem);
        result.Conditions.Clear();
        return result;
    };
    // The limit grows with the number of records, which bounds the work spent on a file that
    // cannot belong to this experiment.
    JsonParseResult parsed = ParseJson(text, ConditionsFileValues(records.Count));
    // Asked before the missing value, so that a file over the limit is not reported as invalid
    // JSON.
    if (parsed.TooManyValues) {
        return ignore("it holds more than the conditions of " +
                      CountText(records.Count, "record", "records") + " could (" + parsed.Problem +
                      ")");
    }
    if (!parsed.Value)
        return ignore("it is not valid JSON (" + parsed.Problem + ")");
    const JsonValue& file = *parsed.Value;
    const JsonValue* format = file.find("format");
    if (format == nullptr || format->asString() == nullptr ||
        *format->asString() != kConditionsFormat) {
        return ignore("it is not a conditions file of The Talvane (its \"format\" is not " +
                      Quoted(kConditionsFormat) + ")");
    }
    const JsonValue* version = file.find("version");
    const std::optional<long long> versionNumber =
        version != nullptr ? version->asInteger() : std::nullopt;
    // Refused before the members are looked at, since the version decides which ones an entry may
    // have; the range also makes the later cast to int exact.
    if (!versionNumber || *versionNumber < kPlainConditionsVersion ||
        *versionNumber > kConditionsVersion) {
        return ignore("its \"version\" is not 1, 2 or 3, the ones this program reads");
    }
    // Six members with a wrong one among them also lack a known one, and are refused for that
    // further down.
    if (file.keys().size() != 6) {
        for (const std::string& key : file.keys()) {
            if (key != "format" && key != "version" && key != "record_count" &&
                key != "samples_per_record" && key != "records_crc32" && key != "records") {
                return ignore("it has the unknown member " + Quoted(key));
            }
        }
    }

    const JsonValue* count = file.find("record_count");
    const JsonValue* samples = file.find("samples_per_record");
    const JsonValue* crc = file.find("records_crc32");
    const JsonValue* list = file.find("records");
    // -1 where a member is missing or not a count.
    const long long countValue = count ? count->asInteger().value_or(-1) : -1;
    const long long samplesValue = samples ? samples->asInteger().value_or(-1) : -1;
    const std::optional<uint32_t> crcText =
        crc && crc->asString() ? ParseHex(*crc->asString()) : std::nullopt;
    if (countValue < 0)
        return ignore("its \"record_count\" is missing or not a count");
    if (samplesValue < 0)
        return ignore("its \"samples_per_record\" is missing or not a count");
    if (!crcText)
        return ignore("its \"records_crc32\" is missing or not 8 hexadecimal digits");
    const uint32_t crcValue = *crcText;
    if (list == nullptr || list->kind() != JsonValue::Kind::Array)
        return ignore("its \"records\" is missing or not a list");
    // Compares the file with itself, so a list cut short is reported as such and not as belonging
    // to another experiment.
    if (static_cast<long long>(list->items().size()) != countValue) {
        return ignore("its \"records\" lists " +
                      CountText(static_cast<long long>(list->items().size()), "record", "records") +
                      " but its \"record_count\" is " + std::to_string(countValue));
    }

    // Every entry is checked before the identity, so that a damaged file is called damaged.
    RecordConditionsList conditions;
    for (size_t i = 0; i < list->items().size(); ++i) {
        const JsonValue& entry = list->items()[i];
        if (entry.isNull())
            continue;
        const long long n = static_cast<long long>(i) + 1;
        const JsonValue* record = entry.find("record");
        // An integer that is absent compares unequal as well, so a \"record\" of another kind is
        // refused here.
        if (record == nullptr || record->asInteger() != n) {
            return ignore("entry " + std::to_string(n) + " of \"records\" is not record " +
                          std::to_string(n));
        }
        std::string problem;
        std::optional<RecordConditions> c =
            ConditionsFromJson(entry, problem, static_cast<int>(*versionNumber));
        if (!c)
            return ignore("record " + std::to_string(n) + ": " + problem);
        // Gathered in a local list that reaches the result only once the identity matches too.
        conditions.Set(static_cast<int>(n), *c);
    }

    // Count and sample number come before the checksum because they tell the user more plainly how
    // the records differ.
    if (countValue != records.Count) {
        return ignore("they describe " + CountText(countValue, "record", "records") +
                      ", the experiment holds " + std::to_string(records.Count));
    }
    if (samplesValue != records.SamplesPerRecord) {
        return ignore("they describe records of " + std::to_string(samplesValue) +
                      " samples, the experiment's have " +
                      std::to_string(records.SamplesPerRecord));
    }
    if (crcValue != records.Crc32) {
        return ignore(
            "they describe other records than the experiment's (the records' checksum is " +
            HexText(records.Crc32) + ", not " + HexText(crcValue) + ")");
    }
    result.Outcome = ConditionsOutcome::Loaded;
    result.Conditions = std::move(conditions);
    return result;
}

ConditionsFileResult LoadConditionsFor(const std::string& experimentPath,
                                       const TFileHeader& experiment, int count) {
    const std::string path = ConditionsPathFor(experimentPath);
    bool missing = false;
    std::string problem;
    // The conditions are read first, so the checksum over the records is computed only when there
    // is a file to compare it with.
    const std::optional<std::string> text =
        ReadWholeFile(path, kMaxConditionsFileBytes, missing, problem);
    if (!text) {
        // Having no conditions file is not a problem: the result keeps its initial state and only
        // gains the path.
        if (missing) {
            ConditionsFileResult result;
            result.Path = path;
            return result;
        }
        return Ignored(path, problem);
    }
    const std::optional<RecordsIdentity> records = IdentifyRecords(experiment, count);
    if (!records)
        return Ignored(path, "the records of " + experimentPath + " cannot be read whole");
    ConditionsFileResult result = ReadConditionsText(*text, *records);
    result.Path = path;
    return result;
}

// For an experiment that is not open: reads its header, works out how many records are really
// there and lets the other overload do the rest.
ConditionsFileResult LoadConditionsFor(const std::string& experimentPath) {
    const std::string path = ConditionsPathFor(experimentPath);
    struct stat status {};
    // Ends early only when the file does not exist, without opening the experiment. Other errors
    // go on, so that reading the file can report them.
    if (stat(path.c_str(), &status) != 0 && errno == ENOENT) {
        ConditionsFileResult result;
        result.Path = path;
        return result;
    }
    TFileHeader header;
    header.FileName = experimentPath;
    // O_NONBLOCK keeps open from waiting for a writer when the path names a FIFO; O_CLOEXEC keeps
    // the descriptor out of programs started meanwhile.
    header.FileHandle = open(experimentPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    ChannelTable channels{};
    const HeaderReadResult read =
        header.FileHandle >= 0 ? LoadFileHeader(header, channels, '.') : HeaderReadResult{};
    ConditionsFileResult result;
    // A corrected header is as good as a sound one here. A failed open also ends in this branch
    // unless a default HeaderReadResult counts as Ok or Corrected.
    if (read.Status != HeaderReadStatus::Ok && read.Status != HeaderReadStatus::Corrected) {
        result = Ignored(path, "the experiment file " + experimentPath + " cannot be read");
    } else {
        const int64_t length = FileLength(header);
        // Counts whole records only, and 0 when the header gives no usable record size. With a
        // header of 1024 bytes and records of 1000, a file of 3524 bytes holds 2, even if the
        // header claims 3.
        const int64_t whole =
            header.RecordSize > 0 ? (length - header.HeaderSize) / header.RecordSize : 0;
        const int count = static_cast<int>(std::clamp<int64_t>(whole, 0, header.NumRecords));
        result = LoadConditionsFor(experimentPath, header, count);
    }
    // Closed only now because the header passed to the inner call carries this descriptor; both
    // branches come through here.
    if (header.FileHandle >= 0)
        close(header.FileHandle);
    return result;
}

}  // namespace talvane
