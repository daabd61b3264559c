// The lab report as a user gets it: `talvane-cli report` and File > "Lab Report..." write a
// PDF whose text (pdftotext) holds the records' conditions and the quantal summary that
// `talvane-cli measure` gives for the same file; bad input writes nothing and says why.
#include <sys/stat.h>

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/Cli.h"
#include "core/app/ConditionsText.h"
#include "core/app/RecordConditions.h"
#include "core/model/Drugs.h"
#include "core/numbers/NumberFormat.h"
#include "core/report/ReportPlan.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/analysis/PlotPanel.h"
#include "gui/app/MainWindow.h"
#include "gui/report/LabReportDialog.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"
#include "support/WindowTicks.h"

using namespace talvane;

namespace {

// What one command run leaves behind. The two streams are kept apart, so a test can tell a notice
// on the error stream from the PDF bytes that `--out -` puts on the other; std::string holds such
// bytes whatever their value.
struct Outcome {
    int ExitCode;
    std::string Out;
    std::string Err;
};

// talvane-cli as built with the window: the report linked in.
Outcome Cli(const std::vector<std::string>& args) {
    // The command runs inside the test process, with string streams standing in for the standard
    // output and error, so no program is started and a crash in it would end the test run too.
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err, cli::LinkedCommands());
    return {code, out.str(), err.str()};
}

// The text of a PDF file, laid out as printed.
QString PdfText(const std::string& path) {
    QProcess pdftotext;
    // The final "-" sends the text to the tool's own standard output. -layout keeps a caption and
    // its value on one line, which the patterns that pick out numbers count on. The arguments go
    // as a list, with no shell, so a path needs no quoting.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QString::fromStdString(path), QStringLiteral("-")});
    // A failure comes back as text instead of stopping the test here: the next check that looks
    // for report text fails and shows the reason. A check that something is absent would pass on
    // this text, so put one that expects text before it.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QStringLiteral("(pdftotext failed: ") +
               QString::fromLocal8Bit(pdftotext.readAllStandardError()) + QStringLiteral(")");
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Used for the paper's name, which pdfinfo gives in brackets. If the tool cannot run, the text is
// empty and the caller's check for the name fails.
QString PdfInfo(const std::string& path) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {QString::fromStdString(path)});
    pdfinfo.waitForFinished(30000);
    return QString::fromUtf8(pdfinfo.readAllStandardOutput());
}

// A number of measure's JSON summary ("m_failures":0.405465...); NaN when it is not a number.
double SummaryNumber(const std::string& json, const std::string& key) {
    // The key is looked for from "summary" onwards, so the same key earlier in the JSON is not
    // taken. If there is no summary, the second search starts at npos and finds nothing.
    const size_t summary = json.find("\"summary\":");
    const size_t at = json.find("\"" + key + "\":", summary);
    if (summary == std::string::npos || at == std::string::npos)
        return NAN;
    char* end = nullptr;
    // Skips the key, its two quotes and the colon: for m_cv that is 4 + 3 = 7 characters. The
    // remainder has a name because `end` points into it and is compared with its start below.
    const std::string rest = json.substr(at + key.size() + 3);
    const double value = std::strtod(rest.c_str(), &end);
    // strtod stops at the first character that is no part of a number, such as a comma. If it took
    // nothing, as for null, `end` is still at the start and the answer is NaN.
    return end == rest.c_str() ? NAN : value;
}

// The text is handed on one byte per char, so the tests' \r\n line ends and control characters
// reach the writer as they are.
void WriteText(const std::string& path, const std::string& text) {
    testing::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The size is tested first because begin() + 5 would pass the end of a shorter file. A file of
// just the five marker bytes does not count as a PDF.
bool StartsAsPdf(const std::string& path) {
    const std::vector<uint8_t> bytes = testing::ReadBytes(path);
    return bytes.size() > 5 && std::string(bytes.begin(), bytes.begin() + 5) == "%PDF-";
}

}  // namespace

