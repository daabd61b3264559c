// The lab report's words and numbers: the conditions as the program describes them, and the
// quantal summary of the session the Measurements window and `talvane-cli measure` use,
// scored against the quanta the model released.
#include "core/report/LabReportContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/analysis/DirectSweeps.h"
#include "core/app/ConditionsText.h"
#include "core/numbers/NumberFormat.h"
#include "core/report/ReportPlan.h"

namespace talvane {
namespace {

// Starts from the model's defaults and changes only the two concentrations, so two calls with
// equal arguments give conditions that group together. A test that needs any other difference sets
// it on the result.
RecordConditions Bath(float ca, float mg, StimulusMode stimulus) {
    TModel model;
    SetModelDefaults(model);
    model.CaOut = ca;
    model.MgOut = mg;
    return RecordConditions::Capture(model, stimulus);
}

TEST(LabReportContentTest, ConditionsAreDescribedOnceForEachRunOfEqualConditions) {
    RecordConditionsList list;
    list.Set(1, Bath(2, 1, StimulusMode::Nerve));
    list.Set(2, Bath(2, 1, StimulusMode::Nerve));
    list.Set(3, Bath(0.5f, 5, StimulusMode::Nerve));
    RecordConditions drugged = Bath(2, 1, StimulusMode::Muscle);
    // Concentrations are held in mol/l and shown in a readable unit: 5e-7 M must come out as 0.5
    // µM below. Index 0 is the drug the text calls Tubocurarine.
    drugged.DrugConc[0] = 5e-7f;
    drugged.StimAmplitude = 5;
    drugged.StimDuration = 1;
    list.Set(4, drugged);
    // Record 5 unknown; record 6 like record 1, listed after others.
    list.Set(6, Bath(2, 1, StimulusMode::Nerve));

    // Record 5 is asked for although the list has no entry for it. That is no error: it takes its
    // place in the order with a text saying so.
    const std::vector<ConditionsLine> lines = GroupConditions({1, 2, 3, 4, 5, 6}, list, '.');
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].Records, "Records 1-2");
    EXPECT_EQ(lines[0].Text, ConditionsText(list.Get(1), '.'));
    // rfind with position 0 can match only at the start, so this is a "begins with" check; find
    // would also accept the words further on.
    EXPECT_EQ(lines[0].Text.rfind("nerve; ", 0), 0u) << lines[0].Text;
    EXPECT_NE(lines[0].Text.find("Ca 2 Mg 1 mM; none"), std::string::npos) << lines[0].Text;
    EXPECT_EQ(lines[1].Records, "Record 3");
    EXPECT_NE(lines[1].Text.find("Ca 0.5 Mg 5 mM"), std::string::npos) << lines[1].Text;
    EXPECT_EQ(lines[2].Text.rfind("muscle 5 nA for 1 ms; ", 0), 0u) << lines[2].Text;
    EXPECT_NE(lines[2].Text.find("mM; Tubocurarine 0.5 \u00B5M"), std::string::npos)
        << lines[2].Text;
    EXPECT_EQ(lines[3].Records, "Record 5");
    EXPECT_EQ(lines[3].Text, "conditions not recorded");
    EXPECT_EQ(lines[4].Records, "Record 6");

    // A coded exercise's label stands for the conditions it hides.
    RecordConditions exercise = Bath(2, 1, StimulusMode::Nerve);
    // The label takes the place of the drugs after "mM; ". It also makes record 7 differ from
    // record 6, whose bath is otherwise the same, so the two give two lines.
    exercise.Labels = {"Drug X"};
    list.Set(7, exercise);
    const std::vector<ConditionsLine> labelled = GroupConditions({6, 7}, list, '.');
    ASSERT_EQ(labelled.size(), 2u);
    EXPECT_NE(labelled[1].Text.find("mM; Drug X"), std::string::npos) << labelled[1].Text;

    // A decimal comma where the user's numbers have one.
    EXPECT_NE(ConditionsText(list.Get(3), ',').find("Ca 0,5"), std::string::npos);
    // Only consecutive numbers join: 1, 2, 3 become "1-3", 7 stands alone, and 9, 10 become
    // "9-10".
    EXPECT_EQ(RecordRangesText({1, 2, 3, 7, 9, 10}), "1-3, 7, 9-10");
}

