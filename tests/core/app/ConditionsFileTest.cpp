/*
 * Records three short sweeps under different conditions, saves them, and checks that the JSON file
 * written beside the experiment gives each record its conditions back. The fixture notes in
 * `expected` what each record must carry. Tests of loading record, save and start afresh, may then
 * change a file on disk, and read it through the window's loader, LoadConditionsFor or both. The
 * parameterised cases spoil one of the two files and expect the records without conditions and a
 * single warning. The rest covers the path rule, a save that fails and the JSON form of one set of
 * conditions.
 */
#include "core/app/ConditionsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app/Experiment.h"
#include "core/app/ExperimentFile.h"
#include "core/app/RecordingSweepView.h"
#include "core/app/SweepController.h"
#include "core/model/Drugs.h"
#include "core/model/FakeSweepInputs.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::FakePrompter;
using testing::FakeSweepInputs;
using testing::ReadBytes;
using testing::RecordingSweepView;
using testing::TempDir;
using testing::WriteBytes;

std::string Text(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

void PutText(const std::string& path, const std::string& text) {
    WriteBytes(path, {text.begin(), text.end()});
}

// `text` with its first `from` replaced by `to`; the test fails when there is none.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // A function that returns a value cannot use ASSERT_NE, so the test goes on after the failed
    // expectation; replacing at npos would throw.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The window after start-up, recording three short sweeps under three sets of conditions.
class ConditionsFileTest : public ::testing::Test {
  protected:
    ConditionsFileTest() : experiment(prompter, '.'), controller(experiment, view, view, inputs) {
        inputs.DisplayDuration = 0.00256f;  // 256 samples: quick sweeps
        controller.StartUp();
        TickUntilIdle();
    }

    // Ticks once before asking for idle, so that a sweep just requested gets under way. The limit
    // of 2000 turns a state machine that never rests into a failure instead of a hang. FAIL leaves
    // only this function, not the test that called it.
    void TickUntilIdle() {
        for (int ticks = 0; ticks < 2000; ++ticks) {
            controller.Tick();
            if (controller.idle())
                return;
        }
        FAIL() << "the state machine did not come to rest";
    }

    void Sweep() {
        ASSERT_TRUE(controller.RequestSweep());
        TickUntilIdle();
    }

    // The conditions the three sweeps run under, set as the user would, and what each record
    // must then carry.
    void RecordThreeSweeps() {
        // Entry n - 1 belongs to record n. All three start from the model's default ions, no drug
        // and a stimulus setting of 2 and 2; the steps below change only what differs.
        expected.assign(3, RecordConditions{});
        const TModel& defaults = experiment.DefaultModel;
        for (RecordConditions& c : expected) {
            c.NaOut = defaults.NaOut, c.KOut = defaults.KOut, c.ClOut = defaults.ClOut;
            c.CaOut = defaults.CaOut, c.MgOut = defaults.MgOut;
            c.StimAmplitude = 2, c.StimDuration = 2;
        }
        Sweep();

        // Settings stay in force until they are changed again, so the calcium and magnesium set
        // here also hold for the third sweep and go into both remaining entries.
        experiment.Model.CaOut = 0.5f;
        experiment.Model.MgOut = 5;
        inputs.Mode = StimulusMode::Nerve;
        expected[1].CaOut = expected[2].CaOut = 0.5f;
        expected[1].MgOut = expected[2].MgOut = 5;
        expected[1].Stimulus = StimulusMode::Nerve;
        Sweep();

        experiment.Model.TTXConc = 1e-7f;
        inputs.Mode = StimulusMode::Muscle;
        inputs.Amplitude = 5;
        inputs.Duration = 0.5f;
        // Slot 1 of DrugConc is the one the file writes as "tetrodotoxin_M"; a mismatch case below
        // looks for this 1e-07 in record 3.
        expected[2].DrugConc[1] = 1e-7f;
        expected[2].Stimulus = StimulusMode::Muscle;
        expected[2].StimAmplitude = 5;
        expected[2].StimDuration = 0.5f;
        Sweep();
        ASSERT_EQ(experiment.FileHeader.NumRecords, 3);
    }

    // Empties the experiment after saving, so that any conditions a test finds after loading can
    // only have come from the file.
    void SaveThenStartAfresh() {
        ASSERT_TRUE(SaveExperimentAs(experiment, path));
        ASSERT_TRUE(prompter.warnings.empty()) << prompter.warnings.front();
        controller.NewExperiment();
        ASSERT_EQ(experiment.Conditions.size(), 0);
    }

    // Drops earlier warnings first, so that a test sees just those of this load. It insists on
    // three records and so does not suit a case that shortens the experiment.
    void Load() {
        prompter.warnings.clear();
        ASSERT_TRUE(LoadExperimentFile(experiment, controller, path));
        ASSERT_EQ(experiment.FileHeader.NumRecords, 3);
    }

    // The order of these members matters, as they are constructed from top to bottom and destroyed
    // in reverse: the experiment is given the prompter, the controller is given the experiment,
    // view and inputs, and the paths are made from `dir`.
    FakePrompter prompter;
    Experiment experiment;
    RecordingSweepView view;
    FakeSweepInputs inputs;
    SweepController controller;
    TempDir dir;
    std::string path = dir.file("class 3.qel");
    std::string conditionsPath = dir.file("class 3.conditions.json");
    std::vector<RecordConditions> expected;
};

// Only the last dot of the file name itself starts an extension. A dot in a folder name does not
// count, "v2.1.qel" loses just ".qel", and a name that is nothing but ".qel" has no extension, so
// the suffix is added to the whole of it.
TEST(ConditionsPathFor, ReplacesTheExtensionBesideTheExperiment) {
    EXPECT_EQ(ConditionsPathFor("/data/run.qel"), "/data/run.conditions.json");
    EXPECT_EQ(ConditionsPathFor("run.QEL"), "run.conditions.json");
    EXPECT_EQ(ConditionsPathFor("a.b/run"), "a.b/run.conditions.json");
    EXPECT_EQ(ConditionsPathFor("v2.1.qel"), "v2.1.conditions.json");
    EXPECT_EQ(ConditionsPathFor(".qel"), ".qel.conditions.json");
}

TEST_F(ConditionsFileTest, TheConditionsOfEachRecordSurviveSaveAndLoad) {
    RecordThreeSweeps();
    SaveThenStartAfresh();
    Load();
    EXPECT_TRUE(prompter.warnings.empty());
    for (int n = 1; n <= 3; ++n) {
        // Get gives something empty for a record without conditions, so this must stop the test
        // before the next line dereferences it.
        ASSERT_TRUE(experiment.Conditions.Get(n)) << n;
        EXPECT_EQ(*experiment.Conditions.Get(n), expected[n - 1]) << n;
    }

    // What another command reads for the same file, without the window.
    const ConditionsFileResult alone = LoadConditionsFor(path);
    ASSERT_EQ(alone.Outcome, ConditionsOutcome::Loaded) << alone.Problem;
    EXPECT_EQ(alone.Path, conditionsPath);
    EXPECT_EQ(*alone.Conditions.Get(3), expected[2]);

    // Saved again from the loaded experiment, the conditions go along unchanged.
    const std::string text = Text(conditionsPath);
    // Comparing the text and not just the values shows that a load and a save lose no digits and
    // add nothing.
    ASSERT_TRUE(SaveExperimentAs(experiment, path));
    EXPECT_EQ(Text(conditionsPath), text);
}

TEST_F(ConditionsFileTest, TheExperimentFileIsTheSameWithOrWithoutConditions) {
    RecordThreeSweeps();
    ASSERT_TRUE(SaveExperimentAs(experiment, path));
    const std::vector<uint8_t> withConditions = ReadBytes(path);
    // Takes away the conditions but leaves the records, so equal bytes below mean that the
    // experiment file itself carries no trace of them.
    experiment.Conditions.Clear();
    ASSERT_TRUE(SaveExperimentAs(experiment, dir.file("bare.qel")));
    EXPECT_EQ(ReadBytes(dir.file("bare.qel")), withConditions);
    // Unknown conditions are written as such, and read back as unknown.
    EXPECT_NE(Text(dir.file("bare.conditions.json")).find("\"records\": [null, null, null]"),
              std::string::npos);
    const ConditionsFileResult bare = LoadConditionsFor(dir.file("bare.qel"));
    ASSERT_EQ(bare.Outcome, ConditionsOutcome::Loaded);
    EXPECT_FALSE(bare.Conditions.Get(1));
}

TEST_F(ConditionsFileTest, WithoutAConditionsFileTheRecordsLoadWithoutConditionsAndNoMessage) {
    RecordThreeSweeps();
    SaveThenStartAfresh();
    // An absent file is an ordinary case with its own outcome, Missing, and no warning; a file
    // that is there but unusable gives Ignored and one warning.
    std::filesystem::remove(conditionsPath);
    Load();
    EXPECT_TRUE(prompter.warnings.empty());
    EXPECT_FALSE(experiment.Conditions.Get(1));
    EXPECT_EQ(LoadConditionsFor(path).Outcome, ConditionsOutcome::Missing);
}

TEST_F(ConditionsFileTest, AnUnknownEntryStaysUnknown) {
    RecordThreeSweeps();
    SaveThenStartAfresh();
    std::string text = Text(conditionsPath);
    // Each entry stands on its own line, indented by four blanks. The whole line gives way to null
    // with its comma, so the list keeps three entries and record 3 is still the third.
    const size_t second = text.find("    {\"record\": 2");
    const size_t end = text.find('\n', second);
    text.replace(second, end - second, "    null,");
    PutText(conditionsPath, text);
    Load();
    EXPECT_TRUE(prompter.warnings.empty()) << prompter.warnings.front();
    EXPECT_TRUE(experiment.Conditions.Get(1));
    EXPECT_FALSE(experiment.Conditions.Get(2));
    EXPECT_EQ(*experiment.Conditions.Get(3), expected[2]);
}

// A file written before a drug was added to the program does not name it: the drug was not in
// the bath. Every drug in turn is left out of every record.
TEST_F(ConditionsFileTest, ADrugTheFileDoesNotNameWasNotInTheBath) {
    RecordThreeSweeps();
    SaveThenStartAfresh();
    const std::string full = Text(conditionsPath);
    for (size_t d = 0; d < Drugs().size(); ++d) {
        // The member's name is the drug's name with "_M", and the drug's place in Drugs() is also
        // its slot in DrugConc, which the check below relies on.
        const std::string key = "\"" + std::string(Drugs()[d].Name) + "_M\": ";
        std::string text = full;
        // Removes the member from each record in turn. With the key at 10 and its value ending at
        // 18, a comma there means that 10 to 19 go, the comma and blank included. A closing brace
        // means that 8 to 17 go, which takes the separator before the member and keeps the brace.
        // Either way the text stays valid JSON.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
            const size_t end = text.find_first_of(",}", at);
            if (text[end] == ',')
                text.erase(at, end + 2 - at);  // the member and the ", " after it
            else
                text.erase(at - 2, end - at + 2);  // the last member and the ", " before it
        }
        ASSERT_EQ(text.find(key), std::string::npos);
        PutText(conditionsPath, text);
        const ConditionsFileResult read = LoadConditionsFor(path);
        ASSERT_EQ(read.Outcome, ConditionsOutcome::Loaded) << Drugs()[d].Name << read.Problem;
        for (int n = 1; n <= 3; ++n) {
            RecordConditions absent = expected[static_cast<size_t>(n - 1)];
            // This makes a difference only for slot 1 in record 3, which held 1e-7; the other
            // concentrations were 0 already and must read back as 0 without being named.
            absent.DrugConc[d] = 0;
            EXPECT_EQ(*read.Conditions.Get(n), absent) << Drugs()[d].Name << " record " << n;
        }
    }
}

