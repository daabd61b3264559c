/*
 * Drives the command line in-process to check that an exercise hides its conditions from students
 * yet gives them back to the holder of the passphrase. Cli turns an argument list into an exit
 * code and two captured texts, and the tests compare those texts and the files left in the
 * fixture's temporary folder. Tests that need the drug, solution and combined exercises call
 * MakeExercises first, since the fixture itself sets up their paths but not the files. Later steps
 * read what earlier ones wrote: make produces an exercise, run records under it, and key, info and
 * measure report on the results. The last part is a table of bad calls, run one by one through a
 * single parameterised test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "core/app/ExerciseFile.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// The order of the fields matters, because Cli fills them by position.
struct Outcome {
    int ExitCode;
    std::string Out;
    std::string Err;
};

// The arguments start with the command, such as "exercise" or "run", with no program name before
// it. Output and errors go to separate streams, so a test can demand that one is empty while the
// other holds a message.
Outcome Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

// The file's bytes as a string, so that tests can search and cut it with find and substr.
std::string Text(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// GoogleTest builds a new fixture object for every test, so the folder and the paths below are
// never shared between tests.
class ExerciseCommandTest : public ::testing::Test {
  protected:
    // "Drug X" (tubocurarine) and "Solution B" (K+ 20 mM, Ca2+ 1 mM), and the two combined.
    void MakeExercises() {
        // Names are given here as "TUB" and "k" and elsewhere as "tub" and "K", so these calls
        // also depend on names being read without regard to case.
        Outcome drug = Cli({"exercise", "make", "--out", drugFile, "--label", "Drug X", "--drug",
                            "TUB=2.5e-7", "--passphrase-file", passFile});
        ASSERT_EQ(drug.ExitCode, 0) << drug.Err;
        Outcome solution = Cli({"exercise", "make", "--out", solutionFile, "--label", "Solution B",
                                "--ion", "k=20", "--ion", "Ca=1", "--passphrase-file", passFile});
        ASSERT_EQ(solution.ExitCode, 0) << solution.Err;
        // The order of the two --with options is the order of the parts: later checks expect "Drug
        // X" ahead of "Solution B" in the key, the conditions file and the info table.
        Outcome both = Cli({"exercise", "make", "--out", bothFile, "--with", drugFile, "--with",
                            solutionFile, "--passphrase-file", passFile});
        ASSERT_EQ(both.ExitCode, 0) << both.Err;
    }

    // Writes `text` to the file `name` of the test's folder; its path.
    std::string Written(const std::string& name, std::string_view text) const {
        testing::WriteBytes(dir.file(name), {text.begin(), text.end()});
        return dir.file(name);
    }

    // Must stay the first member. Members are initialised in the order they are declared, and the
    // initialisers below, Written among them, already use the folder.
    TempDir dir;
    // The teacher's passphrase, as --passphrase-file reads it.
    std::string passFile = Written("passphrase.txt", "correct horse battery\n");
    // Paths alone: nothing exists at these three until MakeExercises has run.
    std::string drugFile = dir.file("drug.qex");
    std::string solutionFile = dir.file("solution.qex");
    std::string bothFile = dir.file("both.qex");
};

TEST_F(ExerciseCommandTest, KeyPrintsTheLabelsAndTheirHiddenConditions) {
    MakeExercises();
    Outcome key = Cli({"exercise", "key", bothFile, "--passphrase-file", passFile});
    ASSERT_EQ(key.ExitCode, 0) << key.Err;
    // The identity made with the file comes first, as the window shows it.
    const std::regex identity("identity ([0-9A-HJKMNP-TV-Z]{4})-([0-9A-HJKMNP-TV-Z]{4})\n");
    // Holds iterators into key.Out rather than a copy, so key.Out must stay unchanged for as long
    // as code is used. The pattern takes digits and capitals other than I, L, O and U.
    std::smatch code;
    ASSERT_TRUE(std::regex_search(key.Out, code, identity)) << key.Out;
    // regex_search finds a match anywhere in the text, so the position has to be checked to prove
    // that the identity is the first line.
    EXPECT_EQ(code.position(0), 0);
    // The match includes its newline, so its length is where the first label starts: 9 characters
    // for "identity ", 9 for the code with its hyphen and 1 for the newline make 19.
    EXPECT_EQ(key.Out.substr(code.length(0)),
              "Drug X\n"
              "  Tubocurarine 2.5e-07 M\n"
              "Solution B\n"
              "  external K 20 mM\n"
              "  external Ca 1 mM\n");
    // The label must not be readable by opening the exercise file as text.
    const std::string text = Text(bothFile);
    EXPECT_EQ(text.find("Drug X"), std::string::npos) << text;

    // "-" writes the same conditions to the standard output, under an identity of its own; a
    // label alone is a control.
    Outcome piped = Cli({"exercise", "make", "--out", "-", "--with", drugFile, "--with",
                         solutionFile, "--passphrase-file", passFile});
    // What make printed is the exercise file itself, so it is saved under a name that key can
    // open.
    testing::WriteBytes(dir.file("piped.qex"), {piped.Out.begin(), piped.Out.end()});
    const Outcome pipedKey =
        Cli({"exercise", "key", dir.file("piped.qex"), "--passphrase-file", passFile});
    // The length from the first key fits here too, because an identity line has the same 19
    // characters whatever its code.
    EXPECT_EQ(pipedKey.Out.substr(code.length(0)), key.Out.substr(code.length(0)));
    // Equal conditions do not give equal identities: each make draws a new one.
    EXPECT_NE(pipedKey.Out.substr(0, code.length(0)), code.str(0));
    // The label also has a letter outside ASCII, which has to come back from the file unchanged.
    Cli({"exercise", "make", "--out", dir.file("control.qex"), "--label", "L\u00F6sung A",
         "--passphrase-file", passFile});
    EXPECT_EQ(Cli({"exercise", "key", dir.file("control.qex"), "--passphrase-file", passFile})
                  .Out.substr(code.length(0)),
              "L\u00F6sung A\n  nothing changed (the normal bath, no drug)\n");
}

TEST_F(ExerciseCommandTest, RunWithAnExerciseRecordsWhatTheSameConditionsSetOpenlyRecord) {
    MakeExercises();
    const std::vector<std::string> common = {"--sweeps",   "2",    "--stimulus", "nerve",
                                             "--duration", "5.12", "--ion",      "Na=140"};
    // The student's 2.5e-7 M adds to the hidden 2.5e-7 M, which the open run below sets as 5e-7 M.
    // Doubling a binary floating-point number is exact, so the sum equals the parsed 5e-7 to the
    // last bit; other amounts could round differently and break the byte comparison.
    std::vector<std::string> hidden = {
        "run", "--out", dir.file("hidden.qel"), "--exercise", bothFile, "--drug", "tub=2.5e-7"};
    std::vector<std::string> open = {"run",    "--out",    dir.file("open.qel"),
                                     "--drug", "tub=5e-7", "--ion",
                                     "K=20",   "--ion",    "Ca=1"};
    // Both runs get the same remaining options, so they differ just in how the conditions are set.
    // Na may be given by the student because the exercise fixes K and Ca but not Na.
    hidden.insert(hidden.end(), common.begin(), common.end());
    open.insert(open.end(), common.begin(), common.end());
    Outcome a = Cli(hidden);
    ASSERT_EQ(a.ExitCode, 0) << a.Err;
    Outcome b = Cli(open);
    ASSERT_EQ(b.ExitCode, 0) << b.Err;
    // The whole files are compared, so a record may carry no trace of the exercise. The labels and
    // the hidden marks belong in the conditions file beside it.
    EXPECT_EQ(ReadBytes(dir.file("hidden.qel")), ReadBytes(dir.file("open.qel")));

    // The conditions keep the labels and the student's part, not the hidden values.
    const std::string conditions = Text(dir.file("hidden.conditions.json"));
    EXPECT_NE(conditions.find("\"exercise\": [\"Drug X\", \"Solution B\"]"), std::string::npos)
        << conditions;
    // A fixed ion is written as null, while the drug on the next line shows the student's 2.5e-07
    // and not the total of 5e-07.
    EXPECT_NE(conditions.find("\"K_mM\": null"), std::string::npos);
    EXPECT_NE(conditions.find("\"tubocurarine_M\": 2.5e-07"), std::string::npos);
    EXPECT_NE(conditions.find("\"Na_mM\": 140"), std::string::npos);
    EXPECT_NE(Text(dir.file("open.conditions.json")).find("\"version\": 1"), std::string::npos);

    // The expected row has the ions in the order Na, K, Cl, Ca, Mg: 140, hidden, 110, hidden, 1.
    // Cl and Mg were set by nobody and stay visible. The student's 2.5e-7 M is printed as 0.25 µM.
    // The match includes the column spacing, so a change of widths needs a change here.
    Outcome info = Cli({"info", dir.file("hidden.qel")});
    EXPECT_NE(info.Out.find("     1  nerve                  2              2      140   hidden"
                            "      110   hidden        1  Drug X; Solution B; Tubocurarine "
                            "0.25 \u00B5M added by the student\n"),
              std::string::npos)
        << info.Out;
}

// The key opens with the teacher's passphrase only. Whatever else is given (another
// passphrase, the passphrase as an argument, a changed key, another file's key), nothing of
// the hidden conditions is printed, and the one line of error says nothing of them either.
TEST_F(ExerciseCommandTest, TheKeyOpensWithTheTeachersPassphraseOnly) {
    MakeExercises();
    const std::string text = Text(drugFile);
    // The two splices below cut at this marker, so its presence is settled before they are made.
    ASSERT_NE(text.find("\nteacher-key\n"), std::string::npos) << text;
    // A changed letter in the sealed key, and the key of the solution put on the drug's file.
    std::string changedKey = text;
    // Swapping A for B, and anything else for A, makes sure that the letter really changes
    // whatever it was. The case below expects the same message as for a wrong passphrase, so the
    // error does not tell the two apart.
    changedKey[changedKey.size() - 5] = changedKey[changedKey.size() - 5] == 'A' ? 'B' : 'A';
    const std::string solution = Text(solutionFile);
    // Takes the drug's file up to the marker and the solution's from the marker on. Both were made
    // with the same passphrase, so the key does open, and the refusal has to come from its
    // belonging to another exercise.
    const std::string swapped =
        text.substr(0, text.find("teacher-key")) + solution.substr(solution.find("teacher-key"));
    // Differs from the right passphrase in its last letter alone, so a comparison that stopped
    // early would be caught.
    const std::string wrongPass = Written("wrong.txt", "correct horse batterz\n");
    // Message is a piece of the expected error line, not the whole of it.
    struct Case {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Message;
    };
    // Code 2 stands for a call that is wrong in itself, code 1 for a file or passphrase that fails
    // when used. The Written calls run while this list is built, so their files are there before
    // the loop. The short passphrase has 7 characters and a newline: were the newline counted, it
    // would reach the minimum of 8 and pass.
    const std::vector<Case> cases = {
        {{"exercise", "key", drugFile, "--passphrase-file", wrongPass},
         1,
         "drug.qex: the passphrase does not open the teacher's key"},
        {{"exercise", "key", Written("changed.qex", changedKey), "--passphrase-file", passFile},
         1,
         "changed.qex: the passphrase does not open the teacher's key"},
        {{"exercise", "key", Written("swapped.qex", swapped), "--passphrase-file", passFile},
         1,
         "swapped.qex: its teacher's key is not this exercise's"},
        {{"exercise", "key", drugFile, "--passphrase=correct horse battery"},
         2,
         "--passphrase: a passphrase is never given as an argument"},
        {{"exercise", "key", drugFile, "--passphrase-file", dir.file("none.txt")},
         1,
         "cannot read the passphrase file"},
        // Combined into a new exercise under another passphrase, it would be printed with that.
        {{"exercise", "make", "--out", dir.file("mine.qex"), "--with", drugFile,
          "--passphrase-file", wrongPass},
         1,
         "drug.qex: the passphrase does not open the teacher's key"},
        {{"exercise", "make", "--out", dir.file("mine.qex"), "--label", "Mine", "--passphrase-file",
          Written("short.txt", "1234567\n")},
         2,
         "the passphrase needs at least 8 characters"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Cli(c.Args);
        EXPECT_EQ(outcome.ExitCode, c.ExitCode) << c.Message;
        EXPECT_EQ(outcome.Out, "") << c.Message;
        EXPECT_EQ(std::count(outcome.Err.begin(), outcome.Err.end(), '\n'), 1) << outcome.Err;
        EXPECT_NE(outcome.Err.find(c.Message), std::string::npos) << outcome.Err;
        // The drug and its value are spelled as key prints them. "correct horse" begins the right
        // passphrase and the wrong one, and also stands in the --passphrase= argument, so an error
        // that echoed any of them would fail here.
        for (const char* secret : {"Tubocurarine", "2.5e-07", "correct horse"})
            EXPECT_EQ(outcome.Err.find(secret), std::string::npos) << outcome.Err;
    }
    // Two of the cases name this output, and neither refused make may leave it behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("mine.qex")));

    // A file made before exercises had keys was never kept from anyone: it prints, with a
    // warning that says how to make it into one with a key.
    Exercise old;
    // Built with ExerciseFileText instead of make, which yields a file without a key. Entry 0 of
    // DrugConc is tubocurarine, as the printed key below confirms.
    old.Parts.push_back({"Drug W", {}, {}});
    old.Parts[0].DrugConc[0] = 1e-6f;
    const std::string oldFile = Written("old.qex", ExerciseFileText(old));
    const Outcome printed = Cli({"exercise", "key", oldFile});
    EXPECT_EQ(printed.ExitCode, 0) << printed.Err;
    // No identity line here: the text starts straight with the label, and the warning goes to the
    // error stream while the exit code stays 0.
    EXPECT_EQ(printed.Out, "Drug W\n  Tubocurarine 1e-06 M\n");
    EXPECT_NE(printed.Err.find("has no teacher's key"), std::string::npos) << printed.Err;
    const Outcome remade = Cli({"exercise", "make", "--out", dir.file("new.qex"), "--with", oldFile,
                                "--passphrase-file", passFile});
    ASSERT_EQ(remade.ExitCode, 0) << remade.Err;
    const Outcome opened =
        Cli({"exercise", "key", dir.file("new.qex"), "--passphrase-file", passFile});
    EXPECT_EQ(opened.Err, "");
    // The newline in front of the label shows that a line now precedes it, unlike in the old
    // file's output.
    EXPECT_NE(opened.Out.find("\nDrug W\n  Tubocurarine 1e-06 M\n"), std::string::npos)
        << opened.Out;
}

// What measure writes of a record taken under an exercise: the labels, and each drug as what
// the student added, never a hidden drug as 0 M nor its value, nor which drug a label hides.
TEST_F(ExerciseCommandTest, MeasurementsNameTheStudentsAdditionsAndHideTheRest) {
    MakeExercises();
    // The hidden 2.5e-7 M and the student's 1e-7 M add up to 3.5e-7 M, which is why the leak list
    // below holds both 2.5e-07 and 3.5e-07.
    const Outcome run = Cli({"run", "--out", dir.file("x.qel"), "--exercise", drugFile, "--drug",
                             "tub=1e-7", "--sweeps", "2", "--stimulus", "nerve"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const Outcome json = Cli({"measure", dir.file("x.qel"), "--json"});
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    const Outcome csv = Cli({"measure", dir.file("x.qel"), "--out", "-"});
    ASSERT_EQ(csv.ExitCode, 0) << csv.Err;
    // The first line holds the column names. The commas around the names searched for make sure
    // that a whole column matches and not a part of a longer name.
    const std::string header = csv.Out.substr(0, csv.Out.find('\n'));
    EXPECT_NE(header.find(",Stimulus,Exercise,"), std::string::npos) << header;
    EXPECT_NE(header.find(",Tubocurarine added by the student (M),"), std::string::npos) << header;
    EXPECT_NE(csv.Out.find(",nerve,Drug X,"), std::string::npos) << csv.Out;
    EXPECT_TRUE(
        std::regex_search(json.Out, std::regex("\"tubocurarine_added_by_student_M\": ?1e-07")))
        << json.Out;
    // A drug that the student did not add is still listed, as 0 added, so the list of names does
    // not give away which one is hidden.
    EXPECT_TRUE(std::regex_search(json.Out, std::regex("\"conotoxin_added_by_student_M\": ?0")));
    for (const std::string& text : {csv.Out, json.Out}) {
        // The first two entries are the plain column and field names, which would present the
        // value as the full concentration instead of the student's share.
        for (const char* leak : {"Tubocurarine (M)", "tubocurarine_M", "2.5e-07", "3.5e-07"})
            EXPECT_EQ(text.find(leak), std::string::npos) << leak << " in " << text;
    }
}

// --groups: one file per group, each with its own identity and sequence. The same steps give
// each group records of its own, and the teacher gets a group's records back from the
// sequence its conditions file names.
TEST_F(ExerciseCommandTest, GroupsGetTheirOwnRecordsWhichTheSequenceGivesBack) {
    // With --groups the given name is a pattern: class.qex becomes class-1.qex and class-2.qex.
    const Outcome made =
        Cli({"exercise", "make", "--out", dir.file("class.qex"), "--groups", "2", "--label",
             "Drug X", "--drug", "tub=2e-7", "--passphrase-file", passFile});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    std::vector<std::string> identities;
    for (int group = 1; group <= 2; ++group) {
        const std::string file = dir.file("class-" + std::to_string(group) + ".qex");
        const Outcome key = Cli({"exercise", "key", file, "--passphrase-file", passFile});
        ASSERT_EQ(key.ExitCode, 0) << key.Err;
        const std::string first = key.Out.substr(0, key.Out.find('\n'));
        identities.push_back(first);
        // make lists each group's file and code on a line such as "group 1: PATH, CODE". The
        // substr drops the word "identity" and its space from the key's first line and leaves the
        // code.
        EXPECT_NE(made.Out.find("group " + std::to_string(group) + ": " + file + ", " +
                                first.substr(first.find(' ') + 1) + "\n"),
                  std::string::npos)
            << made.Out;
        // The sequence line stands between the identity and the first label.
        EXPECT_NE(key.Out.find("\ngroup sequence " + std::to_string(group) + "\nDrug X\n"),
                  std::string::npos)
            << key.Out;
    }
    EXPECT_NE(identities[0], identities[1]);

    // Records with fixed options plus the given ones and returns the file's bytes. It checks with
    // EXPECT because GoogleTest's ASSERT macros need a function that returns void.
    const auto run = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> args = {"run",        "--out", dir.file(out), "--sweeps", "2",
                                         "--stimulus", "nerve", "--duration",  "5.12"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome outcome = Cli(args);
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
        return ReadBytes(dir.file(out));
    };
    const auto first = run("first.qel", {"--exercise", dir.file("class-1.qex")});
    EXPECT_NE(run("second.qel", {"--exercise", dir.file("class-2.qex")}), first);
    const std::string conditions = Text(dir.file("first.conditions.json"));
    const size_t at = conditions.find("\"sequence\": ");
    ASSERT_NE(at, std::string::npos) << conditions;
    // The searched text "sequence": with its quotes, colon and space is 12 characters long, so the
    // number starts at at + 12. It ends before the next comma, newline or brace: for 1 followed by
    // a comma, the comma is at at + 13 and the length is 13 - 12 = 1.
    const std::string sequence =
        conditions.substr(at + 12, conditions.find_first_of(",\n}", at) - at - 12);
    EXPECT_EQ(sequence, "1");
    // The same conditions in an exercise of no group, started at that sequence.
    ASSERT_EQ(Cli({"exercise", "make", "--out", dir.file("teacher.qex"), "--with",
                   dir.file("class-2.qex"), "--passphrase-file", passFile})
                  .ExitCode,
              0);
    // The teacher's file was made from group 2's exercise, yet with group 1's sequence as the seed
    // it gives group 1's record. The groups thus share their conditions and differ by sequence
    // alone.
    EXPECT_EQ(run("again.qel", {"--exercise", dir.file("teacher.qex"), "--seed", sequence}), first);
}

// Words such as OUT and DRUG stand in for paths, because the table is built before any fixture,
// and so any temporary folder, exists. The test body puts the real paths in.
struct BadExerciseUsage {
    std::vector<std::string> Args;  // DRUG: the drug exercise; CHANGED: one with a bad checksum
    int ExitCode;
    std::string Message;
};

// Joins the fixture's folder and exercises with GetParam, so each row of the table runs as a test
// with a folder of its own.
class ExerciseUsageTest : public ExerciseCommandTest,
                          public ::testing::WithParamInterface<BadExerciseUsage> {};

TEST_P(ExerciseUsageTest, GetsOneLineAndWritesNothing) {
    MakeExercises();
    std::string changed = Text(drugFile);
    // A letter of the coded lines, after the magic, version and checksum lines.
    const size_t at = changed.find("\ncrc32 ") + 20;
    // The offset counts from the newline before "crc32", whose 7 characters it includes, so a
    // longer checksum line would need a larger one. The stored checksum is left as it was and no
    // longer fits the changed letter.
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    testing::WriteBytes(dir.file("changed.qex"), {changed.begin(), changed.end()});
    std::vector<std::string> args = GetParam().Args;
    // An argument is replaced when it equals a placeholder in full, so options, labels and "-"
    // pass through as they are.
    for (std::string& arg : args) {
        if (arg == "OUT")
            arg = dir.file("out.qex");
        else if (arg == "OUTQEL")
            arg = dir.file("out.qel");
        else if (arg == "DRUG")
            arg = drugFile;
        else if (arg == "SOLUTION")
            arg = solutionFile;
        else if (arg == "CHANGED")
            arg = dir.file("changed.qex");
    }
    Outcome outcome = Cli(args);
    EXPECT_EQ(outcome.ExitCode, GetParam().ExitCode);
    EXPECT_EQ(std::count(outcome.Err.begin(), outcome.Err.end(), '\n'), 1) << outcome.Err;
    EXPECT_NE(outcome.Err.find(GetParam().Message), std::string::npos) << outcome.Err;
    // Both possible outputs are checked whichever command ran, so a refused make or run must fail
    // before it creates its file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.qex")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.qel")));
}

// Several rows sit at a limit: a drug may be 0 to 1 M, so ttx=2 is refused, while an ion must be
// above 0, so Na=0 is. Mg=1e39 lies beyond the largest float, about 3.4e38. The key row with
// CHANGED gives no passphrase and still expects the checksum message, so the checksum has to be
// tested first. The unknown-name rows spell out the full lists of drugs and ions, and a new drug
// or ion means editing them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExerciseUsageTest,
    ::testing::Values(
        BadExerciseUsage{{"exercise"}, 2, "exercise: make or key is needed"},
        BadExerciseUsage{{"exercise", "open"}, 2, "\"open\" is not make or key"},
        BadExerciseUsage{{"exercise", "make", "--label", "X"}, 2, "--out FILE.qex"},
        BadExerciseUsage{{"exercise", "make", "--out", "OUT"}, 2, "a --label (or an exercise"},
        BadExerciseUsage{{"exercise", "make", "--out", "OUT", "--drug", "tub=1e-6"},
                         2,
                         "--drug and --ion need a --label"},
        BadExerciseUsage{
            {"exercise", "make", "--out", "OUT", "--label", "X", "--drug", "curare=1e-6"},
            2,
            "unknown drug \"curare\"; the drugs are tubocurarine (tub), "
            "tetrodotoxin (ttx), conotoxin (ctx), neostigmine (neo), "
            "diaminopyridine (dap), suxamethonium (sux)"},
        BadExerciseUsage{{"exercise", "make", "--out", "OUT", "--label", "X", "--ion", "Fe=1"},
                         2,
                         "unknown ion \"Fe\"; the ions are Na, K, Cl, Ca, Mg"},
        BadExerciseUsage{{"exercise", "make", "--out", "OUT", "--label", "X", "--drug", "ttx=2"},
                         2,
                         "--drug ttx: a concentration from 0 to 1 M"},
        BadExerciseUsage{{"exercise", "make", "--out", "OUT", "--label", "X", "--ion", "Na=0"},
                         2,
                         "--ion Na: must be above 0 mM"},
        BadExerciseUsage{{"exercise", "make", "--out", "OUT", "--label", "X", "--ion", "Mg=1e39"},
                         2,
                         "The external Mg2+ concentration is too large."},
        BadExerciseUsage{
            {"exercise", "make", "--out", "OUT", "--label", "X", "--ion", "K=3", "--ion", "K=4"},
            2,
            "--ion K: given twice"},
        BadExerciseUsage{{"exercise", "make", "--out", "OUT", "--label", "L\x1b[2Jsung"},
                         2,
                         "printable characters only"},
        BadExerciseUsage{{"exercise", "make", "--out", "OUT", "--label", "X", "--groups", "0"},
                         2,
                         "--groups: from 1 to 100 groups"},
        BadExerciseUsage{{"exercise", "make", "--out", "-", "--label", "X", "--groups", "2"},
                         2,
                         "--groups writes one file per group"},
        BadExerciseUsage{{"exercise", "make", "--out", "OUT", "--with", "SOLUTION", "--label", "Y",
                          "--ion", "K=3"},
                         2,
                         "\"Solution B\" and \"Y\" both fix K"},
        BadExerciseUsage{
            {"exercise", "make", "--out", "OUT", "--with", "DRUG", "--label", "Drug X"},
            2,
            "the label \"Drug X\" is used twice"},
        BadExerciseUsage{{"exercise", "make", "--out", "OUT", "--with", "CHANGED"},
                         1,
                         "is not an exercise that can be opened: its checksum does not match"},
        BadExerciseUsage{{"exercise", "key", "CHANGED"},
                         1,
                         "is not an exercise that can be opened: its checksum does not match"},
        BadExerciseUsage{{"exercise", "key"}, 2, "exercise key: FILE.qex is needed"},
        BadExerciseUsage{
            {"run", "--out", "OUTQEL", "--exercise", "CHANGED"}, 1, "its checksum does not match"},
        BadExerciseUsage{{"run", "--out", "OUTQEL", "--exercise", "SOLUTION", "--ion", "K=4"},
                         2,
                         "--ion K: the exercise fixes this ion"},
        BadExerciseUsage{{"run", "--out", "OUTQEL", "--exercise", "DRUG", "--exercise", "SOLUTION"},
                         2,
                         "one --exercise only"}));

}  // namespace
}  // namespace talvane
