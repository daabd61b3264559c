#include "core/app/Exercise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/app/ConditionsFile.h"
#include "core/app/ConditionsText.h"
#include "core/app/ExerciseFile.h"
#include "core/app/Experiment.h"
#include "core/app/ExperimentFile.h"
#include "core/app/RecordingSweepView.h"
#include "core/app/SweepController.h"
#include "core/model/Drugs.h"
#include "core/model/FakeSweepInputs.h"
#include "core/model/IonFieldText.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::FakePrompter;
using testing::FakeSweepInputs;
using testing::RecordingSweepView;
using testing::TempDir;

constexpr size_t kTub = 0, kTTX = 1;                 // Drugs() order
constexpr size_t kNa = 0, kK = 1, kCa = 3, kMg = 4;  // Ions() order

// An unknown drug in an unknown solution: tubocurarine behind "Drug X", K+ 20 mM and Ca2+
// 1 mM behind "Solution B".
// An exercise of `parts`, with no identity or sequence.
Exercise ExerciseOf(std::vector<ExercisePart> parts) {
    Exercise exercise;
    exercise.Parts = std::move(parts);
    return exercise;
}

Exercise DrugInSolution() {
    ExercisePart drug{"Drug X"};
    drug.DrugConc[kTub] = 2.5e-7f;
    ExercisePart solution{"Solution B"};
    solution.IonOut[kK] = 20.0f;
    solution.IonOut[kCa] = 1.0f;
    return ExerciseOf({drug, solution});
}

// The window after start-up, with quick sweeps.
class ExerciseTest : public ::testing::Test {
  protected:
    ExerciseTest() : experiment(prompter, '.'), controller(experiment, view, view, inputs) {
        inputs.DisplayDuration = 0.00256f;  // 256 samples
        inputs.Mode = StimulusMode::Nerve;
        controller.StartUp();
        TickUntilIdle();
    }

    void TickUntilIdle() {
        for (int ticks = 0; ticks < 2000; ++ticks) {
            controller.Tick();
            if (controller.idle())
                return;
        }
        FAIL() << "the state machine did not come to rest";
    }

    std::vector<uint8_t> SweepSamples() {
        EXPECT_TRUE(controller.RequestSweep());
        TickUntilIdle();
        std::optional<Record> record = experiment.ReadRecord(experiment.FileHeader.NumRecords);
        EXPECT_TRUE(record);
        std::vector<uint8_t> bytes;
        for (int16_t sample : record ? record->Samples : std::vector<int16_t>{}) {
            bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
            bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
        }
        return bytes;
    }

    FakePrompter prompter;
    Experiment experiment;
    RecordingSweepView view;
    FakeSweepInputs inputs;
    SweepController controller;
    TempDir dir;
};

TEST_F(ExerciseTest, TheStudentWorksOnTopOfTheHiddenConditions) {
    controller.StartExercise(DrugInSolution());
    TickUntilIdle();
    TModel& model = experiment.Model;
    OpenExercise& exercise = experiment.Exercise;
    const TModel& defaults = experiment.DefaultModel;
    EXPECT_EQ(model.TubConc, 2.5e-7f);
    EXPECT_EQ(model.KOut, 20.0f);
    EXPECT_EQ(model.CaOut, 1.0f);
    EXPECT_EQ(model.NaOut, defaults.NaOut);

    // Only the labels show, every drug alike at 0 for the student.
    EXPECT_EQ(exercise.StatusLines(model, defaults, '.'),
              (std::vector<std::string>{"Drug X", "Solution B"}));
    EXPECT_EQ(exercise.StudentDrug(model, kTub), 0.0f);
    EXPECT_EQ(exercise.StudentDrug(model, kTTX), 0.0f);

    // Drugs add to the hidden ones; an ion the exercise does not fix is the student's.
    exercise.SetStudentDrug(model, kTub, 2.5e-7f);
    exercise.SetStudentDrug(model, kTTX, 1e-8f);
    model.NaOut = 100.0f;
    EXPECT_EQ(model.TubConc, 5e-7f);
    EXPECT_EQ(model.TTXConc, 1e-8f);
    EXPECT_EQ(exercise.StudentDrug(model, kTub), 2.5e-7f);
    EXPECT_EQ(exercise.StatusLines(model, defaults, '.'),
              (std::vector<std::string>{"Drug X", "Solution B", "Tub= 2.5E-007M", "TTX= 1E-008M",
                                        "[Na]= 100.0M"}));

    // The ion dialog: the fixed ions are neither read nor reset.
    IonFieldTexts texts = ConcentrationTexts(model, '.');
    texts.External[kK] = "5";
    texts.External[kMg] = "2";
    ASSERT_FALSE(StoreExternalConcentrations(model, texts, '.', exercise.FixedIons()));
    EXPECT_EQ(model.KOut, 20.0f);
    EXPECT_EQ(model.MgOut, 2.0f);
    CopyNormalComposition(model, defaults, exercise.FixedIons());
    EXPECT_EQ(model.KOut, 20.0f);
    EXPECT_EQ(model.CaOut, 1.0f);
    EXPECT_EQ(model.NaOut, defaults.NaOut);
    EXPECT_EQ(model.MgOut, defaults.MgOut);

    // A negative concentration cannot take the hidden drug away.
    exercise.SetStudentDrug(model, kTub, -2.5e-7f);
    EXPECT_EQ(model.TubConc, 2.5e-7f);
    EXPECT_EQ(exercise.StudentDrug(model, kTub), 0.0f);

    // Remove All Drugs removes the student's; the hidden drug stays.
    exercise.RemoveStudentDrugs(model);
    EXPECT_EQ(model.TubConc, 2.5e-7f);
    EXPECT_EQ(model.TTXConc, 0.0f);
    EXPECT_EQ(exercise.StudentDrug(model, kTub), 0.0f);
}

