/*
 * Turns an author's typed details and a measured set of records into the texts and table cells of
 * a lab report. Typed text comes in through ParseReportAnswers, which cuts one text into answers,
 * or is checked field by field by LabReportAuthorProblem; both end in AuthorTextProblem, so the
 * same limits hold on either path. DescribeLabReport then gathers the content, with
 * GroupConditions and RecordRangesText wording the records, while ChooseReportPlot and
 * TracesLegendText serve the figures and can be called on their own. Problems travel as strings,
 * where an empty one means that nothing is wrong.
 */
#include "core/report/LabReportContent.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/PlotData.h"
#include "core/app/ConditionsText.h"
#include "core/numbers/NumberFormat.h"
#include "core/print/PageLayout.h"
#include "core/report/ReportPlan.h"
#include "core/text/Utf8.h"

namespace talvane {

namespace {

// Runs of consecutive numbers: {1,2,3,8} -> {1,3}, {8,8}.
std::vector<std::pair<int, int>> Runs(const std::vector<int>& records) {
    std::vector<std::pair<int, int>> runs;
    for (int n : records) {
        // Only a number one above the last extends a run. The order given is kept, so a repeat
        // starts a new run: {2,2,3} gives {2,2}, {2,3}.
        if (!runs.empty() && runs.back().second + 1 == n)
            runs.back().second = n;
        else
            runs.emplace_back(n, n);
    }
    return runs;
}

std::string RunText(std::pair<int, int> run) {
    return run.first == run.second ? FormatInteger(run.first)
                                   : FormatInteger(run.first) + "-" + FormatInteger(run.second);
}

// Singular or plural goes by the number of records, not of runs: {1,2} gives "Records 1-2".
std::string RecordsLabel(const std::vector<int>& records) {
    return (records.size() == 1 ? "Record " : "Records ") + RecordRangesText(records);
}

// Why one of `answers` (for the boxes in order) cannot be printed: "answer "Observations"
// cannot be printed: ..."; empty when all can.
std::string AnswersProblem(const std::vector<std::string>& answers) {
    const std::vector<std::string>& boxes = AnswerBoxLabels();
    // Answers past the last box are not looked at here: ParseReportAnswers refuses them first, and
    // DescribeLabReport drops them.
    for (size_t i = 0; i < answers.size() && i < boxes.size(); ++i) {
        const std::string problem = AuthorTextProblem(answers[i], true);
        if (!problem.empty())
            return "answer \"" + boxes[i] + "\" cannot be printed: " + problem;
    }
    return {};
}

}  // namespace

// Returns a clause that begins with "it", for callers to put the field's name before, or an empty
// string when the text can be printed. With `multiLine` false, line feeds and tabs get no
// exemption and the shorter-text limit for names applies.
std::string AuthorTextProblem(std::string_view text, bool multiLine) {
    const std::optional<std::vector<char32_t>> characters = DecodeUtf8(text);
    if (!characters)
        return "it is not UTF-8 text";
    for (char32_t c : *characters) {
        if (multiLine && (c == U'\n' || c == U'\t'))
            continue;
        if (IsControlOrFormat(c))
            return multiLine ? "it holds a control or invisible character (only line ends and "
                               "tabs may be typed)"
                             : "it holds a line end, a control or an invisible character";
    }
    const size_t limit = multiLine ? kMaxAnswer : kMaxAuthorName;
    // The limit counts visible characters, not bytes, and a text of exactly `limit` characters
    // passes.
    if (VisibleLength(text) > limit)
        return FormatNumbers("it is longer than %d characters", {static_cast<int>(limit)}, '.');
    return {};
}

// Answers are filled in only on the last path, so a result with a Problem holds none. Paragraphs
// go to the boxes in order: "a\nb\n\n\nc" gives "a\nb" for the first box and "c" for the second.
ReportAnswersResult ParseReportAnswers(std::string_view text) {
    ReportAnswersResult result;
    // A leading UTF-8 byte order mark is dropped, or it would become part of the first answer.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (!DecodeUtf8(text)) {
        result.Problem = "it is not UTF-8 text";
        return result;
    }
    std::vector<std::string> paragraphs;
    bool inParagraph = false;
    while (!text.empty()) {
        // The last line may have no line feed: find then gives npos, and the text's size stands in
        // for it. The second min is needed because remove_prefix must not go past the end: for
        // "ab", end is 2 and 2 characters are removed, not 3.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // The carriage return goes before the test for a blank line, or an empty line ending in CR
        // LF would count as text and join two answers.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // A blank line only closes the paragraph. The next one is opened by its first line of
        // text, so several blank lines in a row, or some at either end, make no empty answers.
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            inParagraph = false;
            continue;
        }
        if (!inParagraph)
            paragraphs.emplace_back();
        else
            paragraphs.back() += '\n';
        paragraphs.back() += line;
        inParagraph = true;
    }
    const std::vector<std::string>& boxes = AnswerBoxLabels();
    // The count is checked before the contents, since AnswersProblem stops at the last box and
    // would pass over the surplus.
    if (paragraphs.size() > boxes.size()) {
        std::string names;
        for (const std::string& box : boxes)
            names += (names.empty() ? "" : ", ") + box;
        const int given = static_cast<int>(paragraphs.size());
        const int room = static_cast<int>(boxes.size());
        result.Problem = FormatNumbers(
                             "it holds %d answers (paragraphs between blank lines); a "
                             "report has %d boxes: ",
                             {given, room}, '.') +
                         names;
        return result;
    }
    if (const std::string problem = AnswersProblem(paragraphs); !problem.empty()) {
        result.Problem = "the " + problem;
        return result;
    }
    result.Answers = std::move(paragraphs);
    return result;
}

