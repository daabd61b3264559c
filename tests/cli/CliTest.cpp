/*
 * Runs the command-line tool inside the test program through cli::RunCli, with string streams in
 * place of the terminal, and checks the exit code, the text on both streams and the files left
 * behind. Many tests make a data file with run in a temporary folder and read it back with info,
 * export or measure, some of them after altering its bytes or the conditions file beside it. Two
 * parameterized suites go through tables of wrong command lines and malformed files. The exit
 * codes expected are 0 for success, 1 for a file that cannot be read or written and 2 for wrong
 * usage. The signal test alone forks, because the signal has to end a process other than the test
 * program.
 */
#include "cli/Cli.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/datafile/Json.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// What one call of the tool left behind. The two streams are kept apart so that a test can tell a
// result from a complaint.
struct CliOutcome {
    int ExitCode;
    std::string Out;
    std::string Err;
};

// The arguments start with the command, without a program name. The streams are local to the call,
// so no text carries over from one call to the next.
CliOutcome Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = cli::RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. A test
// that expects one line therefore also expects its newline.
int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Takes the 512-byte header block, or the whole file if that is shorter. The string is built from
// a range, so zero bytes do not end it and a search covers the full block.
std::string HeaderText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.begin() + std::min<size_t>(512, bytes.size()));
}

// GoogleTest makes a new fixture object for each test, so each has a folder of its own and names
// such as one.qel can be used again.
class CliTest : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(CliTest, RunWithDefaultsWritesOneRecordOfTheDefaultLength) {
    std::string out = dir.file("one.qel");
    CliOutcome run = Cli({"run", "--out", out});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    auto bytes = ReadBytes(out);
    // The file header is 512 bytes, the record's own header another 512, and the data 4 blocks of
    // 512 (NBD=4), which is 2048 bytes for 1024 samples of two bytes each.
    EXPECT_EQ(bytes.size(), 512u + 512u + 2048u);
    std::string header = HeaderText(bytes);
    // rfind with position 0 matches only at the very start, so this fixes the order of the first
    // fields as well as their text. The AD value is 0.15 held as a float and written with 15
    // digits.
    EXPECT_EQ(
        header.rfind("VER=7\r\nNC=1\r\nNBA=1\r\nNBD=4\r\nAD=0.150000005960464\r\nNR=1\r\n", 0), 0u);
    // The record field starts with one blank: its 16-character annotation is all blanks, and
    // showing it wrote the (empty) "Comments" field into the identification line.
    EXPECT_NE(header.find("ID=\r\n"), std::string::npos);
    // The annotation is the 16 bytes from offset 245 of the record's header, and the first
    // record's header follows the 512 bytes of the file header.
    EXPECT_EQ(std::string(bytes.begin() + 512 + 245, bytes.begin() + 512 + 261),
              std::string(16, ' '));
}

// Both runs happen in one process and differ only in the output name. Equal bytes mean that
// neither the name nor anything the first run left in memory gets into the file.
TEST_F(CliTest, TheSameActionsGiveTheSameBytes) {
    std::vector<std::string> args = {"run",     "--sweeps", "3",     "--stimulus", "nerve",
                                     "--drug",  "tub=2e-7", "--ion", "Ca=1",       "--comment",
                                     "Group 4", "--note",   "low Ca"};
    std::string a = dir.file("a.qel"), b = dir.file("b.qel");
    auto first = args, second = args;
    first.insert(first.end(), {"--out", a});
    second.insert(second.end(), {"--out", b});
    ASSERT_EQ(Cli(first).ExitCode, 0);
    ASSERT_EQ(Cli(second).ExitCode, 0);
    auto bytes = ReadBytes(a);
    EXPECT_EQ(bytes, ReadBytes(b));
    // Each record takes 512 bytes of header and 2048 of data, so three of them and the file header
    // make 512 + 3 * 2560 = 8192 bytes.
    EXPECT_EQ(bytes.size(), 512u + 3 * 2560u);
    std::string header = HeaderText(bytes);
    EXPECT_NE(header.find("NR=3\r\n"), std::string::npos);
    EXPECT_NE(header.find("ID=Group 4\r\n"), std::string::npos);
    // The note has 6 characters and is filled up with 10 blanks to the 16 of the field.
    EXPECT_EQ(std::string(bytes.begin() + 512 + 245, bytes.begin() + 512 + 261),
              "low Ca          ");
}

// A group's sequence number: the same steps give the group the same records, and another
// group other records; 0 is the designed sequence every start follows.
TEST_F(CliTest, ASequenceNumberGivesAGroupRecordsOfItsOwnAgainAndAgain) {
    // The steps that all the runs share, so that a difference between two files can come only from
    // the sequence number.
    const std::vector<std::string> steps = {"--sweeps", "2",          "--stimulus",
                                            "nerve",    "--duration", "5.12"};
    const auto run = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args = {"run", "--out", dir.file(name)};
        args.insert(args.end(), steps.begin(), steps.end());
        args.insert(args.end(), extra.begin(), extra.end());
        const CliOutcome outcome = Cli(args);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return the bytes.
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
        return ReadBytes(dir.file(name));
    };
    const auto seven = run("seven.qel", {"--seed", "7"});
    // The option is written with an equals sign here, so the test also covers that form of passing
    // a value.
    EXPECT_EQ(run("seven-again.qel", {"--seed=7"}), seven);
    EXPECT_NE(run("eight.qel", {"--seed", "8"}), seven);
    const auto designed = run("designed.qel", {});
    EXPECT_NE(designed, seven);
    // Giving 0 must be the same as leaving the option out, for the records here and for the
    // conditions file below.
    EXPECT_EQ(run("zero.qel", {"--seed", "0"}), designed);
    // The number is in the conditions; the designed sequence's conditions stay as they were.
    const auto text = [&](const std::string& name) {
        const std::vector<uint8_t> bytes = ReadBytes(dir.file(name));
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_NE(text("seven.conditions.json").find("\"sequence\": 7"), std::string::npos);
    EXPECT_EQ(text("zero.conditions.json"), text("designed.conditions.json"));
    EXPECT_NE(text("designed.conditions.json").find("\"version\": 1"), std::string::npos);
    // The designed sequence is marked by the absence of the member; writing "sequence": 0 would
    // fail here.
    EXPECT_EQ(text("designed.conditions.json").find("sequence"), std::string::npos);
}