TEST_F(ExerciseTest, IonsSetThroughTheExperimentActInTheNextSweepButNotOnAFixedIon) {
    controller.StartExercise(DrugInSolution());
    TickUntilIdle();
    // What an Ions dialog hands back: Na+ and Mg2+ changed, and an attempt at the fixed K+.
    IonConcentrations ions = IonConcentrationsOf(experiment.Model);
    ions.Out[kNa] = 100.0f;
    ions.Out[kK] = 5.0f;
    ions.Out[kMg] = 2.0f;
    experiment.SetIons(ions);
    SweepSamples();

    // The sweep's set-up took the reversal potentials from the bath: Na+ the student's, K+
    // still the exercise's 20 mM.
    const TModel& model = experiment.Model;
    const double rtf = model.RTF;
    EXPECT_FLOAT_EQ(model.ENa, static_cast<float>(rtf * std::log(100.0 / model.NaIn)));
    EXPECT_FLOAT_EQ(model.EK, static_cast<float>(rtf * std::log(20.0 / model.KIn)));
    const std::optional<RecordConditions>& taken = experiment.Conditions.Get(1);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->NaOut, 100.0f);
    EXPECT_EQ(taken->MgOut, 2.0f);
    EXPECT_TRUE(std::isnan(taken->KOut));
}

TEST_F(ExerciseTest, RecordsKeepTheLabelsAndWhatTheStudentAddedNotTheHiddenValues) {
    controller.StartExercise(DrugInSolution());
    TickUntilIdle();
    experiment.Exercise.SetStudentDrug(experiment.Model, kTub, 1e-7f);
    SweepSamples();
    // A copy: the new experiment below clears the list.
    const std::optional<RecordConditions> c = experiment.Conditions.Get(1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Labels, (std::vector<std::string>{"Drug X", "Solution B"}));
    EXPECT_EQ(c->DrugConc[kTub], 1e-7f);
    EXPECT_TRUE(std::isnan(c->KOut) && std::isnan(c->CaOut));
    EXPECT_EQ(c->NaOut, experiment.DefaultModel.NaOut);
    EXPECT_EQ(ConditionsText(*c, '.'),
              "nerve; Na 145 Cl 110 Mg 1 mM; Drug X; Solution B; "
              "Tubocurarine 0.1 \u00B5M added by the student");

    // Saved and loaded again, the labels come back; the hidden values are nowhere in the file.
    const std::string path = dir.file("unknown.qel");
    ASSERT_TRUE(SaveExperimentAs(experiment, path));
    const std::vector<uint8_t> bytes = testing::ReadBytes(ConditionsPathFor(path));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("\"version\": 2"), std::string::npos) << text;
    EXPECT_NE(text.find("\"K_mM\": null"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"K_mM\": 20"), std::string::npos) << text;
    EXPECT_EQ(text.find("2.5e-07"), std::string::npos) << text;
    controller.NewExperiment();
    TickUntilIdle();
    ASSERT_TRUE(LoadExperimentFile(experiment, controller, path));
    EXPECT_TRUE(prompter.warnings.empty());
    ASSERT_TRUE(experiment.Conditions.Get(1));
    EXPECT_EQ(*experiment.Conditions.Get(1), *c);
}