// Picks for the x axis the condition with the most distinct values among the rows, and for the y
// axis a quantity that goes with it. As `most` starts at 1, a condition needs at least two values;
// on a tie the earlier one in RecordConditionQuantities stays. Without a varying condition there
// is no plot.
std::optional<PlotRequest> ChooseReportPlot(std::span<const MeasurementRow> rows) {
    std::optional<ConditionQuantity> varies;
    size_t most = 1;
    for (ConditionQuantity condition : RecordConditionQuantities()) {
        std::vector<float> values;
        for (const MeasurementRow& row : rows) {
            if (row.Read && row.Conditions)
                values.push_back(ConditionValue(*row.Conditions, condition));
        }
        // NaN must go before the sort: it breaks the ordering std::sort relies on, and as it never
        // equals itself, std::unique would count each one as a new value.
        std::erase_if(values, [](float v) { return std::isnan(v); });
        std::sort(values.begin(), values.end());
        // The distance to the end that std::unique returns is the count: {10, 2.5, 2.5} sorts to
        // {2.5, 2.5, 10} and gives 2. The leftover tail is not read.
        const size_t distinct =
            static_cast<size_t>(std::unique(values.begin(), values.end()) - values.begin());
        if (distinct > most) {
            most = distinct;
            varies = condition;
        }
    }
    if (!varies)
        return std::nullopt;
    const bool nerve = std::any_of(rows.begin(), rows.end(), [](const MeasurementRow& row) {
        return row.NerveStimulated && row.EvokedAmplitude.has_value();
    });
    PlotRequest plot;
    plot.X = *varies;
    plot.LogX = PlotsOnLogScale(*varies);
    switch (varies->kind()) {
        case ConditionQuantity::Kind::KOut:
        case ConditionQuantity::Kind::ClOut:
            plot.Y = MeasuredQuantity::RestingPotential;
            break;
        case ConditionQuantity::Kind::NaOut:
            plot.Y = MeasuredQuantity::Peak;
            break;
        // Only these cases look at `nerve`, and one row with a measured evoked amplitude is enough
        // to switch the whole plot to it.
        case ConditionQuantity::Kind::CaOut:
        case ConditionQuantity::Kind::MgOut:
        case ConditionQuantity::Kind::Drug:
            plot.Y = nerve ? MeasuredQuantity::EvokedAmplitude : MeasuredQuantity::Amplitude;
            break;
        case ConditionQuantity::Kind::StimAmplitude:
        case ConditionQuantity::Kind::StimDuration:
        case ConditionQuantity::Kind::RecordNumber:  // not a condition: never chosen here
            plot.Y = MeasuredQuantity::Amplitude;
            break;
    }
    return plot;
}