// Qt Test calls each private slot as one test, in the order declared. Each makes its own TempDir,
// so no test depends on files that another has left. The command tests go through Cli and the
// window tests call WriteLabReport; both then read the PDF back with PdfText.
class LabReportTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before the first test. With the C locale as default, the date that a test
    // formats with QLocale() does not depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void cliReportHoldsTheConditionsAndTheSummaryMeasureGives() {
        testing::TempDir dir;
        const std::string file = dir.file("lowca.qel");
        // Low calcium and high magnesium cut transmitter release, so that some stimuli fail. m by
        // failures is ln(N/N0), which is finite only when N0 is above zero, and the loop below
        // insists that it is finite.
        QCOMPARE(
            Cli({"run", "--out", file, "--sweeps", "40", "--stimulus", "nerve", "--ion", "Ca=1",
                 "--ion", "Mg=5", "--duration", "51.2", "--comment", "Bench 4", "--note", "low Ca"})
                .ExitCode,
            0);
        // Every report in this test goes to this one path and replaces the one before, so a PDF's
        // text has to be read before the next command runs.
        const std::string pdf = dir.file("report.pdf");
        // A range and a single record, 30 + 1 = 31 of the 40. The report prints the list back with
        // a space after the comma.
        const Outcome report = Cli({"report", file, "--out", pdf, "--records", "1-30,35",
                                    "--student", "Zo\u00eb O'Neill", "--group", "B7"});
        QVERIFY2(report.ExitCode == 0, report.Err.c_str());
        QVERIFY2(report.Out.find("for Zo\u00eb O'Neill written to") != std::string::npos,
                 report.Out.c_str());
        QVERIFY(StartsAsPdf(pdf));
        const QString text = PdfText(pdf);

        QVERIFY2(text.contains(QStringLiteral("Lab report: lowca.qel")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Student: Zo\u00eb O'Neill")));
        QVERIFY(text.contains(QStringLiteral("Group: B7")));
        QVERIFY(text.contains(QStringLiteral("Comment: Bench 4")));
        // No record stores when it was taken: the file's saving is what is dated.
        const QString saved = QLocale().toString(
            QFileInfo(QString::fromStdString(file)).lastModified(), QLocale::ShortFormat);
        // The experiment file is not written again after `run`, so its modification time here is
        // still the one the report saw.
        QVERIFY2(text.contains(QStringLiteral("File saved: ") + saved), qPrintable(text));
        // Each record's note beside its measurements.
        QVERIFY2(text.simplified().contains(QStringLiteral("no low Ca")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Records 1-30, 35 (31 records)")));
        // The conditions as the program describes them, from the conditions file.
        RecordConditions bath;
        {
            // The same bath that `run` was given: the defaults, then the two ions. The order
            // matters, since setting the defaults last would undo the ions.
            TModel model;
            SetModelDefaults(model);
            model.CaOut = 1;
            model.MgOut = 5;
            bath = RecordConditions::Capture(model, StimulusMode::Nerve);
        }
        const QString conditions = QString::fromStdString(ConditionsText(bath, '.'));
        // simplified() turns each run of spaces and line ends into one space, so conditions that
        // wrap over several printed lines still match.
        QVERIFY2(text.simplified().contains(QStringLiteral("Records 1-30, 35: ") + conditions),
                 qPrintable(text));

        // The quantal summary equals measure's for the same records.
        const Outcome measured = Cli({"measure", file, "--json", "--records", "1-30,35"});
        QCOMPARE(measured.ExitCode, 0);
        const std::string& json = measured.Out;
        // Gives the first word after "caption:", so "Failures (N0):   7" yields "7". The caption
        // is escaped because its brackets would otherwise act as a regex group. With no match the
        // result is empty, which equals no number and fails the comparison.
        auto line = [&text](const QString& caption) {
            const QRegularExpression pattern(QRegularExpression::escape(caption) +
                                             QStringLiteral(":\\s+(\\S+)"));
            return pattern.match(text).captured(1);
        };
        QCOMPARE(line(QStringLiteral("Records analysed (N)")),
                 QString::number(static_cast<int>(SummaryNumber(json, "analysed"))));
        QCOMPARE(line(QStringLiteral("Failures (N0)")),
                 QString::number(static_cast<int>(SummaryNumber(json, "failures"))));
        // Both sides are compared as printed, to three significant digits. With 31 records and 10
        // failures, for instance, ln(31/10) = 1.1314 would read 1.13.
        for (const auto& [caption, key] : {std::pair{"m by failures, ln(N/N0)", "m_failures"},
                                           {"m by CV", "m_cv"},
                                           {"m direct, mean EPP/miniature", "m_direct"}}) {
            const double m = SummaryNumber(json, key);
            // Checked before the texts are compared, so a key missing from the JSON fails under
            // its own name.
            QVERIFY2(std::isfinite(m), key);
            QCOMPARE(line(QString::fromLatin1(caption)),
                     QString::fromStdString(FormatNumbers("%.3g", {m}, '.')));
        }
        // The model's own value is left out unless --model-values asks for it, as the letter-size
        // report below does.
        QVERIFY(!text.contains(QStringLiteral("Expected m (model)")));
        // One bath throughout: nothing to plot, and no empty plot.
        QVERIFY2(!text.contains(QStringLiteral(" against ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Observations")));
        QVERIFY(text.contains(QStringLiteral("Page 1 of ")));
        QVERIFY(PdfInfo(pdf).contains(QStringLiteral("(A4)")));

        // Letter paper, and the model's values when asked for.
        const Outcome letter =
            Cli({"report", file, "--out", pdf, "--paper", "letter", "--model-values"});
        QVERIFY2(letter.ExitCode == 0, letter.Err.c_str());
        QVERIFY(PdfInfo(pdf).contains(QStringLiteral("(letter)")));
        QVERIFY(PdfText(pdf).contains(QStringLiteral("Expected m (model)")));

        // measure's analysis options, with measure's numbers.
        const Outcome corrected =
            Cli({"report", file, "--out", pdf, "--correct", "--reversal", "-5"});
        QVERIFY2(corrected.ExitCode == 0, corrected.Err.c_str());
        // Neither this call nor the report above names records, so both must choose the same ones
        // by default for the figures to agree.
        const std::string correctedJson =
            Cli({"measure", file, "--json", "--correct", "--reversal", "-5"}).Out;
        const QString correctedText = PdfText(pdf);
        const QRegularExpression direct(QStringLiteral("m direct, mean EPP/miniature:\\s+(\\S+)"));
        QCOMPARE(direct.match(correctedText).captured(1),
                 QString::fromStdString(
                     FormatNumbers("%.3g", {SummaryNumber(correctedJson, "m_direct")}, '.')));
        QVERIFY(SummaryNumber(correctedJson, "m_direct") != SummaryNumber(json, "m_direct"));
        // --reversal without --correct is refused as a usage error.
        QCOMPARE(Cli({"report", file, "--out", pdf, "--reversal", "-5"}).ExitCode, 2);

        // A plot by name, printed though its condition does not vary.
        const Outcome named =
            Cli({"report", file, "--out", pdf, "--plot", "epp against Ca2+ out (mM)"});
        // The plot was named in lower case and with the unit on X only, yet the printed title has
        // its full spelling with both units: a name is matched without regard to case, and units
        // may be left out.
        QVERIFY2(named.ExitCode == 0, named.Err.c_str());
        const QString plotted = PdfText(pdf).simplified();
        QVERIFY2(plotted.contains(QStringLiteral("EPP (mV) against Ca2+ out (mM)")),
                 qPrintable(plotted));
    }

    void badInputWritesNothingAndSaysWhy() {
        testing::TempDir dir;
        const std::string file = dir.file("ok.qel");
        // Two sweeps give records 1..2, so the list "1-9" below runs past the end of the file.
        QCOMPARE(Cli({"run", "--out", file, "--sweeps", "2"}).ExitCode, 0);
        const std::string garbage = dir.file("garbage.qel");
        testing::WriteBytes(garbage, std::vector<uint8_t>(700, 'x'));
        // Nearly all the cases name this one output path, and none may create it. The check after
        // each run therefore stops at the first case that writes something.
        const std::string pdf = dir.file("never.pdf");
        // 8 KB whose header claims the largest record count: refused at once, sized by
        // what the file holds.
        const std::string claims = dir.file("claims.qel");
        const std::string header = "VER=7\r\nNC=1\r\nNBD=4\r\nNR=2147483647\r\n";
        // Zeros throughout, with the header text then copied over the start; the copy needs a
        // vector already longer than the header. The expected message names record 4, so the
        // reader gives up within the real 8 KB and does not work through the two thousand million
        // records claimed.
        std::vector<uint8_t> bytes(8192, 0);
        std::copy(header.begin(), header.end(), bytes.begin());
        testing::WriteBytes(claims, bytes);
        const std::string fifo = dir.file("pipe.qel");
        // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
        // command has to look at the kind of file first, or this test would hang instead of
        // failing.
        QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
        // Answers files: one paragraph too many; a control character in the second answer,
        // in a file whose name holds one too, echoed escaped.
        const std::string fourAnswers = dir.file("four.txt");
        // Blank lines part the answers, so this holds four for the report's three boxes.
        WriteText(fourAnswers, "One.\n\nTwo.\n\nThree.\n\nFour.\n");
        const std::string escaped = dir.file("answers\x1b[2J.txt");
        // \a is the bell, a control character. It stands in the second paragraph, which belongs to
        // the Interpretation box, and the message must name that box.
        WriteText(escaped, "Fine.\n\nBell\a.\n");
        // Exit code 1 stands for a data file that cannot be read or a report that cannot be
        // written, 2 for a bad or absent argument; an answers file that cannot be opened counts as
        // a bad argument. Message need only be a part of the error text.
        const struct {
            std::vector<std::string> Args;
            int ExitCode;
            std::string Message;
        } cases[] = {
            {{"report", dir.file("missing.qel"), "--out", pdf}, 1, "cannot open"},
            {{"report", garbage, "--out", pdf}, 1, "garbage.qel"},
            {{"report", file, "--out", pdf, "--records", "1-9"},
             2,
             "--records: record 9 is not in 1..2"},
            {{"report", file, "--out", pdf, "--records", "2-1"}, 2, "runs backwards"},
            {{"report", file, "--out", pdf, "--paper", "A5"}, 2, "\"A5\" is not A4 or Letter"},
            {{"report", file}, 2, "--out REPORT.pdf is needed"},
            {{"report", file, "--out", dir.file("no/such/folder.pdf")},
             1,
             "No such file or directory"},
            {{"report", claims, "--out", pdf}, 1, "record 4 lies past the end of the file"},
            {{"report", fifo, "--out", pdf}, 1, "pipe.qel: not a data file: it is a FIFO"},
            {{"report", file, "--out", pdf, "--student", "Ada\x1b]0;owned\x07"},
             2,
             "--student: \"Ada\\x1B]0;owned\\x07\": it holds a line end, a control"},
            {{"report", file, "--out", pdf, "--answers", dir.file("none.txt")},
             2,
             "--answers: \"" + dir.file("none.txt") +
                 "\": it cannot be opened: No such file or directory"},
            {{"report", file, "--out", pdf, "--answers", fourAnswers},
             2,
             "\": it holds 4 answers (paragraphs between blank lines); a report has 3 boxes: "
             "Observations, Interpretation, Conclusions"},
            {{"report", file, "--out", pdf, "--answers", escaped},
             2,
             "answers\\x1B[2J.txt\": the answer \"Interpretation\" cannot be printed: it holds a "
             "control"},
            {{"report", file, "--out", pdf, "--answers="}, 2, "--answers"},
            {{"report", file, "--out", pdf, "--plot", "EPP against Curare"},
             2,
             "--plot: \"EPP against Curare\" is not a plot; name one as \"Y against X\", Y one "
             "of: Resting potential, Noise SD, Peak, Amplitude, Time to peak, Half-decay, EPP; X "
             "one of: Na+ out, K+ out, Cl- out, Ca2+ out, Mg2+ out, Tubocurarine,"},
        };
        for (const auto& c : cases) {
            const Outcome outcome = Cli(c.Args);
            QCOMPARE(outcome.ExitCode, c.ExitCode);
            QVERIFY2(outcome.Err.find(c.Message) != std::string::npos, outcome.Err.c_str());
            QVERIFY(!std::filesystem::exists(pdf));
        }
    }

    // The answers of a text file fill the boxes; a plot named that these records give no
    // point to is left out, and the command says so, writing the report all the same.
    void cliReportTakesAnswersFromAFileAndSaysWhatItLeftOut() {
        testing::TempDir dir;
        const std::string file = dir.file("rest.qel");
        // No stimulus is asked for, so these records give an EPP plot no points, while the resting
        // potential can still be plotted.
        QCOMPARE(Cli({"run", "--out", file, "--sweeps", "2"}).ExitCode, 0);
        const std::string answers = dir.file("answers.txt");
        // The single \r\n keeps two lines within the first answer; the \r\n\r\n starts the second.
        // So a blank line has to be recognised with Windows line ends too, and the third box gets
        // no text.
        WriteText(answers,
                  "The fibre rests near -84 mV.\r\nNo stimulus, no response.\r\n\r\n"
                  "Gr\u00f6\u00dfe: keine.\r\n");
        const std::string pdf = dir.file("report.pdf");
        const Outcome outcome = Cli(
            {"report", file, "--out", pdf, "--answers", answers, "--plot", "EPP against Ca2+ out"});
        QCOMPARE(outcome.ExitCode, 0);
        // The whole error text is compared, not a part of it, so nothing else may be said. Leaving
        // out a plot is a notice and not a failure: the exit code stays 0.
        QCOMPARE(outcome.Err, std::string("talvane-cli: --plot \"EPP against Ca2+ out\": the plot "
                                          "has no points for these records; it was left out\n"));
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("The fibre rests near -84 mV.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("No stimulus, no response.")));
        QVERIFY(text.contains(QStringLiteral("Gr\u00f6\u00dfe: keine.")));
        // Every plot title has the form "Y against X", so this word's absence means that no plot
        // was printed. The checks above have already shown that the PDF could be read.
        QVERIFY(!text.contains(QStringLiteral(" against ")));

        // The same to the standard output; a plot with points says nothing.
        const Outcome piped = Cli({"report", file, "--out", "-", "--plot",
                                   "Resting potential "
                                   "against K+ out"});
        QCOMPARE(piped.ExitCode, 0);
        // The PDF must start at the very first byte: a notice written to the same stream would
        // spoil the file for whoever receives it.
        QVERIFY(piped.Out.starts_with("%PDF-"));
        QCOMPARE(piped.Err, std::string());
        const Outcome pipedEmpty =
            Cli({"report", file, "--out", "-", "--plot", "EPP against Ca2+ out"});
        QCOMPARE(pipedEmpty.ExitCode, 0);
        QVERIFY(pipedEmpty.Err.find("it was left out") != std::string::npos);
    }

    // "-" is the standard output, as for the other commands; no file named "-" appears.
    void aDashWritesTheReportToTheStandardOutput() {
        testing::TempDir dir;
        const std::string file = dir.file("exp.qel");
        QCOMPARE(Cli({"run", "--out", file, "--sweeps", "2"}).ExitCode, 0);
        const Outcome outcome = Cli({"report", file, "--out", "-"});
        QCOMPARE(outcome.ExitCode, 0);
        QVERIFY(outcome.Out.starts_with("%PDF-"));
        // %%EOF is the marker that closes a PDF, so finding it shows that the output was not cut
        // off after its start.
        QVERIFY(outcome.Out.find("%%EOF") != std::string::npos);
        // A relative path, so this looks in the directory the test runs in and not in the TempDir.
        QVERIFY(!std::filesystem::exists("-"));
    }

    void windowWritesTheReportFromItsMenu() {
        testing::TempDir dir;
        const std::string file = dir.file("exp.qel");
        QCOMPARE(Cli({"run", "--out", file, "--sweeps", "6", "--stimulus", "nerve", "--drug",
                      "tub=5e-7"})
                     .ExitCode,
                 0);
        // Gathers the window's warnings in a list where the test can count them. It is declared
        // before the window, which is given its address, so it is also destroyed after it.
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        // With its timer stopped, the window does not advance by itself between the steps of the
        // test.
        window.timer()->stop();
        window.OpenExperimentFile(QString::fromStdString(file));

        // File > "Lab Report...", beside Print.
        QMenu* fileMenu = window.menuBar()->actions().front()->menu();
        QVERIFY(fileMenu != nullptr);
        const QList<QAction*> items = fileMenu->actions();
        // The report's item is the one just before Print. If Print were missing, indexOf gives -1
        // and this is -2; if Print came first, it is -1. The next check catches both before the
        // list is indexed.
        const qsizetype report = items.indexOf(window.Print1) - 1;
        QVERIFY(report >= 0);
        QCOMPARE(items[report]->text(), QStringLiteral("La&b Report..."));
        QCOMPARE(items[report]->objectName(), QStringLiteral("mnLabReport"));

        // The records on display are offered first.
        const int shown = window.experiment().FileHeader.RecordNum;
        QVERIFY(shown >= 1);
        QCOMPARE(window.LabReportRecordsShown(), QString::number(shown));
        const std::string pdf = dir.file("window.pdf");
        // The list may have a space after its comma. It covers 4 + 1 = 5 of the file's 6 records.
        QVERIFY(window.WriteLabReport(QString::fromStdString(pdf), QStringLiteral("1-4, 6")));
        QVERIFY(prompter.warnings.empty());
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Records 1-4, 6 (5 records)")), qPrintable(text));
        // The drug was given as 5e-7 in mol/l, which is 0.5 µM.
        QVERIFY(text.contains(QString::fromUtf8("Tubocurarine 0.5 \u00B5M")));
        QVERIFY(text.contains(QStringLiteral("Lab report: exp.qel")));
        // No author was passed, so the name is printed as a rule to be filled in by hand.
        QVERIFY(text.contains(QStringLiteral("Student: ____")));
        QVERIFY(text.contains(QStringLiteral("File saved: ")));

        // The student's name, group and answers, as typed in the dialog: plain text, and an
        // answer longer than its box runs on to the next page with nothing lost.
        LabReportDialog dialog(&window);
        dialog.setRecords(QStringLiteral("1-2"));
        // The outer spaces are to be trimmed, while the tags must come through as typed and not be
        // taken for formatting. The field is found by its object name, so renaming it in the
        // dialog breaks this line.
        dialog.findChild<QLineEdit*>(QStringLiteral("edStudent"))
            ->setText(QStringLiteral("  Ada <i>Lovelace</i> "));
        dialog.findChild<QLineEdit*>(QStringLiteral("edGroup"))->setText(QStringLiteral("3"));
        QStringList longAnswer;
        for (int i = 1; i <= 120; ++i)
            longAnswer << QStringLiteral("Observed line %1.").arg(i);
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("edAnswer1"))
            ->setPlainText(longAnswer.join(QLatin1Char('\n')));
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("edAnswer3"))
            ->setPlainText(QStringLiteral("Tubocurarine\tblocks the receptors."));
        const LabReportAuthor author = dialog.author();
        QCOMPARE(author.Student, std::string("Ada <i>Lovelace</i>"));
        // One entry for each box, although the second was left empty. Without that empty entry the
        // third answer would move up into the Interpretation box.
        QCOMPARE(author.Answers.size(), AnswerBoxLabels().size());
        // Puts the answers into a fresh dialog and reads them back, so the empty one and the tab
        // have to survive the round trip.
        LabReportDialog again;
        again.setAuthor(author);
        QCOMPARE(again.author().Answers, author.Answers);
        QVERIFY(window.WriteLabReport(QString::fromStdString(pdf), dialog.records(), author));
        const QString answered = PdfText(pdf);
        QVERIFY(answered.contains(QStringLiteral("Student: Ada <i>Lovelace</i>")));
        QVERIFY(answered.contains(QStringLiteral("Group: 3")));
        QVERIFY(answered.contains(QStringLiteral("Observed line 1.")));
        // The last of the 120 lines is the one that would be missing if the answer were cut at the
        // edge of its box.
        QVERIFY2(answered.contains(QStringLiteral("Observed line 120.")), qPrintable(answered));
        QVERIFY(answered.contains(QStringLiteral("Observations (continued)")));
        QVERIFY(
            answered.simplified().contains(QStringLiteral("Tubocurarine blocks the receptors.")));
        LabReportAuthor bad = author;
        bad.Group = "3\x1b[2J";
        // A path not used before: window.pdf already exists, so it could not show that nothing was
        // written.
        QVERIFY(!window.WriteLabReport(QString::fromStdString(dir.file("bad.pdf")),
                                       QStringLiteral("1"), bad));
        // Exactly one warning: the two reports written before this must have raised none.
        QCOMPARE(prompter.warnings.size(), size_t{1});
        QVERIFY2(prompter.warnings[0].find("The group cannot be printed") != std::string::npos,
                 prompter.warnings[0].c_str());
        QVERIFY(!std::filesystem::exists(dir.file("bad.pdf")));
        // Emptied so that the count for the next refusal starts from zero again.
        prompter.warnings.clear();

        // A bad list is refused with the reason, and nothing is written.
        const std::string none = dir.file("none.pdf");
        // The range starts inside the file's 6 records and ends outside; it is refused whole, not
        // shortened to 3-6.
        QVERIFY(!window.WriteLabReport(QString::fromStdString(none), QStringLiteral("3-99")));
        QCOMPARE(prompter.warnings.size(), size_t{1});
        QVERIFY2(prompter.warnings[0].find("record 99 is not in 1..6") != std::string::npos,
                 prompter.warnings[0].c_str());
        QVERIFY(!std::filesystem::exists(none));
    }

    // With the Measurements window open, the report takes its plot, and prints the plot's fit
    // as the window states it: a tubocurarine dose series with its Hill fit.
    void windowReportCarriesThePlotsFit() {
        testing::TempDir dir;
        testing::FakePrompter prompter;
        TForm1 window(&prompter);
        window.timer()->stop();
        testing::TickUntilIdle(window);
        window.rbNerveStim->setChecked(true);
        // A bath in which the end-plate potentials stay below threshold.
        window.experiment().Model.CaOut = 1.0f;
        window.experiment().Model.MgOut = 2.5f;
        // Doses of 0, 0.25, 0.5 and 1 µM with three sweeps each make the 12 records; 1-3 are
        // without the drug.
        for (float dose : {0.0f, 2.5e-7f, 5e-7f, 1e-6f}) {
            window.experiment().Model.TubConc = dose;
            for (int i = 0; i < 3; ++i)
                testing::Sweep(window);
        }
        QCOMPARE(window.experiment().FileHeader.NumRecords, 12);
        const std::string pdf = dir.file("doses.pdf");
        // Written while there is no Measurements window, so the report has to choose its own plot.
        // The text is read at once, since the second report goes to the same path.
        QVERIFY(window.WriteLabReport(QString::fromStdString(pdf), QStringLiteral("1-12")));
        const QString chosen = PdfText(pdf).simplified();

        window.mnMeasurementsClick();
        auto* measurements = window.findChild<MeasurementWindow*>();
        QVERIFY(measurements != nullptr);
        measurements->plotPanel()->choose(
            MeasuredQuantity::EvokedAmplitude,
            ConditionQuantity::Drug(DrugIndex(*FindDrug("tubocurarine"))));
        const QString fit = measurements->findChild<QLabel*>(QStringLiteral("lbFit"))->text();
        // This must hold before the label is searched for below: contains() is true for an empty
        // string, so a window with no fit would let those checks pass.
        QVERIFY2(fit.startsWith(QStringLiteral("IC50 ")), qPrintable(fit));

        // The same records and the same path as before; what differs is that the window is now
        // open with a plot chosen in it.
        QVERIFY(window.WriteLabReport(QString::fromStdString(pdf), QStringLiteral("1-12")));
        const QString text = PdfText(pdf).simplified();
        QVERIFY2(text.contains(QStringLiteral("against Tubocurarine")), qPrintable(text));
        QVERIFY2(text.contains(fit.simplified()), qPrintable(fit + QStringLiteral(" | ") + text));
        measurements->close();
        // Before the window was opened, the report plotted what varies: the same fit.
        QVERIFY2(chosen.contains(QStringLiteral("against Tubocurarine")), qPrintable(chosen));
        QVERIFY2(chosen.contains(fit.simplified()), qPrintable(chosen));
    }
};

// The windows need a QApplication, which the main() made by this macro sets up before it runs the
// slots. The class with Q_OBJECT is declared in a source file, so moc's output for it has to be
// included after it.
QTEST_MAIN(LabReportTest)
#include "LabReportWidgetTest.moc"