// A group's exercise: its identity goes with every record into the conditions file and comes
// back with them; its sequence makes the records the group's own, and the same steps from the
// sequence read back from the conditions give the same records again.
TEST_F(ExerciseTest, AGroupsIdentityAndSequenceGoWithItsRecordsAndGiveThemBack) {
    Exercise group = DrugInSolution();
    group.Identity = "K7QF2M9D";
    group.Sequence = 12;
    controller.StartExercise(group);
    TickUntilIdle();
    EXPECT_EQ(experiment.Exercise.Caption(), "Exercise: Drug X + Solution B (K7QF-2M9D)");
    EXPECT_EQ(experiment.Exercise.StatusLines(experiment.Model, experiment.DefaultModel, '.'),
              (std::vector<std::string>{"Drug X", "Solution B", "Exercise K7QF-2M9D"}));
    const std::vector<std::vector<uint8_t>> records = {SweepSamples(), SweepSamples()};

    const std::string path = dir.file("group.qel");
    ASSERT_TRUE(SaveExperimentAs(experiment, path));
    const std::vector<uint8_t> bytes = testing::ReadBytes(ConditionsPathFor(path));
    const std::string text(bytes.begin(), bytes.end());
    for (const char* member :
         {"\"version\": 3", "\"exercise_identity\": \"K7QF2M9D\"", "\"sequence\": 12"}) {
        EXPECT_NE(text.find(member), std::string::npos) << member << " in " << text;
    }
    controller.NewExperiment();
    TickUntilIdle();
    ASSERT_TRUE(LoadExperimentFile(experiment, controller, path));
    EXPECT_TRUE(prompter.warnings.empty());
    for (int n = 1; n <= 2; ++n) {
        ASSERT_TRUE(experiment.Conditions.Get(n));
        EXPECT_EQ(experiment.Conditions.Get(n)->ExerciseIdentity, "K7QF2M9D");
        EXPECT_EQ(experiment.Conditions.Get(n)->Sequence, 12u);
    }

    // The teacher starts the exercise at the sequence the conditions name: the same records.
    Exercise again = group;
    again.Sequence = experiment.Conditions.Get(1)->Sequence;
    controller.StartExercise(again);
    TickUntilIdle();
    EXPECT_EQ(SweepSamples(), records[0]);
    EXPECT_EQ(SweepSamples(), records[1]);
    // Another group's sequence, and the designed one a plain start follows, give others.
    for (uint32_t other : {13u, 0u}) {
        controller.NewExperiment(other);
        TickUntilIdle();
        controller.StartExercise(Exercise{group.Parts, group.Identity, 0});
        TickUntilIdle();
        EXPECT_NE(SweepSamples(), records[0]) << other;
    }
}

TEST_F(ExerciseTest, TheRecordsEqualThoseOfTheSameConditionsSetOpenly) {
    controller.StartExercise(DrugInSolution());
    TickUntilIdle();
    experiment.Exercise.SetStudentDrug(experiment.Model, kTub, 2.5e-7f);
    const std::vector<uint8_t> hidden = SweepSamples();

    // A second run from the start, the same conditions set through the dialogs' code.
    FakePrompter openPrompter;
    Experiment open(openPrompter, '.');
    RecordingSweepView openView;
    SweepController openController(open, openView, openView, inputs);
    openController.StartUp();
    for (int ticks = 0; ticks < 2000 && !openController.idle(); ++ticks)
        openController.Tick();
    open.Model.TubConc = 5e-7f;
    open.Model.KOut = 20.0f;
    open.Model.CaOut = 1.0f;
    ASSERT_TRUE(openController.RequestSweep());
    for (int ticks = 0; ticks < 2000 && !openController.idle(); ++ticks)
        openController.Tick();
    std::optional<Record> record = open.ReadRecord(1);
    ASSERT_TRUE(record);
    std::vector<uint8_t> bytes;
    for (int16_t sample : record->Samples) {
        bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
    }
    EXPECT_EQ(hidden, bytes);
}