TEST_F(CliTest, NerveStimulusGivesAnActionPotentialAndNoStimulusDoesNot) {
    std::string nerve = dir.file("nerve.qel"), rest = dir.file("rest.qel");
    ASSERT_EQ(Cli({"run", "--out", nerve, "--stimulus", "nerve"}).ExitCode, 0);
    ASSERT_EQ(Cli({"run", "--out", rest}).ExitCode, 0);
    CliOutcome nerveInfo = Cli({"info", nerve});
    CliOutcome restInfo = Cli({"info", rest});
    ASSERT_EQ(nerveInfo.ExitCode, 0);
    // The record's line ends with the minimum and maximum in mV.
    auto maximum = [](const std::string& info) {
        // The blanks before the 1 are part of the search, so that it finds the row of record 1.
        // The text after the row's last blank is the maximum. If the row is missing, substr throws
        // std::out_of_range, which fails the test.
        const size_t start = info.find("     1  ACCEPTED");
        std::string line = info.substr(start, info.find('\n', start) - start);
        return std::stod(line.substr(line.rfind(' ')));
    };
    EXPECT_GT(maximum(nerveInfo.Out), 0.0);   // overshoot above 0 mV
    EXPECT_LT(maximum(restInfo.Out), -75.0);  // near the K+ reversal potential
}

TEST_F(CliTest, InfoListsTheHeaderAndEachRecord) {
    std::string file = dir.file("two.qel");
    // 5.11 ms is 511 intervals of 0.01 ms, and 512 samples span just that many.
    ASSERT_EQ(
        Cli({"run", "--out", file, "--sweeps", "2", "--duration", "5.11", "--note", "n"}).ExitCode,
        0);
    CliOutcome info = Cli({"info", file});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_NE(info.Out.find("Samples per record: 512 per channel\n"), std::string::npos);
    EXPECT_NE(info.Out.find("Records: 2\n"), std::string::npos);
    EXPECT_NE(info.Out.find("Sampling interval: 0.01 ms\n"), std::string::npos);
    // The blanks after the note belong to its fixed-width field, and info prints them too.
    EXPECT_NE(info.Out.find("     1  ACCEPTED  TEST  n               "), std::string::npos);
    EXPECT_NE(info.Out.find("     2  ACCEPTED  TEST"), std::string::npos);
}

TEST_F(CliTest, ExportWritesTimeAndOneColumnPerRecord) {
    std::string file = dir.file("three.qel"), csv = dir.file("out.csv");
    ASSERT_EQ(Cli({"run", "--out", file, "--sweeps", "3"}).ExitCode, 0);
    // The records are named out of order on purpose: the columns must follow the order typed, not
    // the order in the file.
    CliOutcome exported = Cli({"export", file, "--records", "3,1", "--out", csv});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
    auto bytes = ReadBytes(csv);
    std::string text(bytes.begin(), bytes.end());
    // One heading line and 1024 samples. At 0.01 ms apart, starting from 0.00, the last one is at
    // 1023 * 0.01 = 10.23 ms.
    EXPECT_EQ(CountLines(text), 1 + 1024);
    EXPECT_EQ(text.rfind("time_ms,record_3_mV,record_1_mV\n0.00,", 0), 0u);
    EXPECT_NE(text.find("\n10.23,"), std::string::npos);

    // Without --records the columns are the three records in file order, and without --out the
    // text goes to the standard output. This output is what the checks below compare with.
    CliOutcome toStdout = Cli({"export", file});
    EXPECT_EQ(toStdout.Out.rfind("time_ms,record_1_mV,record_2_mV,record_3_mV\n", 0), 0u);
    CliOutcome dash = Cli({"export", file, "--out", "-"});
    EXPECT_EQ(dash.ExitCode, 0) << dash.Err;
    EXPECT_EQ(dash.Out, toStdout.Out);
    // The dash must not have been taken as the name of a file in the working directory.
    EXPECT_FALSE(std::filesystem::exists("-"));

    // A zero level dragged before the file was saved does not move the values.
    std::vector<uint8_t> header = ReadBytes(file);
    const std::string key = "YZ0=0";
    // The search stops at the end of the header block, so that sample bytes which happen to look
    // like the key cannot match.
    auto at = std::search(header.begin(), header.begin() + 512, key.begin(), key.end());
    ASSERT_NE(at, header.begin() + 512);
    // One digit replaces another at index 4 of "YZ0=0", so the header keeps its length and the
    // other fields stay where they are.
    at[4] = '9';
    WriteBytes(file, header);
    // Shows that the changed level was really read. Without this, the equal export below could
    // mean only that the edit had missed.
    ASSERT_NE(Cli({"info", file}).Out.find("zero level 9,"), std::string::npos);
    EXPECT_EQ(Cli({"export", file}).Out, toStdout.Out);
}