// A conditions file that does not describe the records, or is no conditions file: the records
// load all the same, without conditions, after one message saying why.
struct Mismatch {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* Name;
    // Changes the saved files: the experiment at `qel`, its conditions at `json`.
    void (*Spoil)(const std::string& qel, const std::string& json);
    // A part of the message, which may stop before text that varies, such as a checksum.
    const char* Why;
};

class ConditionsMismatchTest : public ConditionsFileTest,
                               public ::testing::WithParamInterface<Mismatch> {};

TEST_P(ConditionsMismatchTest, IsIgnoredWithOneMessageSayingWhy) {
    RecordThreeSweeps();
    SaveThenStartAfresh();
    GetParam().Spoil(path, conditionsPath);
    prompter.warnings.clear();
    // Loads directly and not through Load(), which demands three records: the case with a record
    // fewer leaves two.
    ASSERT_TRUE(LoadExperimentFile(experiment, controller, path));
    ASSERT_EQ(prompter.warnings.size(), 1u);
    const std::string& message = prompter.warnings[0];
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with these words.
    EXPECT_EQ(message.rfind("The conditions in " + conditionsPath + " were ignored: ", 0), 0u)
        << message;
    EXPECT_NE(message.find(GetParam().Why), std::string::npos) << message;
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(experiment.Conditions.Get(n)) << n;
    EXPECT_GE(experiment.FileHeader.NumRecords, 2);
    EXPECT_EQ(LoadConditionsFor(path).Outcome, ConditionsOutcome::Ignored);
}