TEST_F(ExerciseTest, ANewWorkFileKeepsTheExerciseAndNewExperimentEndsIt) {
    controller.StartExercise(DrugInSolution());
    TickUntilIdle();
    experiment.Exercise.SetStudentDrug(experiment.Model, kTTX, 1e-8f);

    // Another sweep length replaces the work file: the exercise goes on, the student's drugs
    // go with the reset as they always do, once the student has been told so.
    inputs.DisplayDuration = 0.00512f;
    prompter.answers = {true};
    SweepSamples();
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_NE(prompter.questions[0].find("TTX= 1E-008M will be undone"), std::string::npos)
        << prompter.questions[0];
    EXPECT_EQ(experiment.FileHeader.NumSamples, 512);
    EXPECT_TRUE(experiment.Exercise.active());
    EXPECT_EQ(experiment.Model.TubConc, 2.5e-7f);
    EXPECT_EQ(experiment.Model.KOut, 20.0f);
    EXPECT_EQ(experiment.Model.TTXConc, 0.0f);

    controller.NewExperiment();
    TickUntilIdle();
    EXPECT_FALSE(experiment.Exercise.active());
    EXPECT_EQ(experiment.Model.TubConc, 0.0f);
    EXPECT_EQ(experiment.Model.KOut, experiment.DefaultModel.KOut);
    EXPECT_EQ(experiment.Model.CaOut, experiment.DefaultModel.CaOut);

    // A second exercise replaces the first: nothing of the first stays in the bath.
    ExercisePart sodium{"Solution C"};
    sodium.IonOut[kNa] = 100.0f;
    controller.StartExercise(DrugInSolution());
    controller.StartExercise(ExerciseOf({sodium}));
    EXPECT_EQ(experiment.Model.KOut, experiment.DefaultModel.KOut);
    EXPECT_EQ(experiment.Model.TubConc, 0.0f);
    EXPECT_EQ(experiment.Model.NaOut, 100.0f);
}

TEST(OpenExerciseWithout, EverythingIsThePlainBehaviour) {
    TModel model;
    SetModelDefaults(model);
    const TModel defaults = model;
    OpenExercise none;
    none.SetStudentDrug(model, kTub, -0.0f);
    EXPECT_TRUE(std::signbit(model.TubConc));  // stored as typed
    none.SetStudentDrug(model, kTub, 3e-7f);
    model.KOut = 10.0f;
    EXPECT_EQ(none.StudentDrug(model, kTub), 3e-7f);
    EXPECT_EQ(none.StatusLines(model, defaults, '.'),
              (std::vector<std::string>{"Tub= 3E-007M", "[K]= 10.0M"}));
    const RecordConditions captured = RecordConditions::Capture(model, StimulusMode::Nerve);
    EXPECT_EQ(none.Shown(captured), captured);
    EXPECT_EQ(none.Caption(), "");
}

struct BadExercise {
    const char* Name;
    Exercise Value;
    std::string Problem;
};

class ExerciseProblemTest : public ::testing::TestWithParam<BadExercise> {};

TEST_P(ExerciseProblemTest, IsNamed) {
    const std::optional<std::string> problem = ExerciseProblem(GetParam().Value);
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, GetParam().Problem);
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