TEST_F(CliTest, ExportWritesEachSampleAsTheShortestTextOfItsValue) {
    std::string file = dir.file("one.qel");
    ASSERT_EQ(Cli({"run", "--out", file}).ExitCode, 0);
    std::istringstream lines(Cli({"export", file}).Out);
    std::string line;
    // Reads past the heading line, which holds no value.
    std::getline(lines, line);
    int checked = 0;
    while (std::getline(lines, line)) {
        // The file has a single record, so what follows the first comma is one value and nothing
        // else.
        const std::string value = line.substr(line.find(',') + 1);
        // Samples are whole ADC levels of 0.0732421875 mV: the text names the level's value
        // as a float, with no digit a float does not hold.
        const double level = std::round(std::strtod(value.c_str(), nullptr) / 0.0732421875);
        // The nearest whole level is worked out first, and the text must then read back as exactly
        // that level's float. A value rounded to too few digits would still find its level but
        // fail this comparison.
        EXPECT_EQ(std::strtof(value.c_str(), nullptr), static_cast<float>(level * 0.0732421875))
            << line;
        // Level -1230 is -90.087890625 mV. The shortest text that reads back as the same float is
        // -90.08789, with 9 characters; the full decimal has 13 and would fail.
        EXPECT_LE(value.size(), 10u) << line;
        ++checked;
    }
    // Makes sure the loop saw the whole record; with no lines at all the checks inside it would
    // pass without testing anything.
    EXPECT_EQ(checked, 1024);
}

TEST_F(CliTest, ExportWritesThroughALinkAndReportsADeviceThatIsFull) {
    std::string file = dir.file("one.qel");
    ASSERT_EQ(Cli({"run", "--out", file}).ExitCode, 0);
    // The target is relative, so it is looked up in the link's own folder. It does not exist yet,
    // and export has to create it through the link.
    std::filesystem::create_symlink("real.csv", dir.file("link.csv"));
    CliOutcome linked = Cli({"export", file, "--out", dir.file("link.csv")});
    EXPECT_EQ(linked.ExitCode, 0) << linked.Err;
    // Writing a new file and renaming it over the destination would replace the link by a plain
    // file, which this would catch.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.csv")));
    EXPECT_EQ(ReadBytes(dir.file("real.csv")).size(), Cli({"export", file}).Out.size());

    // On Linux each write to /dev/full fails with "No space left on device". The device opens
    // without trouble, so the failure appears only when data is written.
    CliOutcome full = Cli({"export", file, "--out", "/dev/full"});
    EXPECT_EQ(full.ExitCode, 1);
    EXPECT_EQ(full.Err, "talvane-cli: cannot write /dev/full: No space left on device\n");
}

