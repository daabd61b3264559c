#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/MeasurementSession.h"
#include "core/analysis/MeasurementTableText.h"
#include "core/analysis/QuantalSummaryText.h"
#include "core/app/RecordConditions.h"

namespace talvane {

// The words and numbers of a lab report, decided without a page: the window and
// `talvane-cli report` print the same content.

// Records listed together because they share their conditions: "Records 1-5" or "Record 8".
struct ConditionsLine {
    std::string Records;
    std::string Text;  // ConditionsText
};

// Consecutive records (in the order listed) whose conditions read the same share a line.
std::vector<ConditionsLine> GroupConditions(const std::vector<int>& records,
                                            const RecordConditionsList& conditions,
                                            char decimalSeparator);

// The measurement table's columns a report prints: the measurements (the conditions have
// their own part).
const std::vector<TableColumn>& ReportTableColumns();

// What the student adds to a report: who hands it in and the answers typed for its boxes.
struct LabReportAuthor {
    std::string Student;               // the student's name; empty: a line to write it on
    std::string Group;                 // the student's group or bench
    std::vector<std::string> Answers;  // one per AnswerBoxLabels() entry (fewer: the rest blank)
};

// The longest name or group a report prints, and the longest answer, in characters.
inline constexpr size_t kMaxAuthorName = 80;
inline constexpr size_t kMaxAnswer = 4000;

// Why a name or group typed for a report (`multiLine` false) or an answer (true) cannot be
// printed: it is not UTF-8, holds a control or invisible character (an answer may hold line
// ends and tabs) or is longer than the limit above. Empty when it can.
std::string AuthorTextProblem(std::string_view text, bool multiLine);

// Why a report cannot print what the student typed, as the user reads it ("The student's
// name cannot be printed: ..."); empty when it can.
std::string LabReportAuthorProblem(const LabReportAuthor& author);

// The answers of a text file written for a report (`talvane-cli report --answers FILE`): one
// paragraph per answer box, in the order of AnswerBoxLabels(), paragraphs separated by one or
// more blank lines (lines of nothing but blanks and tabs). The line ends inside a paragraph
// are kept; "\r\n" reads as a line end, a byte order mark at the start is skipped, and blank
// lines before the first paragraph and after the last are not counted. Fewer paragraphs than
// boxes leave the last boxes blank.
struct ReportAnswersResult {
    std::vector<std::string> Answers;
    std::string Problem;  // why the text cannot be used; empty when it can
};
inline constexpr size_t kMaxAnswersFileBytes = 64 * 1024;
ReportAnswersResult ParseReportAnswers(std::string_view text);

struct LabReportSubject {
    std::string ExperimentName;  // the experiment file's name; empty: never saved
    std::string Comment;         // the header's identification line
    // When the experiment file was last saved, as the user reads dates; empty when the records
    // are not saved. No record stores the time it was taken.
    std::string Saved;
    std::vector<int> Records;        // chosen, in order
    std::vector<std::string> Notes;  // the note stored with each of Records (may be empty)
    LabReportAuthor Author;
};

// The quantal summary of one group of records taken under the same conditions.
struct QuantalGroupContent {
    size_t Group = 0;                // its index in the session's groups()
    std::string Name;                // the group's conditions (SessionGroup::Name)
    std::vector<SummaryLine> Lines;  // with "Expected m (model)" when asked for
    std::string Notes;
};

struct LabReportContent {
    std::string Title;    // PageHeadingName
    std::string Student;  // "Student: Ada Lovelace", or the caption and a line to write on
    std::string Group;    // "Group: 3", likewise
    std::string Comment;
    std::string Saved;        // "File saved: 15/12/2026 22:30" or "Records not saved to a file"
    std::string RecordsText;  // "Records 1-5, 8 (6 records)"
    std::vector<ConditionsLine> Conditions;
    // One line per row, ReportTableColumns(), then the record's note when NoteColumn.
    std::vector<std::vector<std::string>> Table;
    bool NoteColumn = false;  // some record holds a note
    // The answers typed for the boxes, one per AnswerBoxLabels() entry (empty: none typed).
    std::vector<std::string> Answers;
    bool NerveRecords = false;  // the quantal summary is printed
    // One summary per group of nerve-stimulated records: records of different conditions
    // are never pooled.
    std::vector<QuantalGroupContent> Quantal;
};

// The content for `subject`, measured and analysed by `session` (whose records are the
// subject's), with the model's expected m only when `withModelValues`.
LabReportContent DescribeLabReport(const LabReportSubject& subject,
                                   const RecordConditionsList& conditions,
                                   const MeasurementSession& session, bool withModelValues,
                                   char decimalSeparator);

// The plot a report shows when none is asked for: the condition that takes the most distinct
// values among the rows (the first of RecordConditionQuantities() on a tie) against what it
// acts on: the resting potential for K+ and Cl-, the peak for Na+, the end-plate potential for
// Ca2+, Mg2+ and the drugs where the records were nerve-stimulated, else the amplitude. Empty
// when no condition varies (the record number is no condition).
std::optional<PlotRequest> ChooseReportPlot(std::span<const MeasurementRow> rows);

// The traces' legend of a report: which record is blue, and how many of the others are drawn
// in aqua (`traced` of `chosen`, one in `step`).
std::string TracesLegendText(int currentRecord, size_t chosen, size_t traced, size_t step);

// "1-5, 8": the records as ranges of consecutive numbers, in the order listed.
std::string RecordRangesText(const std::vector<int>& records);

}  // namespace talvane
