#pragma once

#include <string>
#include <vector>

namespace talvane {

// The parts of a lab report, in the order printed.
enum class ReportPart {
    Heading,       // the experiment's name, comment and date
    Traces,        // the chosen records' traces with calibration bars
    Conditions,    // the conditions of each record
    Measurements,  // the measurement table
    Quantal,       // the quantal summary: failures, the three estimates of m
    Histogram,     // the EPP amplitude histogram with its Poisson prediction
    Plot,          // a measurement against a condition
    Answers,       // boxes for the student's answers
};

// What decides which parts a report holds.
struct ReportFacts {
    int Records = 0;            // records chosen
    bool NerveRecords = false;  // at least one of them was analysed as nerve-stimulated
    bool PlotPoints = false;    // the plot has points to show
};

// The parts a report of these records holds, in order: the quantal summary and the amplitude
// histogram only with nerve-stimulated records, the plot only with points to show; the rest
// always.
std::vector<ReportPart> ReportParts(const ReportFacts& facts);

// The title printed over a part: "Traces", "Conditions", "Measurements", "Quantal
// analysis", "EPP amplitude histogram". The plot is titled by its quantities, each answer box
// by its label (AnswerBoxLabels), and the heading by the experiment's name.
std::string ReportPartTitle(ReportPart part);

// The labels of the answer boxes, one box each.
const std::vector<std::string>& AnswerBoxLabels();

// A part as the page sees it, in device units: a head printed at its start and again at the
// top of every further page it runs onto (a title, the table's column heads), then rows that
// a page break may fall between. A part without rows is kept whole, Height tall.
struct ReportItem {
    ReportPart Part = ReportPart::Heading;
    int HeadHeight = 0;
    std::vector<int> RowHeights;  // empty: kept whole
    int Height = 0;               // of a part kept whole, its head included
};

// Where a piece of a part goes.
struct ReportBlock {
    ReportPart Part = ReportPart::Heading;
    int Item = 0;      // index of the item in the list planned
    int Page = 0;      // from 0
    int Top = 0;       // device units from the top of the page's area
    int Height = 0;    // device units, at most the page's area
    int FirstRow = 0;  // rows of the item this piece holds: FirstRow .. FirstRow + Rows - 1
    int Rows = 0;
};

// Lays the items out down pages whose area is `pageHeight` tall, `gap` between items. An
// item kept whole goes to the next page when it does not fit what is left of this one (on a
// page of its own it is cut to the page's height); an item with rows takes as many rows as
// fit, its head repeated on each page, and starts a new page when not even its head and one
// row fit. Nothing is placed beyond the page's area.
std::vector<ReportBlock> PlanReport(const std::vector<ReportItem>& items, int pageHeight, int gap);

// The number of pages of a plan (at least 1).
int ReportPageCount(const std::vector<ReportBlock>& plan);

// "Page 2 of 3".
std::string ReportPageNumber(int page, int pages);

// A report draws the traces of at most this many records, as many as the display
// superimposes: more are an unreadable blot, and each costs the page's memory.
inline constexpr size_t kMaxReportTraces = 201;

// The records whose traces a report of `chosen` records draws, as indices into them, in
// order: all of them up to kMaxReportTraces, else every k-th from the first, k the smallest
// step that keeps them within the limit with the current record (index `current`) added.
std::vector<size_t> TracedRecords(size_t chosen, size_t current);
// Every how many records TracedRecords takes one: 1 when it takes them all.
size_t TracedRecordStep(size_t chosen);

}  // namespace talvane
