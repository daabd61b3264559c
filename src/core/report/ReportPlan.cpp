/*
 * Decides what a report holds and where it goes, in plain numbers and without drawing. ReportParts
 * picks the parts; once the caller has measured them as ReportItems, PlanReport runs one position
 * (page and y) down the list and records a ReportBlock for each piece, from which ReportPageCount
 * reads the pages. TracedRecordStep and TracedRecords separately thin out the records whose traces
 * are drawn.
 */
#include "core/report/ReportPlan.h"

#include <algorithm>

#include "core/numbers/NumberFormat.h"

namespace talvane {

std::vector<ReportPart> ReportParts(const ReportFacts& facts) {
    std::vector<ReportPart> parts = {ReportPart::Heading, ReportPart::Traces,
                                     ReportPart::Conditions, ReportPart::Measurements};
    if (facts.NerveRecords) {
        parts.push_back(ReportPart::Quantal);
        parts.push_back(ReportPart::Histogram);
    }
    if (facts.PlotPoints)
        parts.push_back(ReportPart::Plot);
    parts.push_back(ReportPart::Answers);
    return parts;
}

std::string ReportPartTitle(ReportPart part) {
    switch (part) {
        case ReportPart::Traces:
            return "Traces";
        case ReportPart::Conditions:
            return "Conditions";
        case ReportPart::Measurements:
            return "Measurements";
        case ReportPart::Quantal:
            return "Quantal analysis";
        case ReportPart::Histogram:
            return "EPP amplitude histogram";
        case ReportPart::Heading:
        case ReportPart::Plot:
        case ReportPart::Answers:
            break;
    }
    return {};
}

const std::vector<std::string>& AnswerBoxLabels() {
    static const std::vector<std::string> kLabels = {"Observations", "Interpretation",
                                                     "Conclusions"};
    return kLabels;
}

// With pages of 100 and a gap of 10, an item 60 tall ends at 60 and a table starts at 70. Its head
// of 20 and one row of 10 just fit; the other three rows go to page 1 under a repeated head, in a
// block 50 tall.
std::vector<ReportBlock> PlanReport(const std::vector<ReportItem>& items, int pageHeight, int gap) {
    std::vector<ReportBlock> plan;
    pageHeight = std::max(pageHeight, 1);
    int page = 0;
    int y = 0;  // next free position on the page
    auto newPage = [&page, &y] {
        ++page;
        y = 0;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const ReportItem& item = items[i];
        // No gap at the top of a page, where y is 0.
        if (y > 0)
            y += gap;
        if (item.RowHeights.empty()) {
            const int height = std::clamp(item.Height, 0, pageHeight);
            if (y + height > pageHeight && y > 0)
                newPage();
            plan.push_back({item.Part, static_cast<int>(i), page, y, height, 0, 0});
            y += height;
            continue;
        }
        const int rows = static_cast<int>(item.RowHeights.size());
        int row = 0;
        while (row < rows) {
            const int head = std::min(item.HeadHeight, pageHeight);
            // The test for y > 0 keeps an item too tall for any page from leaving an empty page
            // behind it.
            if (y > 0 && y + head + item.RowHeights[static_cast<size_t>(row)] > pageHeight)
                newPage();
            ReportBlock block{item.Part, static_cast<int>(i), page, y, head, row, 0};
            // Rows that fit; at least one, cut to the page, so that every row is printed.
            while (row < rows) {
                const int h = std::max(item.RowHeights[static_cast<size_t>(row)], 0);
                // The first row is taken without this test, so each block moves `row` on and the
                // outer loop ends.
                if (block.Rows > 0 && y + block.Height + h > pageHeight)
                    break;
                block.Height = std::min(block.Height + h, pageHeight - y);
                ++block.Rows;
                ++row;
            }
            plan.push_back(block);
            y += block.Height;
            if (row < rows)
                newPage();
        }
    }
    return plan;
}

int ReportPageCount(const std::vector<ReportBlock>& plan) {
    int pages = 1;
    for (const ReportBlock& block : plan)
        pages = std::max(pages, block.Page + 1);
    return pages;
}

std::string ReportPageNumber(int page, int pages) {
    return FormatNumbers("Page %d of %d", {page, pages}, '.');
}

size_t TracedRecordStep(size_t chosen) {
    // Rounds chosen / 200 up, one of the 201 places being kept for the current record: 400 records
    // give step 2, and 401 give step 3.
    if (chosen <= kMaxReportTraces)
        return 1;
    // Room for the current record beside the every-k-th ones.
    return (chosen + kMaxReportTraces - 2) / (kMaxReportTraces - 1);
}

std::vector<size_t> TracedRecords(size_t chosen, size_t current) {
    const size_t step = TracedRecordStep(chosen);
    std::vector<size_t> traced;
    for (size_t i = 0; i < chosen; i += step) {
        // Puts the current record in its place between two steps unless a step already took it:
        // with step 2 and current 5 the list runs 0, 2, 4, 5, 6.
        if (step > 1 && current < i && (traced.empty() || traced.back() < current))
            traced.push_back(current);
        traced.push_back(i);
    }
    // A current record after the last step is added here; an index outside the chosen records is
    // left out.
    if (current < chosen && (traced.empty() || traced.back() < current))
        traced.push_back(current);
    return traced;
}

}  // namespace talvane