// The summary the report prints is the session's, and its m by failures agrees with the
// quanta the model released as closely as the failure classifier's own test asks.
TEST(LabReportContentTest, QuantalSummaryIsTheSessionsAndAgreesWithTheReleasedQuanta) {
    testing::DirectSweeps sweeps;
    // Little calcium and much magnesium keep the release low, so that some of the 120 stimuli
    // release nothing. The method of failures needs such records: with N0 = 0, ln(N/N0) has no
    // finite value.
    sweeps.Model.CaOut = 1.0f;
    sweeps.Model.MgOut = 5.0f;
    sweeps.Inputs.Mode = StimulusMode::Nerve;
    RecordConditionsList conditions;
    for (int i = 0; i < 120; ++i) {
        ASSERT_GE(sweeps.Sweep(0.0512f), 0.0f);
        // Record numbers start at 1 while i starts at 0. The conditions come from the record just
        // made, so the report groups what was really simulated.
        conditions.Set(i + 1, *sweeps.Records.back().Conditions);
    }
    MeasurementSession session(sweeps.Model);
    session.setRecords(sweeps.Records);

    // The fourth member is the list of record numbers, left empty here and filled by the loop
    // below.
    LabReportSubject subject{"low-ca.qel", "Group 3", "15/12/2026", {}, {}, {}};
    for (int n = 1; n <= 120; ++n)
        subject.Records.push_back(n);
    // The false leaves out the model's own expectation, and '.' is the decimal mark used in the
    // texts.
    const LabReportContent content = DescribeLabReport(subject, conditions, session, false, '.');
    EXPECT_EQ(content.Title, "low-ca.qel");
    EXPECT_EQ(content.RecordsText, "Records 1-120 (120 records)");
    ASSERT_EQ(content.Conditions.size(), 1u);
    EXPECT_EQ(content.Table.size(), 120u);
    ASSERT_TRUE(content.NerveRecords);

    // The expected values are read from the session itself, so a report that worked out figures of
    // its own and differed from the session would fail here.
    const QuantalAnalysis& a = session.summary().Quantal;
    ASSERT_EQ(content.Quantal.size(), 1u);
    // Looks a value up by its caption. An absent caption gives "(missing)" instead of failing, so
    // the same helper can also show that a line was left out. Both returns must be std::string,
    // because the lambda's return type is deduced from them.
    auto value = [&content](const std::string& caption) {
        for (const SummaryLine& line : content.Quantal[0].Lines) {
            if (line.Caption == caption)
                return line.Value;
        }
        return std::string("(missing)");
    };
    // Both values are optional and are dereferenced below, so the test must stop here if either is
    // absent.
    ASSERT_TRUE(a.FailuresM);
    ASSERT_TRUE(a.FailuresMSE);
    EXPECT_EQ(value("m by failures, ln(N/N0)"),
              FormatNumbers("%.3g \u00B1 %.2g", {*a.FailuresM, *a.FailuresMSE}, '.'));
    EXPECT_EQ(value("Records analysed (N)"), "120");
    EXPECT_EQ(value("Failures (N0)"), FormatNumbers("%d", {a.Failures}, '.'));
    EXPECT_EQ(value("Expected m (model)"), "(missing)");

    int trueFailures = 0;
    for (float quanta : sweeps.Quanta)
        trueFailures += quanta > 0 ? 0 : 1;
    // Guards the division in the next step: without a single true failure the logarithm would be
    // infinite and the comparison would mean nothing.
    ASSERT_GT(trueFailures, 0);
    // With Poisson release the share of failures is exp(-m), hence m = ln(N/N0). For example, 48
    // failures in 120 records give ln 2.5 = 0.92, and the tolerance below is then about 0.14
    // either way.
    const double trueM = std::log(120.0 / trueFailures);
    // std::stod reads the leading number and stops at the space before the ± sign, so only m is
    // compared, not its standard error.
    EXPECT_NEAR(std::stod(value("m by failures, ln(N/N0)")), trueM, 0.15 * trueM);

    // The model's expectation only when asked for.
    const LabReportContent withModel = DescribeLabReport(subject, conditions, session, true, '.');
    // The expectation must be the last line of the group, since back() is what is compared.
    EXPECT_EQ(withModel.Quantal[0].Lines.back().Caption, "Expected m (model)");
    EXPECT_EQ(withModel.Quantal[0].Lines.back().Value, session.summary().ExpectedText);
}