// Changes the first match only. A member that every entry has is therefore changed in record 1,
// while a value such as "Ca_mM": 0.5 first occurs in record 2; the expected messages name the
// records accordingly.
void EditJson(const std::string& json, const std::string& from, const std::string& to) {
    PutText(json, Replaced(Text(json), from, to));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionsMismatchTest,
    ::testing::Values(
        Mismatch{"NotJson", [](auto&, auto& json) { PutText(json, "{\"format\": "); },
                 "it is not valid JSON (line 1, column 12: the text ends where a value"},
        Mismatch{"OtherFormat",
                 [](auto&, auto& json) { EditJson(json, "talvane-conditions", "settings"); },
                 "it is not a conditions file of The Talvane"},
        Mismatch{"LaterVersion",
                 [](auto&, auto& json) { EditJson(json, "\"version\": 1", "\"version\": 4"); },
                 "its \"version\" is not 1, 2 or 3, the ones this program reads"},
        Mismatch{
            "UnknownMember",
            [](auto&, auto& json) { EditJson(json, "\"version\"", "\"extra\": 0, \"version\""); },
            "it has the unknown member \"extra\""},
        Mismatch{"UnknownRecordMember",
                 [](auto&, auto& json) { EditJson(json, "\"Na_mM\"", "\"Fe_mM\": 1, \"Na_mM\""); },
                 "record 1: an entry has the unknown member \"Fe_mM\""},
        Mismatch{
            "SequenceInVersion1",
            [](auto&, auto& json) { EditJson(json, "\"Na_mM\"", "\"sequence\": 3, \"Na_mM\""); },
            "record 1: an entry has the unknown member \"sequence\""},
        Mismatch{"SequenceZero",
                 [](auto&, auto& json) {
                     // The version goes up first, because version 1 refuses "sequence" as an
                     // unknown member, as the case above shows, and the range of the number would
                     // not be reached.
                     EditJson(json, "\"version\": 1", "\"version\": 3");
                     EditJson(json, "\"Na_mM\"", "\"sequence\": 0, \"Na_mM\"");
                 },
                 "record 1: \"sequence\" is not a sequence number from 1 to 999999"},
        Mismatch{"IdentityWithoutLabels",
                 [](auto&, auto& json) {
                     EditJson(json, "\"version\": 1", "\"version\": 3");
                     EditJson(json, "\"Na_mM\"", "\"exercise_identity\": \"K7QF2M9D\", \"Na_mM\"");
                 },
                 "record 1: \"exercise_identity\" is not the identity of an exercise"},
        Mismatch{"MissingValue", [](auto&, auto& json) { EditJson(json, "\"Cl_mM\"", "\"Cl_\""); },
                 "record 1: \"Cl_mM\" is missing"},
        Mismatch{"ImpossibleCalcium",
                 [](auto&, auto& json) { EditJson(json, "\"Ca_mM\": 0.5", "\"Ca_mM\": -1"); },
                 "record 2: \"Ca_mM\" is -1, not a concentration the model can use"},
        Mismatch{"DrugBeyondOneMolar",
                 [](auto&, auto& json) {
                     EditJson(json, "\"tetrodotoxin_M\": 1e-07", "\"tetrodotoxin_M\": 2");
                 },
                 "record 3: \"tetrodotoxin_M\" is 2, not a concentration from 0 to 1 M"},
        Mismatch{"NumberBeyondFloat",
                 [](auto&, auto& json) { EditJson(json, "\"K_mM\": 5", "\"K_mM\": 1e99"); },
                 "record 1: \"K_mM\" is not a finite number"},
        Mismatch{"UnknownStimulus",
                 [](auto&, auto& json) { EditJson(json, "\"nerve\"", "\"brain\""); },
                 "record 2: \"stimulus\" is not \"none\", \"nerve\" or \"muscle\""},
        Mismatch{"RecordsOutOfOrder",
                 [](auto&, auto& json) { EditJson(json, "\"record\": 2", "\"record\": 3"); },
                 "entry 2 of \"records\" is not record 2"},
        Mismatch{
            "ListShorterThanCount",
            [](auto&, auto& json) { EditJson(json, "\"record_count\": 3", "\"record_count\": 4"); },
            "its \"records\" lists 3 records but its \"record_count\" is 4"},
        Mismatch{"BadChecksumText",
                 [](auto&, auto& json) {
                     // The eight digits become ten characters, one of them an x, so the text fails
                     // as a checksum before any comparison with the records.
                     EditJson(json, "\"records_crc32\": \"", "\"records_crc32\": \"0x");
                 },
                 "its \"records_crc32\" is missing or not 8 hexadecimal digits"},
        Mismatch{"OtherRecordLength",
                 [](auto&, auto& json) {
                     EditJson(json, "\"samples_per_record\": 256", "\"samples_per_record\": 512");
                 },
                 "they describe records of 512 samples, the experiment's have 256"},
        Mismatch{"ARecordChanged",
                 [](auto& qel, auto&) {
                     // The file header takes 512 bytes and each record 1024: a 512-byte header and
                     // 256 samples of two bytes. Record 2 starts at 1536, its samples at 2048, and
                     // byte 2148 lies within them. Flipping one bit keeps every length and count
                     // right, so only the checksum can tell.
                     std::vector<uint8_t> bytes = ReadBytes(qel);
                     bytes[512 + 1024 + 512 + 100] ^= 1;  // a sample of record 2
                     WriteBytes(qel, bytes);
                 },
                 "they describe other records than the experiment's (the records' checksum is "},
        Mismatch{"ARecordFewer",
                 [](auto& qel, auto&) {
                     // The count in the header and the length of the file change together, to 512
                     // + 2 * 1024 = 2560 bytes, so the experiment is still sound in itself and
                     // disagrees only with its conditions. The new count is as long as the old
                     // one, so the header keeps its size.
                     std::string bytes = Text(qel);
                     bytes = Replaced(bytes, "NR=3\r\n", "NR=2\r\n");
                     bytes.resize(512 + 2 * 1024);
                     PutText(qel, bytes);
                 },
                 "they describe 3 records, the experiment holds 2"},
        Mismatch{"AFolder",
                 [](auto&, auto& json) {
                     std::filesystem::remove(json);
                     std::filesystem::create_directory(json);
                 },
                 "it is not a regular file"},
        Mismatch{"AFifo",
                 [](auto&, auto& json) {
                     // Opening a FIFO for reading normally waits for a writer, and none comes
                     // here. The loader has to find out what the path is without waiting, or this
                     // case would hang.
                     std::filesystem::remove(json);
                     ASSERT_EQ(mkfifo(json.c_str(), 0600), 0);
                 },
                 "it is not a regular file"},
        Mismatch{"ManySmallValues",
                 [](auto&, auto& json) {
                     // Within the size limit, but more values than any file for three
                     // records holds: refused where the count passes, not held whole.
                     std::string text = "[";
                     // The text comes to about 600 kB, far below 16 MiB, so the size check lets it
                     // through and the limit on the number of values has to stop it.
                     for (int i = 0; i < 200000; ++i)
                         text += "{},";
                     PutText(json, text + "{}]");
                 },
                 "it holds more than the conditions of 3 records could (line 1, column "},
        Mismatch{"TooLarge",
                 [](auto&, auto& json) {
                     // Lengthens the file with zero bytes to one byte over the limit. The message
                     // must speak of the size, so the length is checked before the text is parsed.
                     ASSERT_EQ(truncate(json.c_str(), kMaxConditionsFileBytes + 1), 0);
                 },
                 "it is larger than 16 MiB"}),
    [](const ::testing::TestParamInfo<Mismatch>& info) { return info.param.Name; });