// Both `chosen` and `traced` count the current record, hence the ones taken off below. With record
// 12 current, 41 chosen, 11 traced and a step of 4, the text says "aqua: 10 of the other 40
// records (one in 4)".
std::string TracesLegendText(int currentRecord, size_t chosen, size_t traced, size_t step) {
    if (chosen <= 1)
        return FormatNumbers("Record %d.", {currentRecord}, '.');
    if (step <= 1)
        return FormatNumbers("Blue: record %d, the current record; aqua: the other records.",
                             {currentRecord}, '.');
    return FormatNumbers(
        "Blue: record %d, the current record; aqua: %d of the other %d records (one in %d).",
        {currentRecord, static_cast<int>(traced) - 1, static_cast<int>(chosen) - 1,
         static_cast<int>(step)},
        '.');
}

// {1,2,3,8} gives "1-3, 8"; an empty list gives an empty text.
std::string RecordRangesText(const std::vector<int>& records) {
    std::string text;
    for (const auto& run : Runs(records))
        text += (text.empty() ? "" : ", ") + RunText(run);
    return text;
}

// Makes one line for each stretch of neighbouring records whose conditions read the same. The
// formatted texts are compared, so a difference that does not show in print does not split a
// group. Conditions that return later get a line of their own: A, A, B, A for records 1 to 4 gives
// "Records 1-2", "Record 3", "Record 4".
std::vector<ConditionsLine> GroupConditions(const std::vector<int>& records,
                                            const RecordConditionsList& conditions,
                                            char separator) {
    std::vector<ConditionsLine> lines;
    std::vector<int> group;
    std::string groupText;
    auto flush = [&] {
        if (!group.empty())
            lines.push_back({RecordsLabel(group), groupText});
        group.clear();
    };
    for (int n : records) {
        std::string text = ConditionsText(conditions.Get(n), separator);
        // The flush has to come before groupText is replaced, because it writes the finished group
        // with the old text.
        if (group.empty() || text != groupText)
            flush();
        groupText = std::move(text);
        group.push_back(n);
    }
    // The last group has no successor to close it.
    flush();
    return lines;
}

// The order here is the order of the cells in each row that DescribeLabReport builds; the note, if
// there is one, comes after them.
const std::vector<TableColumn>& ReportTableColumns() {
    static const std::vector<TableColumn> kColumns = {
        TableColumn::Record,    TableColumn::Resting,    TableColumn::Peak,
        TableColumn::Amplitude, TableColumn::TimeToPeak, TableColumn::HalfDecay,
        TableColumn::Epp,       TableColumn::Miniatures, TableColumn::ActionPotential,
        TableColumn::Failure,
    };
    return kColumns;
}

// Reports the first problem as a full sentence, looking at the name, the group and then the
// answers. AnswersProblem gives the middle of the sentence, which is why the article and the full
// stop are added here.
std::string LabReportAuthorProblem(const LabReportAuthor& author) {
    const std::pair<const char*, const std::string*> typed[] = {
        {"The student's name", &author.Student}, {"The group", &author.Group}};
    for (const auto& [what, text] : typed) {
        const std::string problem = AuthorTextProblem(*text, false);
        if (!problem.empty())
            return std::string(what) + " cannot be printed: " + problem + ".";
    }
    if (const std::string problem = AnswersProblem(author.Answers); !problem.empty())
        return "The " + problem + ".";
    return {};
}