// Records of two baths are never pooled: each group has its own summary, whose failures are
// those the model's released quanta give for that bath alone.
TEST(LabReportContentTest, EachGroupOfConditionsHasItsOwnQuantalSummary) {
    testing::DirectSweeps sweeps;
    sweeps.Inputs.Mode = StimulusMode::Nerve;
    RecordConditionsList conditions;
    LabReportSubject subject{"two-baths.qel", "", "", {}, {}, {}};
    int trueFailures[2] = {0, 0};
    const float ca[2] = {1.0f, 0.5f};
    for (int bath = 0; bath < 2; ++bath) {
        sweeps.Model.CaOut = ca[bath];
        sweeps.Model.MgOut = 5.0f;
        for (int i = 0; i < 60; ++i) {
            ASSERT_GE(sweeps.Sweep(0.0512f), 0.0f);
            // The true failures are counted per bath, so a summary that mixed the baths would be
            // held against the wrong number.
            trueFailures[bath] += sweeps.Quanta.back() > 0 ? 0 : 1;
            // The record's number is the size after the sweep: the first bath gets 1 to 60, the
            // second 61 to 120.
            const int n = static_cast<int>(sweeps.Records.size());
            conditions.Set(n, *sweeps.Records.back().Conditions);
            subject.Records.push_back(n);
        }
    }
    MeasurementSession session(sweeps.Model);
    session.setRecords(sweeps.Records);
    const LabReportContent content = DescribeLabReport(subject, conditions, session, false, '.');
    ASSERT_EQ(content.Quantal.size(), 2u);
    EXPECT_NE(content.Quantal[0].Name, content.Quantal[1].Name);
    for (int bath = 0; bath < 2; ++bath) {
        SCOPED_TRACE(bath);
        // The groups are expected in the order in which their baths first occur in the records.
        const QuantalGroupContent& group = content.Quantal[static_cast<size_t>(bath)];
        EXPECT_NE(group.Name.find(bath == 0 ? "Ca 1" : "Ca 0.5"), std::string::npos) << group.Name;
        std::string failures;
        // If the caption is absent, failures stays empty and std::stoi throws, which also fails
        // the test.
        for (const SummaryLine& line : group.Lines) {
            if (line.Caption == "Failures (N0)")
                failures = line.Value;
        }
        // Failures are judged from the simulated trace, not from the quanta, so up to two of the
        // 60 records may be classed differently.
        EXPECT_NEAR(std::stoi(failures), trueFailures[bath], 2) << "true " << trueFailures[bath];
    }
}

// The conditions list stays empty here, so all three records share the single line "conditions not
// recorded". The empty file name shows which title the report falls back on.
TEST(LabReportContentTest, RecordsWithoutANerveStimulusHaveNoQuantalSummary) {
    testing::DirectSweeps sweeps;
    sweeps.Inputs.Mode = StimulusMode::None;
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(sweeps.Sweep(0.0102f), 0.0f);
    MeasurementSession session(sweeps.Model);
    session.setRecords(sweeps.Records);
    RecordConditionsList conditions;
    const LabReportContent content =
        DescribeLabReport({"", "", "", {1, 2, 3}, {}, {}}, conditions, session, false, '.');
    EXPECT_FALSE(content.NerveRecords);
    EXPECT_EQ(content.Title, "Untitled experiment");
    ASSERT_EQ(content.Conditions.size(), 1u);
    EXPECT_EQ(content.Conditions[0].Text, "conditions not recorded");
}