// Records without their conditions are no save: nothing is replaced (the old file keeps what
// describes it), the records stay unsaved, and the student is told why.
TEST_F(ConditionsFileTest, ASaveWhoseConditionsCannotBeWrittenSavesNothingAndSaysSo) {
    RecordThreeSweeps();
    // Stands for an earlier save at the same path. The folder made next occupies the place of the
    // conditions file, so that file cannot be written.
    WriteBytes(path, {'o', 'l', 'd'});
    std::filesystem::create_directory(conditionsPath);
    EXPECT_FALSE(SaveExperimentAs(experiment, path));
    EXPECT_TRUE(experiment.FileHeader.Unsaved);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    ASSERT_EQ(prompter.warnings.size(), 1u);
    EXPECT_EQ(prompter.warnings[0], conditionsPath + " Write - Failed (" + conditionsPath +
                                        " is a folder): the experiment was not saved.");
}

TEST(ConditionsJson, EveryValueTheProgramRecordsReadsBackExactly) {
    RecordConditions c;
    // Values at the edges of what is accepted: the largest float, 1e-45f as the smallest above
    // zero, fractions such as 0.1f that binary cannot hold exactly, a calcium of 0, a drug at the
    // full 1 M and a negative amplitude. They pass through text and must compare equal afterwards.
    c.NaOut = 0.1f, c.KOut = 1e-30f, c.ClOut = 3.4028235e38f, c.CaOut = 0, c.MgOut = 1.5f;
    c.DrugConc = {1e-45f, 1, 0.3f, 2e-7f, 0, 1e-9f};
    c.Stimulus = StimulusMode::Muscle;
    c.StimAmplitude = -1e29f, c.StimDuration = 0.01f;
    const JsonParseResult parsed = ParseJson(WriteJson(ConditionsToJson(c)));
    ASSERT_TRUE(parsed.Value) << parsed.Problem;
    std::string problem;
    const std::optional<RecordConditions> back = ConditionsFromJson(*parsed.Value, problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, c);

    // What the program cannot have recorded is not written: read back, it would be refused.
    c.KOut = 0;
    // Null is also how the file writes unknown conditions, so such a record would load without
    // conditions and not spoil the whole file. Potassium may not be 0, although calcium may.
    EXPECT_TRUE(ConditionsToJson(c).isNull());
    std::string why;
    EXPECT_FALSE(AcceptableConditions(c, &why));
    EXPECT_EQ(why, "\"K_mM\" is 0, not a concentration the model can use");
}

}  // namespace
}  // namespace talvane