// Takes the author's texts as they are; refusing unprintable ones is the work of
// LabReportAuthorProblem.
LabReportContent DescribeLabReport(const LabReportSubject& subject,
                                   const RecordConditionsList& conditions,
                                   const MeasurementSession& session, bool withModelValues,
                                   char separator) {
    LabReportContent content;
    content.Title = PageHeadingName(subject.ExperimentName);
    // An empty name leaves a line to write it on.
    const std::string blank(24, '_');
    const LabReportAuthor& author = subject.Author;
    content.Student = "Student: " + (author.Student.empty() ? blank : author.Student);
    content.Group = "Group: " + (author.Group.empty() ? blank.substr(0, 8) : author.Group);
    content.Comment = subject.Comment;
    content.Saved = subject.Saved.empty() ? std::string("Records not saved to a file")
                                          : "File saved: " + subject.Saved;
    content.Answers = author.Answers;
    // One entry per box, so that an index serves both lists: missing answers become empty strings
    // and surplus ones are cut off.
    content.Answers.resize(AnswerBoxLabels().size());
    content.RecordsText =
        RecordsLabel(subject.Records) +
        FormatNumbers(subject.Records.size() == 1 ? " (%d record)" : " (%d records)",
                      {static_cast<int>(subject.Records.size())}, separator);
    content.Conditions = GroupConditions(subject.Records, conditions, separator);
    // The note of a record, by its number.
    const auto note = [&subject](int record) {
        // Notes run parallel to Records and may be fewer. A record that is not in the list gets
        // the index Records.size(), which yields an empty note as long as there are no more notes
        // than records.
        const auto at = std::find(subject.Records.begin(), subject.Records.end(), record);
        const size_t i = static_cast<size_t>(at - subject.Records.begin());
        return i < subject.Notes.size() ? subject.Notes[i] : std::string();
    };
    // One note that is not empty brings in the column for the whole table; every row then gets a
    // note cell, empty or not, and the rows stay equally long.
    content.NoteColumn = std::any_of(subject.Notes.begin(), subject.Notes.end(),
                                     [](const std::string& n) { return !n.empty(); });
    for (const MeasurementRow& row : session.rows()) {
        std::vector<std::string> cells;
        for (TableColumn column : ReportTableColumns())
            cells.push_back(TableCellText(row, column, separator));
        if (content.NoteColumn)
            cells.push_back(note(row.RecordNum));
        content.Table.push_back(std::move(cells));
        content.NerveRecords = content.NerveRecords || row.NerveStimulated;
    }
    const std::vector<MeasurementRow>& rows = session.rows();
    for (size_t g = 0; g < session.groups().size(); ++g) {
        const SessionGroup& group = session.groups()[g];
        const SessionSummary& summary = group.Summary;
        // A group counts as a nerve group through its quantal summary or through any of its
        // members, which are indices into the session's rows, not record numbers.
        const bool nerve =
            summary.Quantal.N > 0 ||
            std::any_of(group.Group.Members.begin(), group.Group.Members.end(),
                        [&rows](size_t i) { return i < rows.size() && rows[i].NerveStimulated; });
        if (!nerve)
            continue;
        QuantalGroupContent quantal;
        // The index in the session's groups is kept because groups without nerve stimulation are
        // skipped, so the position in Quantal can differ from it.
        quantal.Group = g;
        quantal.Name = group.Name;
        quantal.Lines = {
            {"Failure threshold", FormatNumbers("%.3g mV", {summary.Threshold}, separator)}};
        for (SummaryLine& line : QuantalSummaryLines(summary, separator))
            quantal.Lines.push_back(std::move(line));
        if (withModelValues)
            quantal.Lines.push_back({"Expected m (model)", summary.ExpectedText});
        quantal.Notes = QuantalSummaryNotes(summary, separator);
        content.Quantal.push_back(std::move(quantal));
    }
    // A group can qualify by its summary's N alone, with no row marked as stimulated, so the flag
    // is completed after the groups are done.
    content.NerveRecords = content.NerveRecords || !content.Quantal.empty();
    return content;
}

}  // namespace talvane
