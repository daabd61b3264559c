#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "core/analysis/QuantalAnalysis.h"
#include "core/model/Model.h"
#include "core/numbers/NumberFormat.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::TempDir;

struct Outcome {
    int ExitCode;
    std::string Out;
    std::string Err;
};

Outcome Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

std::string Text(const std::string& path) {
    const std::vector<uint8_t> bytes = testing::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The line of `text` that begins with `start`; empty when there is none.
std::string LineStarting(const std::string& text, const std::string& start) {
    const size_t at = text.rfind("\n" + start, std::string::npos);
    const size_t from = text.rfind(start, 0) == 0 ? 0 : at == std::string::npos ? at : at + 1;
    if (from == std::string::npos)
        return {};
    return text.substr(from, text.find('\n', from) - from);
}

// A class of files made by run with known conditions: Ann (low Ca2+, high Mg2+, sequence 3),
// Bob (Ca2+ 1 mM, sequence 4), Cat (Ann's steps and sequence: identical records), Dan (a
// group's exercise hiding tubocurarine), and two files that cannot be read.
class ClassCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.file("a"));
        std::filesystem::create_directories(dir.file("b"));
        testing::WriteBytes(
            pass, {'c', 'o', 'r', 'r', 'e', 'c', 't', ' ', 'h', 'o', 'r', 's', 'e', '\n'});
        ASSERT_EQ(Cli({"exercise", "make", "--out", dir.file("x.qex"), "--groups", "1", "--label",
                       "Drug X", "--drug", "tub=2e-7", "--passphrase-file", pass})
                      .ExitCode,
                  0);
        const std::vector<std::vector<std::string>> runs = {
            {"a/ann.qel", "Ann, group 1", "--ion", "Ca=0.5", "--ion", "Mg=3", "--seed", "3"},
            {"a/bob.qel", "Bob <b>", "--ion", "Ca=1", "--seed", "4"},
            {"b/cat.qel", "Cat", "--ion", "Ca=0.5", "--ion", "Mg=3", "--seed", "3"},
            {"b/dan.qel", "Dan", "--exercise", dir.file("x-1.qex")},
        };
        for (const std::vector<std::string>& r : runs) {
            std::vector<std::string> args = {"run",      "--out",     dir.file(r[0]),
                                             "--sweeps", "20",        "--stimulus",
                                             "nerve",    "--comment", r[1]};
            args.insert(args.end(), r.begin() + 2, r.end());
            const Outcome run = Cli(args);
            ASSERT_EQ(run.ExitCode, 0) << run.Err;
        }
        testing::WriteBytes(dir.file("b/bad.qel"), {'j', 'u', 'n', 'k'});
        std::filesystem::copy_file(dir.file("a/ann.qel"), dir.file("b/nocond.qel"));
    }

    TempDir dir;
    std::string pass = dir.file("pass.txt");
};

// The table gives back the conditions each file was run with and the analysis measure makes
// of it, flags the copy, and lists the files it could not read with their reasons.
TEST_F(ClassCommandTest, TheTableGivesBackEachFilesConditionsAndAnalysis) {
    const Outcome made = Cli({"class", dir.file("a"), dir.file("b"), "--out", dir.file("c.csv")});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    const std::string csv = Text(dir.file("c.csv"));
    const std::string ann = LineStarting(csv, dir.file("a/ann.qel") + ",");
    ASSERT_FALSE(ann.empty()) << csv;
    EXPECT_NE(ann.find(",\"Ann, group 1\",\"nerve; Na 145 K 5 Cl 110 Ca 0.5 Mg 3 mM; none\",20,"),
              std::string::npos)
        << ann;
    // m by failures and its SE, as measure computes them for the same file.
    const std::string measured = Cli({"measure", dir.file("a/ann.qel"), "--out", "-"}).Out;
    for (const char* quantity : {"m by failures ln(N/N0),", "SE of m by failures,",
                                 "m direct mean EPP / mean miniature,"}) {
        const std::string line = LineStarting(measured, quantity);
        ASSERT_FALSE(line.empty()) << quantity << measured;
        const std::string value = line.substr(line.find(',') + 1);
        ASSERT_FALSE(value.empty()) << quantity;
        EXPECT_NE(ann.find("," + value + ","), std::string::npos) << quantity << ": " << ann;
    }
    // The model's m for the bath it was run in.
    RecordConditions bath;
    bath.NaOut = 145, bath.KOut = 5, bath.ClOut = 110, bath.CaOut = 0.5f, bath.MgOut = 3;
    bath.Stimulus = StimulusMode::Nerve;
    TModel model;
    SetModelDefaults(model);
    EXPECT_NE(ann.find("," + FormatPlainReal(ExpectedQuantalContent(bath, model).M)),
              std::string::npos)
        << ann;

    EXPECT_NE(ann.find(",identical to " + dir.file("b/cat.qel") + ","), std::string::npos) << ann;
    EXPECT_NE(LineStarting(csv, dir.file("b/cat.qel") + ",")
                  .find("identical to " + dir.file("a/ann.qel")),
              std::string::npos);
    EXPECT_EQ(LineStarting(csv, dir.file("a/bob.qel") + ",").find("identical"), std::string::npos);
    EXPECT_NE(csv.find("Bad file,Reason\n" + dir.file("b/bad.qel") + ","), std::string::npos)
        << csv;
    EXPECT_NE(csv.find(dir.file("b/nocond.qel") + ",its conditions file "), std::string::npos);

    // The exercise has a table of its own; without its key, nothing hidden shows.
    EXPECT_EQ(csv.rfind("Exercise,none\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("\nExercise,"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("Tubocurarine"), std::string::npos) << csv;
}

TEST_F(ClassCommandTest, TheKeySaysWhatWasHiddenWithThePassphraseOnly) {
    const Outcome keyed = Cli({"class", dir.file("a"), dir.file("b"), "--key", dir.file("x-1.qex"),
                               "--passphrase-file", pass, "--out", dir.file("c.html")});
    ASSERT_EQ(keyed.ExitCode, 0) << keyed.Err;
    const std::string html = Text(dir.file("c.html"));
    EXPECT_NE(html.find("<td>Drug X: Tubocurarine 0.2 \u00B5M</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("Bob &lt;b&gt;"), std::string::npos) << html;
    EXPECT_EQ(html.find("Bob <b>"), std::string::npos);
    EXPECT_NE(html.find("<svg"), html.rfind("<svg"));  // two plots
    EXPECT_NE(html.find("identical to"), std::string::npos);

    testing::WriteBytes(pass, {'w', 'r', 'o', 'n', 'g', ' ', 'o', 'n', 'e', '\n'});
    const Outcome wrong = Cli({"class", dir.file("b"), "--key", dir.file("x-1.qex"),
                               "--passphrase-file", pass, "--out", dir.file("d.html")});
    EXPECT_EQ(wrong.ExitCode, 1);
    EXPECT_NE(wrong.Err.find("the passphrase does not open the teacher's key"), std::string::npos)
        << wrong.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("d.html")));
    EXPECT_EQ(Cli({"class", dir.file("b"), "--out", dir.file("d.txt")}).ExitCode, 2);
}

}  // namespace
}  // namespace talvane