ExercisePart Part(std::string label, size_t drug = 0, float molar = 0, size_t ion = 5,
                  float mM = 0) {
    ExercisePart part{std::move(label)};
    part.DrugConc[drug] = molar;
    if (ion < 5)
        part.IonOut[ion] = mM;
    return part;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExerciseProblemTest,
    ::testing::Values(
        BadExercise{"NoLabel", Exercise{}, "the exercise has no label"},
        BadExercise{"EmptyLabel", ExerciseOf({Part("")}), "a label cannot be empty"},
        BadExercise{"LongLabel", ExerciseOf({Part(std::string(33, 'B'))}),
                    "the label \"" + std::string(32, 'B') + "...\" is longer than 32 characters"},
        BadExercise{"Quote", ExerciseOf({Part("Drug \"X\"")}),
                    "a label holds printable characters only, without \" and \\"},
        BadExercise{"Tab", ExerciseOf({Part("Drug\tX")}),
                    "a label holds printable characters only, without \" and \\"},
        BadExercise{"RightToLeftOverride", ExerciseOf({Part("Drug \u202EX")}),
                    "a label holds printable characters only, without \" and \\"},
        BadExercise{"ZeroWidthSpace", ExerciseOf({Part("Drug\u200BX")}),
                    "a label holds printable characters only, without \" and \\"},
        BadExercise{"NotUtf8", ExerciseOf({Part("L\xF6sung")}), "a label must be UTF-8 text"},
        BadExercise{"Overlong", ExerciseOf({Part("Drug \xC0\xA2")}), "a label must be UTF-8 text"},
        BadExercise{"LongUtf8", ExerciseOf({Part(Repeated("\u00F6", 33))}),
                    "the label \"" + Repeated("\u00F6", 32) + "...\" is longer than 32 characters"},
        BadExercise{"CombiningFirst", ExerciseOf({Part("\u0308X")}),
                    "a label cannot begin with a combining mark"},
        BadExercise{"NoBreakBlank", ExerciseOf({Part("\u00A0X")}),
                    "the label \"\u00A0X\" begins or ends with a blank"},
        BadExercise{"BadIdentity", Exercise{{Part("X")}, "K7QF2M9I"},
                    "its identity is not 8 characters of 0-9 and A-Z without I, L, O and U"},
        BadExercise{"SequenceTooLarge", Exercise{{Part("X")}, "", 1000000},
                    "its group's sequence number is beyond 999999"},
        BadExercise{"Blank", ExerciseOf({Part("Drug X ")}),
                    "the label \"Drug X \" begins or ends with a blank"},
        BadExercise{"SameLabel", ExerciseOf({Part("X"), Part("X")}),
                    "the label \"X\" is used twice"},
        BadExercise{"DrugTooMuch", ExerciseOf({Part("X", kTTX, 1.5f)}),
                    "\"X\": the tetrodotoxin concentration must be from 0 to 1 M"},
        BadExercise{"DrugNegative", ExerciseOf({Part("X", kTTX, -1e-9f)}),
                    "\"X\": the tetrodotoxin concentration must be from 0 to 1 M"},
        BadExercise{"IonZero", ExerciseOf({Part("X", 0, 0, kK, 0.0f)}),
                    "\"X\": The external K+ concentration must be above 0 mM."},
        BadExercise{"IonTwice", ExerciseOf({Part("X", 0, 0, kK, 10.0f), Part("Y", 0, 0, kK, 3.0f)}),
                    "\"X\" and \"Y\" both fix K"},
        BadExercise{"DrugsAddUp", ExerciseOf({Part("X", kTub, 0.75f), Part("Y", kTub, 0.75f)}),
                    "the hidden tubocurarine concentrations add up to more than 1 M"}),
    [](const ::testing::TestParamInfo<BadExercise>& info) { return info.param.Name; });

// Labels in any language, up to 32 characters shown (a combining mark adds none): accepted,
// and the same after the exercise file and the conditions file.
TEST(ExerciseLabels, AnyLanguageUpTo32CharactersShownSurvivesTheFiles) {
    for (const std::string& label :
         {std::string("L\u00F6sung B"), std::string("Lo\u0308sung B"), Repeated("\u00F6", 32),
          Repeated("o\u0308", 32), std::string("\u0420\u0430\u0441\u0442\u0432\u043E\u0440 \u0411"),
          std::string("\u85AC X"), std::string("\U0001F9EA 1")}) {
        EXPECT_EQ(LabelProblem(label), std::nullopt) << label;
        Exercise exercise{{Part(label, kTub, 1e-6f)}, NewExerciseIdentity(), 3};
        const ExerciseReadResult read = ReadExerciseText(ExerciseFileText(exercise));
        ASSERT_TRUE(read.Value) << label << ": " << read.Problem;
        EXPECT_EQ(*read.Value, exercise);

        RecordConditions c;
        c.NaOut = 145, c.KOut = 5, c.ClOut = 110, c.CaOut = 2, c.MgOut = 1;
        c.Labels = {label};
        c.ExerciseIdentity = exercise.Identity;
        c.Sequence = 3;
        const JsonParseResult parsed = ParseJson(WriteJson(ConditionsToJson(c)));
        ASSERT_TRUE(parsed.Value) << parsed.Problem;
        std::string problem;
        const std::optional<RecordConditions> back = ConditionsFromJson(*parsed.Value, problem);
        ASSERT_TRUE(back) << label << ": " << problem;
        EXPECT_EQ(*back, c);
    }
}

TEST(ExerciseIdentity, IsNewEachTimeAndShownInTwoHalves) {
    const std::string a = NewExerciseIdentity(), b = NewExerciseIdentity();
    EXPECT_TRUE(IsExerciseIdentity(a) && IsExerciseIdentity(b)) << a << " " << b;
    EXPECT_NE(a, b);
    EXPECT_EQ(IdentityCode("K7QF2M9D"), "K7QF-2M9D");
    for (const char* bad : {"", "K7QF2M9", "K7QF2M9DD", "k7qf2m9d", "K7QF-M9D", "K7QF2M9O"})
        EXPECT_FALSE(IsExerciseIdentity(bad)) << bad;
}

}  // namespace
}  // namespace talvane