TEST_F(CliTest, VersionNamesTheProgramAndItsVersion) {
    CliOutcome version = Cli({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // regex_match has to match the whole output, so any text besides the name, the three numbers
    // and one newline fails.
    EXPECT_TRUE(std::regex_match(version.Out, std::regex("talvane-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.Out;
}

TEST_F(CliTest, RunWritesTheConditionsAndInfoListsThem) {
    std::string file = dir.file("bath.qel");
    // The potassium level and the drug differ from the defaults, so the row checked below cannot
    // be right unless the options reached the conditions.
    CliOutcome run =
        Cli({"run", "--out", file, "--sweeps", "2", "--stimulus", "muscle", "--amplitude", "5",
             "--pulse", "0.5", "--ion", "K=10", "--drug", "ttx=1e-7", "--duration", "2.56"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string conditions = dir.file("bath.conditions.json");
    // The conditions file stands beside the data file, with .conditions.json in place of .qel.
    EXPECT_NE(run.Out.find(", their conditions to " + conditions + "\n"), std::string::npos)
        << run.Out;
    CliOutcome info = Cli({"info", file});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_NE(info.Out.find("Conditions: from " + conditions + "\n"), std::string::npos)
        << info.Out;
    // After the record number come the stimulus, its amplitude and pulse, then Na, K, Cl, Ca and
    // Mg in mM. K is the 10 asked for, and the 1e-7 M of the drug is shown as 0.1 µM.
    EXPECT_NE(info.Out.find("     2  muscle                 5            0.5      145       10"
                            "      110        2        1  Tetrodotoxin 0.1 \u00B5M\n"),
              std::string::npos)
        << info.Out;

    // A conditions file that no longer matches is named as ignored, and why.
    auto bytes = ReadBytes(file);
    // Byte 600 lies in the first record's header, which takes bytes 512 to 1023. Flipping one bit
    // changes the records but not the file's size, so a comparison of sizes alone would not notice
    // it.
    bytes[600] ^= 1;
    WriteBytes(file, bytes);
    info = Cli({"info", file});
    // Ignored conditions are reported in the listing but are no failure: the records can still be
    // read.
    EXPECT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_NE(info.Out.find("Conditions: The conditions in " + conditions +
                            " were ignored: they describe other records"),
              std::string::npos)
        << info.Out;

    // A missing conditions file gets another message than one that does not match, and the path
    // looked for is named.
    std::filesystem::remove(conditions);
    info = Cli({"info", file});
    EXPECT_NE(info.Out.find("Conditions: not recorded (there is no " + conditions + ")\n"),
              std::string::npos)
        << info.Out;
}

// A wrong command line and a part of the message it must produce. An argument "OUT" stands for an
// output path, since the table is built before the test has its temporary folder.
struct BadUsage {
    std::vector<std::string> Args;
    std::string Message;
};

class CliUsageTest : public ::testing::TestWithParam<BadUsage> {};

TEST_P(CliUsageTest, BadUsageGetsOneLineAndExitCodeTwo) {
    TempDir dir;
    // GetParam() returns a const reference, so the arguments are copied before "OUT" is replaced.
    std::vector<std::string> args = GetParam().Args;
    for (std::string& arg : args) {
        if (arg == "OUT")
            arg = dir.file("x.qel");
    }
    CliOutcome outcome = Cli(args);
    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_EQ(CountLines(outcome.Err), 1) << outcome.Err;
    EXPECT_NE(outcome.Err.find(GetParam().Message), std::string::npos) << outcome.Err;
    // Wrong usage must be found before the output is created. For the cases without "OUT" this
    // holds by itself.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.qel")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    ::testing::Values(
        BadUsage{{}, "a command is needed"}, BadUsage{{"fly"}, "unknown command \"fly\""},
        BadUsage{{"run"}, "--out FILE is needed"},
        BadUsage{{"run", "--out", "OUT", "--colour", "red"}, "unknown option --colour"},
        BadUsage{{"run", "--out", "OUT", "--sweeps"}, "--sweeps needs a value"},
        BadUsage{{"run", "--out", "OUT", "--sweeps", "0"}, "at least 1 sweep"},
        BadUsage{{"run", "--out", "OUT", "--sweeps", "two"}, "not a whole number"},
        BadUsage{{"run", "--out", "OUT", "--duration", "161.3"}, "at most 161.28 ms"},
        BadUsage{{"run", "--out", "OUT", "--duration", "nan"}, "not a finite number"},
        BadUsage{{"run", "--out", "OUT", "--amplitude", "1e400"}, "not a finite number"},
        BadUsage{{"run", "--out", "OUT", "--pulse", "-1"}, "a pulse lasts from 0.01 to 161.28 ms"},
        BadUsage{{"run", "--out", "OUT", "--pulse", "0"}, "a pulse lasts from 0.01 to 161.28 ms"},
        BadUsage{{"run", "--out", "OUT", "--pulse", "1e9"}, "a pulse lasts from 0.01 to 161.28 ms"},
        BadUsage{{"run", "--out", "OUT", "--amplitude", "-15.01"},
                 "--amplitude: a muscle stimulus is from -15 to 200 nA"},
        BadUsage{{"run", "--out", "OUT", "--amplitude", "-30"},
                 "--amplitude: a muscle stimulus is from -15 to 200 nA"},
        BadUsage{{"run", "--out", "OUT", "--amplitude", "200.01"},
                 "--amplitude: a muscle stimulus is from -15 to 200 nA"},
        BadUsage{{"run", "--out", "OUT", "--amplitude", "1e9"},
                 "--amplitude: a muscle stimulus is from -15 to 200 nA"},
        BadUsage{{"run", "--out", "OUT", "--stimulus", "brain"}, "not none, nerve or muscle"},
        BadUsage{{"run", "--out", "OUT", "--drug", "aspirin=1e-6"},
                 "unknown drug \"aspirin\"; the drugs are tubocurarine (tub), tetrodotoxin (ttx), "
                 "conotoxin (ctx), neostigmine (neo), diaminopyridine (dap), suxamethonium (sux)"},
        BadUsage{{"run", "--out", "OUT", "--drug", "tub"}, "expected NAME=VALUE"},
        BadUsage{{"run", "--out", "OUT", "--drug", "tub=-1e-6"}, "from 0 to 1 M"},
        BadUsage{{"run", "--out", "OUT", "--drug", "TTX=2"}, "from 0 to 1 M"},
        BadUsage{{"run", "--out", "OUT", "--ion", "Fe=2"},
                 "unknown ion \"Fe\"; the ions are Na, K, Cl, Ca, Mg"},
        BadUsage{{"run", "--out", "OUT", "--ion", "K=0"}, "must be above 0 mM"},
        BadUsage{{"run", "--out", "OUT", "--ion", "Mg=-1"}, "must not be negative"},
        BadUsage{{"run", "--out", "OUT", "--note", "caf\xc3\xa9"}, "printable ASCII"},
        BadUsage{{"run", "--out", "-"}, "--out needs a file name"},
        BadUsage{{"run", "--out", "OUT", "--seed", "1000000"},
                 "a sequence number from 0 to 999999"},
        BadUsage{{"run", "--out", "OUT", "--seed", "-1"}, "a sequence number from 0 to 999999"},
        BadUsage{{"run", "--out", "OUT", "--seed", "x"}, "not a whole number"},
        BadUsage{{"run", "--out", "OUT", "--comment", std::string(400, 'c')},
                 "--comment: the file holds a comment of at most 3"},
        BadUsage{{"info"}, "FILE is needed"}, BadUsage{{"export", "a", "b"}, "one FILE only"},
        BadUsage{{"measure"}, "FILE is needed"},
        BadUsage{{"measure", "a", "--threshold", "-1"}, "not below 0 mV"},
        BadUsage{{"measure", "a", "--window", "x"}, "not a finite number"},
        BadUsage{{"measure", "a", "--json=yes"}, "--json takes no value"},
        BadUsage{{"measure", "a", "--reversal", "5"}, "add --correct"},
        BadUsage{{"measure", "a", "--correct", "--reversal", "x"}, "not a finite number"}));

// `measure` is the Measurements window's analysis on a file: the table and the statistics
// as CSV, or the JSON object with one entry per record and the summary. The records'
// conditions come from the conditions file `run` wrote beside the file; without it they are
// null, and the series counts as nerve-stimulated because its records respond to the stimulus.
TEST_F(CliTest, MeasureWritesTheTableAndTheQuantalSummary) {
    // Low calcium with high magnesium lowers transmitter release, so that some stimuli can fail.
    // The estimate by failures, ln(N/N0), needs at least one failure N0 to be finite.
    const std::string file = dir.file("lowca.qel");
    ASSERT_EQ(Cli({"run", "--out", file, "--sweeps", "30", "--stimulus", "nerve", "--ion", "Ca=1",
                   "--ion", "Mg=5"})
                  .ExitCode,
              0);
    // The JSON is read back as JSON.
    const auto measure = [](std::vector<std::string> args) {
        // Runs the command and returns the parsed output with the text of the error stream.
        // Parsing also shows that the standard output holds JSON and nothing else. After a failed
        // parse an empty object takes its place, because the lambda must return something.
        const CliOutcome outcome = Cli(std::move(args));
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
        JsonParseResult parsed = ParseJson(outcome.Out);
        EXPECT_TRUE(parsed.Value) << parsed.Problem << "\n" << outcome.Out;
        return std::pair{parsed.Value.value_or(JsonValue::Object()), outcome.Err};
    };
    const auto recordNumbers = [](const JsonValue& json) {
        std::vector<long long> numbers;
        for (const JsonValue& record : json.find("records")->items())
            numbers.push_back(record.find("record")->asInteger().value_or(-1));
        // A number that is missing its integer form becomes -1, which no expected list contains.
        return numbers;
    };
    // Counts the records whose conditions are not null, so 0 means that none are known.
    const auto conditionsKnown = [](const JsonValue& json) {
        int known = 0;
        for (const JsonValue& record : json.find("records")->items())
            known += record.find("conditions")->isNull() ? 0 : 1;
        return known;
    };
    std::vector<long long> expectedNumbers;
    for (int n = 1; n <= 20; ++n)
        expectedNumbers.push_back(n);
    // The list "1-20,25" has 21 records: a range and a single number, with a gap between them.
    expectedNumbers.push_back(25);

    auto [json, err] = measure({"measure", file, "--json", "--records", "1-20,25"});
    EXPECT_EQ(recordNumbers(json), expectedNumbers);
    EXPECT_EQ(conditionsKnown(json), 21);
    // This refers into json, which is assigned anew further down. Use it only before that.
    const JsonValue& first = json.find("records")->items().front();
    EXPECT_EQ(first.find("conditions")->find("Ca_mM")->asFloat(), 1.0f);
    EXPECT_EQ(first.find("conditions")->find("Mg_mM")->asFloat(), 5.0f);
    // Held as a value and not as a reference, because it is compared with a later summary after
    // json has been assigned anew.
    const JsonValue withConditions = *json.find("summary");
    EXPECT_EQ(withConditions.find("analysed")->asInteger(), 21);
    for (const char* key : {"m_failures", "m_cv", "m_direct"})
        EXPECT_NE(withConditions.find(key), nullptr) << key;

    // Without the conditions file: unknown conditions.
    const std::string conditions = dir.file("lowca.conditions.json");
    // The bytes are kept so that a cut-off copy of the file can be written below.
    const std::vector<uint8_t> conditionsBytes = ReadBytes(conditions);
    ASSERT_TRUE(std::filesystem::remove(conditions));
    std::tie(json, err) = measure({"measure", file, "--json", "--records", "1-20,25"});
    EXPECT_EQ(conditionsKnown(json), 0);
    // The same verdicts and estimates; only the summary's count of unknown conditions differs.
    JsonValue summary = *json.find("summary");
    // Without the file the 21 records all count as unknown, while the analysis still covers them.
    EXPECT_EQ(summary.find("conditions_unknown")->asInteger(), 21);
    for (const char* key :
         {"analysed", "failures", "m_failures", "m_cv", "m_direct", "mean_epp_mV"})
        EXPECT_EQ(*summary.find(key), *withConditions.find(key)) << key;
    // A broken one is ignored, saying why.
    WriteBytes(conditions,
               std::vector<uint8_t>(conditionsBytes.begin(),
                                    conditionsBytes.begin() + conditionsBytes.size() / 2));
    // Half of the JSON text cannot be parsed. The command must still succeed with clean JSON on
    // the standard output, and give the reason in a single line on the error stream.
    std::tie(json, err) = measure({"measure", file, "--json"});
    EXPECT_EQ(conditionsKnown(json), 0);
    EXPECT_EQ(CountLines(err), 1) << err;
    // From here on the file is measured without conditions, which the text "conditions not
    // recorded" in the table below relies on.
    std::filesystem::remove(conditions);

    // A threshold above every response: every record a failure, m by failures undefined.
    std::tie(json, err) = measure({"measure", file, "--json", "--threshold", "500"});
    summary = *json.find("summary");
    // With 30 failures out of 30 records, ln(30/30) is 0, and the summary writes it as the number
    // 0.
    EXPECT_EQ(summary.find("failures")->asInteger(), 30);
    EXPECT_EQ(summary.find("m_failures")->numberText(), "0");

    const std::string csv = dir.file("m.csv");
    CliOutcome written = Cli({"measure", file, "--out", csv, "--window", "1"});
    ASSERT_EQ(written.ExitCode, 0) << written.Err;
    // With a file as the destination, the standard output stays empty.
    EXPECT_TRUE(written.Out.empty());
    const std::vector<uint8_t> bytes = ReadBytes(csv);
    const std::string text(bytes.begin(), bytes.end());
    // The file must hold the same text as the standard output does for the same options, so the
    // table has one form only.
    EXPECT_EQ(text, Cli({"measure", file, "--window", "1"}).Out);
    EXPECT_EQ(text.rfind("Record,Resting potential (mV),", 0), 0u);
    // The statistics follow the rows of the records in the same text, under a heading of their
    // own.
    EXPECT_NE(text.find("\nQuantity,Value\nRecords analysed (N),30\n"), std::string::npos);
    EXPECT_NE(text.find(",conditions not recorded,"), std::string::npos);

    // The correction for non-linear summation, with the reversal potential given: the
    // driving force is the reversal potential minus the group's resting potential.
    std::tie(json, err) = measure({"measure", file, "--json"});
    const JsonValue corrected =
        measure({"measure", file, "--json", "--correct", "--reversal", "-10"}).first;
    // Reads a number from the first group. A missing or unusable value becomes NAN, and since
    // comparisons with NAN are false, the check that uses it fails.
    const auto number = [](const JsonValue& json, const char* key) {
        const JsonValue* value = json.find("groups")->items().at(0).find(key);
        return value ? value->asFloat().value_or(NAN) : NAN;
    };
    EXPECT_EQ(corrected.find("groups")->items().at(0).find("nonlinear_corrected")->asBool(), true);
    // The resting potential cancels out, so the difference is that of the two reversal potentials:
    // 0 mV without the option and -10 with it. At a rest of -90 mV the driving forces would be 90
    // and 80 mV.
    EXPECT_NEAR(number(json, "driving_force_mV") - number(corrected, "driving_force_mV"), 10.0,
                1e-4);
    // The correction raises the large responses more than the small ones, so their mean divided by
    // the mean miniature goes up. The estimate by failures uses only the counts N and N0 and must
    // not change.
    EXPECT_GT(number(corrected, "m_direct"), number(json, "m_direct"));
    EXPECT_EQ(number(corrected, "m_failures"), number(json, "m_failures"));
    EXPECT_GT(number(json, "m_failures_se"), 0.0);
}

// Every message that echoes a name typed, a file name or text read from a file shows its
// control bytes escaped: none reaches the terminal, on either stream.
TEST_F(CliTest, EchoedNamesAndTextsHaveTheirControlBytesEscaped) {
    // The first text holds a real escape byte, the second the four characters \x1B in its place.
    // Only the control byte is rewritten; the printable "[31m" after it stays.
    const std::string esc = "\x1b[31m";
    const std::string escaped = "\\x1B[31m";
    const std::string good = dir.file("good.qel");
    ASSERT_EQ(Cli({"run", "--out", good}).ExitCode, 0);
    // A conditions file whose member name carries the escape: ignored, and the reason named.
    const std::string conditionsPath = dir.file("good.conditions.json");
    const std::vector<uint8_t> saved = ReadBytes(conditionsPath);
    std::string conditions(saved.begin(), saved.end());
    const std::string key = "\"suxamethonium_M\"";
    conditions.replace(conditions.find(key), key.size(), "\"\\u001b[31m\"");
    WriteBytes(conditionsPath, std::vector<uint8_t>(conditions.begin(), conditions.end()));

    // The order matters: the run that writes the file with the escape in its name comes before the
    // info that reads it. The expected paths end with the escape, so what follows it is not
    // checked.
    const struct {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Expected;  // on standard output or error, with the escape escaped
    } cases[] = {
        {{"fly" + esc}, 2, "unknown command \"fly" + escaped + "\""},
        {{"run", "--out", dir.file("x.qel"), "--colour" + esc},
         2,
         "unknown option --colour" + escaped},
        {{"info", dir.file("missing" + esc + ".qel")},
         1,
         "cannot open " + dir.file("missing") + escaped},
        {{"run", "--out", dir.file("new" + esc + ".qel")},
         0,
         "written to " + dir.file("new") + escaped},
        {{"info", dir.file("new" + esc + ".qel")}, 0, "File: " + dir.file("new") + escaped},
        {{"measure", good}, 0, "member \"" + escaped + "\""},
        {{"info", good}, 0, "member \"" + escaped + "\""},
    };
    for (const auto& c : cases) {
        const CliOutcome outcome = Cli(c.Args);
        // The two streams are joined because the message may be on either, and neither may carry
        // the raw byte.
        const std::string both = outcome.Out + outcome.Err;
        EXPECT_EQ(outcome.ExitCode, c.ExitCode) << c.Args[0] << ": " << both;
        // The failure text goes through Printable, so that a failing test does not itself send the
        // escape byte to the terminal.
        EXPECT_EQ(both.find('\x1b'), std::string::npos) << c.Args[0] << ": " << Printable(both);
        EXPECT_NE(both.find(c.Expected), std::string::npos) << c.Args[0] << ": " << both;
    }
}

TEST_F(CliTest, AFileThatCannotBeWrittenIsAnIoFailure) {
    // The folder "missing" was never made, so the output cannot be created in it.
    CliOutcome outcome = Cli({"run", "--out", dir.file("missing/x.qel")});
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Err.find("cannot write"), std::string::npos) << outcome.Err;

    // Records without their conditions are no success either, and nothing is written.
    std::filesystem::create_directory(dir.file("y.conditions.json"));
    outcome = Cli({"run", "--out", dir.file("y.qel")});
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Err.find(dir.file("y.conditions.json") + " Write - Failed ("),
              std::string::npos)
        << outcome.Err;
    // The data file must not remain on its own, since a later reader would find records without
    // their conditions.
    EXPECT_FALSE(std::filesystem::exists(dir.file("y.qel")));
}

// Interrupted (Ctrl+C) or terminated, `run` leaves no work file in the temporary folder and
// no output, and ends as the signal ends a program.
TEST_F(CliTest, RunEndedByASignalLeavesNothingBehind) {
    for (int signal : {SIGINT, SIGTERM}) {
        // Each signal gets a folder of its own, so work files left after the first cannot affect
        // the checks on the second.
        const std::string temporary = dir.file("tmp" + std::to_string(signal));
        std::filesystem::create_directory(temporary);
        const std::string output = dir.file("long.qel");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set in the child only, so the test program's own temporary folder stays as it is. It
            // must be set before the run starts, which is when the work file's place is chosen.
            setenv("TMPDIR", temporary.c_str(), 1);
            std::ostringstream out, err;
            // 100000 sweeps of 160 ms keep the child busy, so that the signal arrives in the
            // middle of the run.
            cli::RunCli({"run", "--out", output, "--sweeps", "100000", "--duration", "160"}, out,
                        err);
            // Reached only if the run ends by itself. _exit leaves out the exit handlers and
            // buffered output that the child inherited from the test program, and the normal exit
            // then fails the WIFSIGNALED check.
            _exit(0);
        }
        // Once the run has its work file, it is working.
        for (int wait = 0; wait < 3000 && std::filesystem::is_empty(temporary); ++wait)
            usleep(10000);
        // The wait above lasts at most 3000 * 10 ms, about 30 seconds. The signal is sent even if
        // no work file appeared, so the child cannot outlive the test.
        kill(child, signal);
        int status = 0;
        // The child has ended once this returns, so its folder can be checked without a race, and
        // no zombie process remains.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // True only for a process ended by a signal. A handler that cleaned up and then called
        // exit would fail here, even with a non-zero code.
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(std::filesystem::is_empty(temporary)) << signal;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// The reading commands refuse a FIFO at once instead of waiting for a writer.
TEST_F(CliTest, ReadersRefuseAFifoAtOnce) {
    const std::string fifo = dir.file("pipe.qel");
    // Nobody opens the other end. A command that simply opened the FIFO for reading would block,
    // and the test would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* command : {"info", "export", "measure"}) {
        const CliOutcome outcome = Cli({command, fifo});
        EXPECT_EQ(outcome.ExitCode, 1) << command;
        EXPECT_NE(outcome.Err.find(fifo + ": not a data file: it is a FIFO"), std::string::npos)
            << outcome.Err;
    }
}

// "-" is the standard output for every command that writes; a destination that cannot be
// written is named with the reason, before any work.
TEST_F(CliTest, ADashIsTheStandardOutputAndAFailedDestinationSaysWhy) {
    const std::string file = dir.file("two.qel");
    ASSERT_EQ(Cli({"run", "--out", file, "--sweeps", "2"}).ExitCode, 0);
    const CliOutcome toFile = Cli({"measure", file});
    const CliOutcome dash = Cli({"measure", file, "--out", "-"});
    EXPECT_EQ(dash.ExitCode, 0) << dash.Err;
    EXPECT_EQ(dash.Out, toFile.Out);
    EXPECT_FALSE(std::filesystem::exists("-"));
    // A dash as the destination cannot be combined with --json, and counts as wrong usage.
    EXPECT_EQ(Cli({"measure", file, "--out", "-", "--json"}).ExitCode, 2);

    // The input file does not exist either. The message names the destination, which shows that it
    // is checked before the input is opened.
    const CliOutcome missing =
        Cli({"measure", dir.file("none.qel"), "--out", dir.file("no/such/out.csv")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find("cannot write " + dir.file("no/such/out.csv") +
                               ": no new file can be made in the folder " + dir.file("no/such") +
                               ": No such file or directory"),
              std::string::npos)
        << missing.Err;
}

// Through a symbolic link, the conditions go beside the file the records went to, and the
// commands that read the link find them there.
TEST_F(CliTest, RunThroughALinkKeepsTheConditionsWithTheRecords) {
    std::filesystem::create_directory(dir.file("real"));
    // The first run leaves a conditions file with Mg 5. The run through the link must replace it,
    // so the Mg 1 found at the end cannot come from the old file.
    ASSERT_EQ(Cli({"run", "--out", dir.file("real/e.qel"), "--ion", "Mg=5"}).ExitCode, 0);
    // The target is relative to the link's own folder, not to the working directory.
    std::filesystem::create_symlink("real/e.qel", dir.file("link.qel"));
    CliOutcome run = Cli({"run", "--out", dir.file("link.qel"), "--ion", "Mg=1"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find(", their conditions to " + dir.file("real/e.conditions.json") + "\n"),
              std::string::npos)
        << run.Out;
    // No conditions file may appear beside the link: a command that opened the real file by its
    // own name would not find it there.
    EXPECT_FALSE(std::filesystem::exists(dir.file("link.conditions.json")));
    CliOutcome info = Cli({"info", dir.file("link.qel")});
    EXPECT_NE(info.Out.find("Conditions: from " + dir.file("real/e.conditions.json")),
              std::string::npos)
        << info.Out;
    // The row ends with Mg at 1, the value of the second run; the other four are the defaults.
    EXPECT_NE(info.Out.find("      145        5      110        2        1"), std::string::npos)
        << info.Out;
}

// A valid header block for a one-channel file, with its keys replaced as given.
std::vector<uint8_t> HeaderBlock(const std::string& lines) {
    // The rest of the block is filled with zero bytes. The lines must fit in 512 bytes, because
    // std::copy does not check the size of its destination.
    std::vector<uint8_t> block(512, 0);
    std::copy(lines.begin(), lines.end(), block.begin());
    return block;
}

// A file's name and content, and a part of the message that the reading commands must give for it.
struct MalformedFile {
    std::string Name;
    std::vector<uint8_t> Bytes;
    std::string Message;
};

class CliMalformedTest : public ::testing::TestWithParam<MalformedFile> {};

TEST_P(CliMalformedTest, InfoExportAndMeasureRefuseWithAClearMessage) {
    TempDir dir;
    std::string path = dir.file(GetParam().Name);
    WriteBytes(path, GetParam().Bytes);
    // The three commands must each refuse the file with the same message, so a check made in only
    // one of them would not be enough.
    for (const char* command : {"info", "export", "measure"}) {
        CliOutcome outcome = Cli({command, path});
        EXPECT_EQ(outcome.ExitCode, 1) << command;
        // measure alone is held to a single line on the error stream; the others may write more
        // around the message.
        if (std::string(command) == "measure") {
            EXPECT_EQ(CountLines(outcome.Err), 1) << outcome.Err;
        }
        EXPECT_NE(outcome.Err.find(GetParam().Message), std::string::npos)
            << command << ": " << outcome.Err;
    }
}

// Adds zero bytes after the header block as room for records. It works on its own copy of the
// block and returns that.
std::vector<uint8_t> WithRecords(std::vector<uint8_t> block, size_t bytes) {
    block.resize(block.size() + bytes, 0);
    return block;
}

// The cases cover files too short for a header and header values that cannot be used. In
// "lying-count" the data has room for one record of 512 + 4 * 512 = 2560 bytes and 7 bytes more,
// against the 2000000000 claimed. The block count 2147483647 is the largest 32-bit int, so
// multiplying it by a block's size in that type would overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliMalformedTest,
    ::testing::Values(
        MalformedFile{"empty", {}, "shorter than 512 bytes"},
        MalformedFile{"short", std::vector<uint8_t>(100, 'A'), "shorter than 512 bytes"},
        MalformedFile{"three-channels", HeaderBlock("VER=7\r\nNC=3\r\nNR=1\r\n"), "3 channels"},
        MalformedFile{"no-data", HeaderBlock("VER=7\r\nNC=1\r\nNBD=0\r\n"), "0 data blocks"},
        MalformedFile{"huge-records", HeaderBlock("NC=1\r\nNBD=2147483647\r\nNR=1\r\n"),
                      "at most 16384"},
        MalformedFile{"negative-count", HeaderBlock("NC=1\r\nNBD=4\r\nNR=-5\r\n"), "-5 records"},
        MalformedFile{"lying-count",
                      WithRecords(HeaderBlock("NC=1\r\nNBD=4\r\nNR=2000000000\r\n"), 2560 + 7),
                      "past the end"},
        MalformedFile{"bad-offset", HeaderBlock("VER=7\r\nNC=1\r\nNBD=4\r\nYO0=7\r\n"),
                      "sample offset 7"}));

TEST_F(CliTest, InfoReportsRecordsPastTheEndAfterListingTheWholeOnes) {
    std::string file = dir.file("cut.qel");
    ASSERT_EQ(Cli({"run", "--out", file, "--sweeps", "3"}).ExitCode, 0);
    auto bytes = ReadBytes(file);
    // The whole file has 512 + 3 * 2560 = 8192 bytes. Without the last 100 the third record is
    // incomplete, while the first two are untouched.
    bytes.resize(bytes.size() - 100);
    WriteBytes(file, bytes);
    CliOutcome info = Cli({"info", file});
    EXPECT_EQ(info.ExitCode, 1);
    EXPECT_NE(info.Out.find("     2  ACCEPTED"), std::string::npos);
    EXPECT_EQ(info.Out.find("     3  ACCEPTED"), std::string::npos);
    EXPECT_NE(info.Err.find("records 3 to 3 lie past the end of the file"), std::string::npos)
        << info.Err;
    // The damage does not stop an export that asks only for the whole records.
    EXPECT_EQ(Cli({"export", file, "--records", "1-2"}).ExitCode, 0);
}

// Every command of the table is dispatched by its name, shows in the usage and in the manual
// page's synopsis; a command without its library says so.
TEST_F(CliTest, EveryCommandOfTheTableRunsAndIsDescribed) {
    const std::string usage = Cli({"--help"}).Out;
    const std::string synopsis = cli::ManSynopsis();
    for (const cli::LinkedCommand& command : cli::Commands()) {
        const std::string name(command.Name);
        // The unknown option makes each command stop with wrong usage before it does any work. The
        // name itself must still be recognised, which the next check looks at.
        const CliOutcome outcome = Cli({name, "--no-such-option"});
        EXPECT_EQ(outcome.ExitCode, 2) << name;
        EXPECT_EQ(outcome.Err.find("unknown command"), std::string::npos) << outcome.Err;
        EXPECT_NE(synopsis.find(".B talvane-cli " + name), std::string::npos) << name;
        // An entry without a function belongs to a command that is not linked in. It must say so,
        // while a linked command must show its text in the usage.
        if (command.Run != nullptr)
            EXPECT_NE(usage.find(std::string(command.Usage)), std::string::npos) << name;
        else
            EXPECT_NE(outcome.Err.find("is not available in this build"), std::string::npos);
    }
}

// Without the window's library (TALVANE_GUI=OFF) the report is not linked in: the tool says so
// rather than calling it an unknown command; a linked command runs and shows in the usage.
TEST_F(CliTest, ReportIsLinkedInOnlyWithTheWindow) {
    CliOutcome outcome = Cli({"report", "x.qel", "--out", dir.file("r.pdf")});
    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_NE(outcome.Err.find("report is not available in this build"), std::string::npos)
        << outcome.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("r.pdf")));

    // The lambda below captures nothing, so the counter has to be static for it to be reached.
    static int runs = 0;
    const cli::LinkedCommand linked[] = {{"report", "  talvane-cli report FILE\n",
                                          [](cli::ArgumentList&, std::ostream& out, std::ostream&) {
                                              ++runs;
                                              out << "ran\n";
                                              return 0;
                                          }}};
    std::ostringstream out, err;
    // The table given as the last argument supplies the report command, so the same name that was
    // refused above now runs, and its return value becomes the exit code.
    EXPECT_EQ(cli::RunCli({"report"}, out, err, linked), 0);
    EXPECT_EQ(out.str(), "ran\n");
    EXPECT_EQ(runs, 1);
    std::ostringstream usage;
    cli::RunCli({"--help"}, usage, err, linked);
    // The linked command's usage text must stand directly before the --version line, not merely
    // somewhere in the output.
    EXPECT_NE(usage.str().find("  talvane-cli report FILE\n  talvane-cli --version\n"),
              std::string::npos)
        << usage.str();
}

}  // namespace
}  // namespace talvane