// The report's plot follows what the student changed: the condition with the most distinct
// values, against what it acts on; none when nothing changed.
TEST(LabReportContentTest, ThePlotIsChosenFromWhatVaries) {
    // An x of nullopt means that no plot is expected; y is then not looked at.
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> kAndTub;  // K+ mM, tubocurarine M per record
        bool nerve;
        std::optional<ConditionQuantity> x;
        MeasuredQuantity y;
    };
    // In the last case K+ takes two values (5 and 10) and tubocurarine three (0, 1e-6 and 2e-6),
    // so the drug becomes the x axis although both vary. What is measured follows the stimulus:
    // the resting potential without the nerve, the evoked amplitude with it.
    const Case cases[] = {
        {"nothing varies", {{5, 0}, {5, 0}}, true, std::nullopt, MeasuredQuantity::Amplitude},
        {"K+ series",
         {{2.5f, 0}, {5, 0}, {10, 0}},
         false,
         ConditionQuantity::KOut,
         MeasuredQuantity::RestingPotential},
        {"dose series through the nerve",
         {{5, 0}, {5, 1e-6f}, {5, 2e-6f}},
         true,
         ConditionQuantity::Drug(0),
         MeasuredQuantity::EvokedAmplitude},
        {"dose series in two baths",
         {{5, 0}, {5, 1e-6f}, {10, 2e-6f}},
         true,
         ConditionQuantity::Drug(0),
         MeasuredQuantity::EvokedAmplitude},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MeasurementRow> rows;
        for (auto [k, tub] : c.kAndTub) {
            MeasurementRow row;
            row.Read = true;
            // The record number, which always varies, is no condition to plot against.
            row.RecordNum = static_cast<int>(rows.size()) + 1;
            // Bath takes only calcium, magnesium and the stimulus, so potassium and the drug are
            // set on the captured conditions afterwards.
            RecordConditions conditions =
                Bath(2, 1, c.nerve ? StimulusMode::Nerve : StimulusMode::None);
            conditions.KOut = k;
            conditions.DrugConc[0] = tub;
            row.Conditions = conditions;
            row.NerveStimulated = c.nerve;
            // The amplitude is the same 10 in each stimulated row: the choice must rest on the
            // conditions that vary, not on the values measured.
            if (c.nerve)
                row.EvokedAmplitude = 10.0;
            rows.push_back(row);
        }
        const std::optional<PlotRequest> plot = ChooseReportPlot(rows);
        // Stops the case when only one side has a value, so that both plot and c.x can be
        // dereferenced below.
        ASSERT_EQ(plot.has_value(), c.x.has_value());
        if (plot) {
            EXPECT_TRUE(plot->X == *c.x);
            EXPECT_EQ(plot->Y, c.y);
        }
    }
}

// What the student adds, and what the records hold, as the report prints them: the name and
// group (a line to write on where none was typed), the answers, each record's note beside its
// measurements, and the file's saving time said as such.
TEST(LabReportContentTest, TheStudentsNameAnswersAndTheRecordsNotesArePrinted) {
    // An ASSERT could not stand inside this lambda: it returns without a value, and the lambda
    // returns the sweeps.
    testing::DirectSweeps sweeps = [] {
        testing::DirectSweeps s;
        s.Inputs.Mode = StimulusMode::Nerve;
        for (int i = 0; i < 3; ++i)
            s.Sweep(0.012f);
        return s;
    }();
    MeasurementSession session(sweeps.Model);
    session.setRecords(sweeps.Records);
    RecordConditionsList conditions;

    LabReportSubject subject;
    subject.Records = {1, 2, 3};
    subject.Saved = "15/12/2026 22:30";
    // Notes go with Records by position, so "low Ca" belongs to record 2.
    subject.Notes = {"", "low Ca", ""};
    // The name keeps its angle brackets in the content, which holds plain text; escaping is left
    // to the page made from it. Only two answers are given for three boxes.
    subject.Author = {"Zo\u00eb <b>O'Neill</b>", "B7", {"The EPP fell.", ""}};
    const LabReportContent content = DescribeLabReport(subject, conditions, session, false, '.');
    EXPECT_EQ(content.Student, "Student: Zo\u00eb <b>O'Neill</b>");
    EXPECT_EQ(content.Group, "Group: B7");
    EXPECT_EQ(content.Saved, "File saved: 15/12/2026 22:30");
    // The list is filled up with empty answers to one per box, so whoever prints it can go by the
    // box's index.
    EXPECT_EQ(content.Answers, (std::vector<std::string>{"The EPP fell.", "", ""}));
    // One note among three records is enough for the column to appear, and each row then has the
    // extra cell, empty where there is no note.
    ASSERT_TRUE(content.NoteColumn);
    ASSERT_EQ(content.Table.size(), 3u);
    for (size_t r = 0; r < 3; ++r) {
        ASSERT_EQ(content.Table[r].size(), ReportTableColumns().size() + 1);
        EXPECT_EQ(content.Table[r].back(), subject.Notes[r]);
    }

    // Nothing typed, no note, never saved.
    const LabReportContent blank =
        DescribeLabReport({"", "", "", {1, 2, 3}, {}, {}}, conditions, session, false, '.');
    EXPECT_EQ(blank.Student, "Student: " + std::string(24, '_'));
    EXPECT_EQ(blank.Group.rfind("Group: ___", 0), 0u);
    EXPECT_EQ(blank.Saved, "Records not saved to a file");
    EXPECT_FALSE(blank.NoteColumn);
    EXPECT_EQ(blank.Table[0].size(), ReportTableColumns().size());
    // With nothing typed there is still one empty answer for each box.
    EXPECT_EQ(blank.Answers, std::vector<std::string>(AnswerBoxLabels().size()));
}

