#include "core/app/ExerciseFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace talvane {
namespace {

const std::string kCorpus = TALVANE_FUZZ_CORPUS;

std::string Seed(const std::string& name) {
    const std::vector<uint8_t> bytes = testing::ReadBytes(kCorpus + "/" + name);
    return {bytes.begin(), bytes.end()};
}

TEST(ExerciseFile, WritesWhatTheCorpusScriptCodesAndReadsItBack) {
    // fuzz/make_corpus.py codes its seeds independently of this program's writer.
    const std::string text = Seed("exercise-valid-combined.qex");
    const ExerciseReadResult read = ReadExerciseText(text);
    ASSERT_TRUE(read.Value) << read.Problem;
    ASSERT_EQ(read.Value->Parts.size(), 2u);
    EXPECT_EQ(read.Value->Labels(), (std::vector<std::string>{"Drug X", "Solution B"}));
    EXPECT_EQ(read.Value->Parts[0].DrugConc[0], 5e-7f);
    EXPECT_EQ(read.Value->Parts[1].IonOut[1], 20.0f);
    EXPECT_EQ(read.Value->Parts[1].IonOut[3], 1.0f);
    EXPECT_FALSE(read.Value->Parts[0].IonOut[1]);
    EXPECT_EQ(read.Value->DrugConc(0), 5e-7f);
    EXPECT_EQ(read.Value->IonOut(1), 20.0f);
    EXPECT_EQ(ExerciseFileText(*read.Value), text);

    // Not in clear: neither the labels nor the conditions show.
    for (const char* word : {"Drug X", "Solution", "tubocurarine", "5e-07", "ion K"})
        EXPECT_EQ(text.find(word), std::string::npos) << word;
    EXPECT_EQ(text.rfind("talvane-exercise\nversion 1\ncrc32 ", 0), 0u) << text;

    // Line ends of another system are read alike.
    const ExerciseReadResult crlf = ReadExerciseText(Seed("exercise-valid-crlf.qex"));
    ASSERT_TRUE(crlf.Value) << crlf.Problem;
    EXPECT_EQ(*crlf.Value, *read.Value);
}

// A group's file (version 2) and a label in another language, as the corpus script codes them.
TEST(ExerciseFile, ReadsAGroupsIdentityAndSequenceAndLabelsInAnyLanguage) {
    const ExerciseReadResult group = ReadExerciseText(Seed("exercise-valid-group.qex"));
    ASSERT_TRUE(group.Value) << group.Problem;
    EXPECT_EQ(group.Value->Identity, "K7QF2M9D");
    EXPECT_EQ(group.Value->Sequence, 3u);
    EXPECT_EQ(group.Value->Labels(), (std::vector<std::string>{"Drug X", "Solution B"}));
    EXPECT_EQ(ExerciseFileText(*group.Value), Seed("exercise-valid-group.qex"));

    const ExerciseReadResult utf8 = ReadExerciseText(Seed("exercise-valid-utf8-label.qex"));
    ASSERT_TRUE(utf8.Value) << utf8.Problem;
    EXPECT_EQ(utf8.Value->Labels(), (std::vector<std::string>{"L\u00F6sung B"}));
}

struct Refused {
    const char* Seed;
    std::string Problem;
};

class ExerciseFileRefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(ExerciseFileRefusalTest, SaysWhy) {
    const ExerciseReadResult read = ReadExerciseText(Seed(GetParam().Seed));
    EXPECT_FALSE(read.Value);
    EXPECT_EQ(read.Problem, GetParam().Problem);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, ExerciseFileRefusalTest,
    ::testing::Values(
        Refused{"exercise-empty.qex", "it is not an exercise file of The Talvane"},
        Refused{"exercise-other-magic.qex", "it is not an exercise file of The Talvane"},
        Refused{"exercise-magic-only.qex", "its version line is missing"},
        Refused{"exercise-version-9.qex",
                "it is of version 9; this program reads versions 1 to 3 only"},
        Refused{"exercise-version-garbage.qex", "its version line is damaged"},
        Refused{"exercise-crc-wrong.qex",
                "its checksum does not match: the file was changed or damaged"},
        Refused{"exercise-base64-damaged.qex", "its coded lines are damaged"},
        Refused{"exercise-base64-cut.qex", "its coded lines are damaged"},
        Refused{"exercise-no-content.qex", "its coded lines are damaged"},
        Refused{"exercise-unknown-drug.qex", "line 2 of its content names no drug"},
        Refused{"exercise-short-drug-name.qex", "line 2 of its content names no drug"},
        Refused{"exercise-ion-lower-case.qex", "line 2 of its content names no ion"},
        Refused{"exercise-drug-before-label.qex", "line 1 of its content comes before any label"},
        Refused{"exercise-drug-nan.qex", "line 2 of its content has no number"},
        Refused{"exercise-value-missing.qex", "line 2 of its content has no value"},
        Refused{"exercise-drug-twice.qex", "line 3 of its content gives a drug twice"},
        Refused{"exercise-blank-line.qex", "line 3 of its content is not a label, drug or ion"},
        Refused{"exercise-drug-2-molar.qex",
                "\"X\": the tubocurarine concentration must be from 0 to 1 M"},
        Refused{"exercise-ion-huge.qex", "line 2 of its content has no number"},
        Refused{"exercise-ion-zero.qex",
                "\"X\": The external K+ concentration must be above 0 mM."},
        Refused{"exercise-ion-fixed-twice.qex", "\"X\" and \"Y\" both fix K"},
        Refused{"exercise-label-not-utf8.qex", "a label must be UTF-8 text"},
        Refused{"exercise-label-bidi-override.qex",
                "a label holds printable characters only, without \" and \\"},
        Refused{"exercise-identity-in-version-1.qex",
                "line 1 of its content is not a label, drug or ion"},
        Refused{"exercise-identity-bad.qex", "line 1 of its content is not an identity"},
        Refused{"exercise-sequence-zero.qex",
                "line 2 of its content is not a sequence number from 1 to 999999"},
        Refused{"exercise-sequence-huge.qex",
                "line 1 of its content is not a sequence number from 1 to 999999"},
        Refused{"exercise-nine-labels.qex", "an exercise combines at most 8 labels"}),
    [](const ::testing::TestParamInfo<Refused>& info) {
        std::string name = info.param.Seed;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST(ExerciseFile, LoadNamesTheFileAndIsExerciseFileGoesByExtensionOrFirstLine) {
    testing::TempDir dir;
    const std::string text = Seed("exercise-valid.qex");
    const std::string named = dir.file("drug.QEX");
    const std::string unnamed = dir.file("drug.txt");
    testing::WriteBytes(named, {text.begin(), text.end()});
    testing::WriteBytes(unnamed, {text.begin(), text.end()});
    EXPECT_TRUE(LoadExerciseFile(named).Value);
    EXPECT_TRUE(IsExerciseFile(named));
    EXPECT_TRUE(IsExerciseFile(unnamed));
    EXPECT_TRUE(IsExerciseFile(dir.file("missing.qex")));
    EXPECT_FALSE(IsExerciseFile(dir.file("missing.qel")));

    const std::string changed = dir.file("changed.qex");
    const std::string bad = Seed("exercise-crc-wrong.qex");
    testing::WriteBytes(changed, {bad.begin(), bad.end()});
    EXPECT_EQ(LoadExerciseFile(changed).Problem,
              changed +
                  " is not an exercise that can be opened: its checksum does not match: the file "
                  "was changed or damaged.");
}

}  // namespace
}  // namespace talvane
