#include "core/app/ExerciseKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/ExerciseFile.h"

namespace talvane {
namespace {

constexpr std::string_view kContent = "identity K7QF2M9D\nlabel Drug X\ndrug tubocurarine 5e-07\n";
constexpr std::string_view kPassphrase = "correct horse battery";

TEST(ExerciseKey, OpensWithThePassphraseItWasSealedWithOnly) {
    const std::string sealed = SealExerciseKey(kContent, kPassphrase);
    EXPECT_EQ(sealed.rfind("argon2id13 ", 0), 0u) << sealed;
    for (const char* word : {"Drug X", "tubocurarine", "5e-07", "correct"})
        EXPECT_EQ(sealed.find(word), std::string::npos) << word;
    // A salt and a nonce of its own each time.
    EXPECT_NE(SealExerciseKey(kContent, kPassphrase), sealed);

    const OpenedKey opened = OpenExerciseKey(sealed, kPassphrase);
    ASSERT_TRUE(opened.Content) << opened.Problem;
    EXPECT_EQ(*opened.Content, kContent);

    const OpenedKey wrong = OpenExerciseKey(sealed, "correct horse batterz");
    EXPECT_FALSE(wrong.Content);
    EXPECT_EQ(wrong.Problem, "the passphrase does not open the teacher's key");
    // A changed byte of the box is not told apart from a wrong passphrase.
    std::string changed = sealed;
    const size_t at = changed.find('\n') + 40;
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    EXPECT_EQ(OpenExerciseKey(changed, kPassphrase).Problem, wrong.Problem);
}

// A key whose first line asks for work beyond the limits, or that is not one, is refused
// before any password hashing.
TEST(ExerciseKey, RefusesAKeyThatIsDamagedOrAsksForTooMuch) {
    const std::string sealed = SealExerciseKey(kContent, kPassphrase);
    const std::string body = sealed.substr(sealed.find('\n'));
    for (const std::string& key :
         std::vector<std::string>{"argon2id13 17 67108864" + body, "argon2id13 2 1073741824" + body,
                                  "argon2id13 0 67108864" + body, "argon2i13 2 67108864" + body,
                                  "argon2id13 2" + body, "argon2id13 2 67108864\n!!!!\n",
                                  std::string("argon2id13 2 67108864\n"), std::string()}) {
        const OpenedKey opened = OpenExerciseKey(key, kPassphrase);
        EXPECT_FALSE(opened.Content) << key;
        EXPECT_EQ(opened.Problem, "its teacher's key is damaged") << key;
    }
}

TEST(ExerciseKey, APassphraseNeedsEightCharactersOnOneLine) {
    EXPECT_EQ(PassphraseProblem("1234567"), "the passphrase needs at least 8 characters");
    EXPECT_EQ(PassphraseProblem("L\u00F6sung B"), std::nullopt);  // 8 characters, 9 bytes
    EXPECT_EQ(PassphraseProblem("\u00F6\u00F6\u00F6\u00F6"),      // 8 bytes, 4 characters
              "the passphrase needs at least 8 characters");
    EXPECT_EQ(PassphraseProblem("correct\nhorse"), "the passphrase holds a line break");
    EXPECT_EQ(PassphraseProblem(std::string(1025, 'x')),
              "the passphrase is longer than 1024 bytes");
    EXPECT_EQ(PassphraseProblem(std::string(1024, 'x')), std::nullopt);
}

// The exercise file: with a passphrase, version 3 with the key after the coded lines, which
// the program reads as before; the key opens to the same exercise.
TEST(ExerciseKey, TheExerciseFileKeepsItsKeyApartFromWhatRunsIt) {
    Exercise exercise;
    exercise.Identity = "K7QF2M9D";
    exercise.Parts.push_back({"Drug X", {}, {}});
    exercise.Parts[0].DrugConc[0] = 5e-7f;
    const std::string text = ExerciseFileText(exercise, kPassphrase);
    EXPECT_EQ(text.rfind("talvane-exercise\nversion 3\n", 0), 0u) << text;
    const ExerciseReadResult read = ReadExerciseText(text);
    ASSERT_TRUE(read.Value) << read.Problem;
    EXPECT_EQ(*read.Value, exercise);
    EXPECT_FALSE(read.SealedKey.empty());
    const ExerciseReadResult key = OpenTeacherKey(read, kPassphrase);
    ASSERT_TRUE(key.Value) << key.Problem;
    EXPECT_EQ(*key.Value, exercise);
    EXPECT_EQ(OpenTeacherKey(read, "correct horse batterz").Problem,
              "the passphrase does not open the teacher's key");

    // Without a passphrase there is no key; a version 2 file cannot carry one.
    const std::string plain = ExerciseFileText(exercise);
    EXPECT_EQ(plain.rfind("talvane-exercise\nversion 2\n", 0), 0u) << plain;
    EXPECT_EQ(OpenTeacherKey(ReadExerciseText(plain), kPassphrase).Problem,
              "it has no teacher's key");
    std::string downgraded = text;
    downgraded.replace(downgraded.find("version 3"), 9, "version 2");
    EXPECT_EQ(ReadExerciseText(downgraded).Problem, "its teacher's key is damaged");

    // Taken away, the key leaves a file that is refused, not one that prints freely.
    const std::string stripped = text.substr(0, text.find("teacher-key"));
    EXPECT_EQ(ReadExerciseText(stripped).Problem, "its teacher's key is missing");
    std::string strippedDowngraded = stripped;
    strippedDowngraded.replace(strippedDowngraded.find("version 3"), 9, "version 2");
    EXPECT_FALSE(ReadExerciseText(strippedDowngraded).Value);
}

}  // namespace
}  // namespace talvane