// The flag chooses the rules: a one-line field is held to kMaxAuthorName and refuses line ends,
// while an answer is held to kMaxAnswer and may contain line ends and tabs. A text exactly at the
// limit passes, one character more is refused.
TEST(LabReportContentTest, TypedTextThatCannotBePrintedIsRefusedWithTheReason) {
    const struct {
        std::string Text;
        bool MultiLine;
        const char* Problem;  // empty: printable
    } cases[] = {
        {"Zo\u00eb O'Neill <b>", false, ""},
        {"", false, ""},
        {std::string(kMaxAuthorName, 'x'), false, ""},
        {std::string(kMaxAuthorName + 1, 'x'), false, "longer than 80 characters"},
        {"two\nlines", false, "a line end"},
        {"bell\a", false, "a control"},
        {"turned \u202Earound", false, "invisible"},
        {"\xff\xfe", false, "not UTF-8"},
        {"two\nlines\tand a tab", true, ""},
        {"escape \x1b[31m", true, "control or invisible"},
        {std::string(kMaxAnswer + 1, 'x'), true, "longer than 4000 characters"},
    };
    for (const auto& c : cases) {
        // Cuts the label to 40 characters, because the longest texts run to thousands.
        SCOPED_TRACE(c.Text.substr(0, 40));
        const std::string problem = AuthorTextProblem(c.Text, c.MultiLine);
        // An empty Problem needs a branch of its own: find("") matches in any string, so a text
        // refused by mistake would pass.
        if (std::string(c.Problem).empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.Problem), std::string::npos) << problem;
    }
}

// An answers file: a paragraph per box, in the boxes' order.
TEST(LabReportContentTest, AnAnswersFileGivesOneAnswerPerParagraph) {
    using Answers = std::vector<std::string>;
    // Expected is empty wherever a Problem is given: one bad paragraph refuses the whole file, and
    // a fourth paragraph is refused instead of dropped. Fewer paragraphs than boxes are accepted,
    // and an empty file gives no answers and no problem.
    const struct {
        std::string Text;
        Answers Expected;
        const char* Problem;  // empty: usable
    } cases[] = {
        {"Small EPPs.\n\nFewer quanta.\n\nCa2+ acts on release.\n",
         {"Small EPPs.", "Fewer quanta.", "Ca2+ acts on release."},
         ""},
        // Lines of a paragraph stay lines; several blank lines (blanks, tabs) part paragraphs
        // once; blank lines around the whole do not count.
        {"\n\nFirst line\n\tsecond line\n \n\t\n\nNext\n\n\n",
         {"First line\n\tsecond line", "Next"},
         ""},
        // Written on Windows, with a byte order mark.
        {"\xEF\xBB\xBFSeen\r\nthere\r\n\r\nMeant\r\n", {"Seen\nthere", "Meant"}, ""},
        {"Ein Endplattenpotential, gr\u00f6\u00dfer",
         {"Ein Endplattenpotential, gr\u00f6\u00dfer"},
         ""},
        {"", {}, ""},
        {"one\n\ntwo\n\nthree\n\nfour",
         {},
         "it holds 4 answers (paragraphs between blank lines); a report has 3 boxes: "
         "Observations, Interpretation, Conclusions"},
        {"fine\n\nbell\a",
         {},
         "the answer \"Interpretation\" cannot be printed: it holds a control"},
        {"\xff\xfe", {}, "it is not UTF-8 text"},
        {std::string(kMaxAnswer + 1, 'x'),
         {},
         "the answer \"Observations\" cannot be printed: it is longer than 4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 40));
        // The byte order mark and the carriage returns must be gone from the result, or the
        // answers would not equal the Expected texts.
        const ReportAnswersResult result = ParseReportAnswers(c.Text);
        EXPECT_EQ(result.Answers, c.Expected);
        if (std::string(c.Problem).empty())
            EXPECT_EQ(result.Problem, "");
        else
            EXPECT_EQ(result.Problem.rfind(c.Problem, 0), 0u) << result.Problem;
    }
}

}  // namespace
}  // namespace talvane
