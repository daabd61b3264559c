/*
 * Checks how a report is laid out on pages before anything is drawn: which parts it has, where
 * their blocks go and which records' traces are shown. Items with heights go into PlanReport,
 * which returns blocks with a page, a top and a range of rows. The tests compare a few plans with
 * positions worked out by hand, and ExpectSound applies the general rules to plans of many sizes.
 * Heights and gaps are plain integers in the same unit as the page height.
 */
#include "core/report/ReportPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace talvane {
namespace {

// The first flag brings in the quantal summary and the histogram together, the second the plot.
// The other parts are there in all three cases, and the answers stay last.
TEST(ReportPlanTest, TheQuantalPartsOnlyWithNerveStimulatedRecordsAndThePlotWithPoints) {
    using P = ReportPart;
    EXPECT_EQ(ReportParts({5, false, true}),
              (std::vector<P>{P::Heading, P::Traces, P::Conditions, P::Measurements, P::Plot,
                              P::Answers}));
    EXPECT_EQ(ReportParts({5, false, false}),
              (std::vector<P>{P::Heading, P::Traces, P::Conditions, P::Measurements, P::Answers}));
    EXPECT_EQ(ReportParts({5, true, true}),
              (std::vector<P>{P::Heading, P::Traces, P::Conditions, P::Measurements, P::Quantal,
                              P::Histogram, P::Plot, P::Answers}));
    EXPECT_EQ(AnswerBoxLabels().front(), "Observations");
    EXPECT_EQ(AnswerBoxLabels()[1], "Interpretation");
}

// A part that cannot be split: no head and no rows, only a height.
ReportItem Whole(ReportPart part, int height) {
    return {part, 0, {}, height};
}

// A table: a head and rows of equal height, with the last member 0 because the height follows from
// the rows. With rows = 0 the list is empty, and ExpectSound treats the item as a whole part.
ReportItem Rows(ReportPart part, int head, int rows, int rowHeight) {
    return {part, head, std::vector<int>(static_cast<size_t>(rows), rowHeight), 0};
}

// Every block lies within its page's area, and every row of every item is placed once, in
// order.
void ExpectSound(const std::vector<ReportItem>& items, const std::vector<ReportBlock>& plan,
                 int pageHeight) {
    // Holds, for each item, the first row not yet placed. The item's next block must start exactly
    // there, so a row that is skipped or printed twice fails.
    std::vector<int> nextRow(items.size(), 0);
    int lastPage = 0;
    for (const ReportBlock& b : plan) {
        EXPECT_GE(b.Top, 0);
        EXPECT_LE(b.Top + b.Height, pageHeight) << "item " << b.Item << " page " << b.Page;
        EXPECT_GE(b.Page, lastPage);
        lastPage = b.Page;
        const ReportItem& item = items[static_cast<size_t>(b.Item)];
        EXPECT_EQ(b.Part, item.Part);
        if (!item.RowHeights.empty()) {
            EXPECT_EQ(b.FirstRow, nextRow[static_cast<size_t>(b.Item)]);
            EXPECT_GE(b.Rows, 1);
            nextRow[static_cast<size_t>(b.Item)] += b.Rows;
        }
    }
    // The loop above sees only the blocks that exist. Rows left off the end of a table show up
    // here, where the number placed is compared with the number given.
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(nextRow[i], static_cast<int>(items[i].RowHeights.size())) << "item " << i;
}

TEST(ReportPlanTest, WholePartsMoveToTheNextPageWhenTheyDoNotFit) {
    const std::vector<ReportItem> items = {
        Whole(ReportPart::Heading, 100), Whole(ReportPart::Traces, 500),
        Whole(ReportPart::Histogram, 450), Whole(ReportPart::Plot, 450)};
    const std::vector<ReportBlock> plan = PlanReport(items, 1000, 10);
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(plan[0].Page, 0);
    EXPECT_EQ(plan[0].Top, 0);
    EXPECT_EQ(plan[1].Page, 0);
    // The gap of 10 goes between parts: 100 + 10 = 110. The traces then end at 610, and the next
    // part would start at 620.
    EXPECT_EQ(plan[1].Top, 110);
    EXPECT_EQ(plan[2].Page, 1);  // 620 + 450 > 1000
    // No gap is added at the top of a page; the plot below it starts at 450 + 10 = 460.
    EXPECT_EQ(plan[2].Top, 0);
    EXPECT_EQ(plan[3].Page, 1);
    EXPECT_EQ(plan[3].Top, 460);
    EXPECT_EQ(ReportPageCount(plan), 2);
    ExpectSound(items, plan, 1000);
}

TEST(ReportPlanTest, ATableRunsOntoFurtherPagesWithItsHeadRepeated) {
    // A heading of 300, then a table: head 50, 40 rows of 30 on pages 1000 tall.
    const std::vector<ReportItem> items = {Whole(ReportPart::Heading, 300),
                                           Rows(ReportPart::Measurements, 50, 40, 30)};
    const std::vector<ReportBlock> plan = PlanReport(items, 1000, 0);
    ASSERT_EQ(plan.size(), 3u);
    // Page 0: 300 + 50 + 21 rows x 30 = 980.
    EXPECT_EQ(plan[1].Page, 0);
    EXPECT_EQ(plan[1].FirstRow, 0);
    // After the heading and the table's head 650 is left, which holds 21 rows of 30; a 22nd would
    // end at 1010.
    EXPECT_EQ(plan[1].Rows, 21);
    EXPECT_EQ(plan[1].Height, 50 + 21 * 30);
    // Page 1: the head again and the remaining 19 rows.
    EXPECT_EQ(plan[2].Page, 1);
    EXPECT_EQ(plan[2].Top, 0);
    EXPECT_EQ(plan[2].FirstRow, 21);
    EXPECT_EQ(plan[2].Rows, 19);
    ExpectSound(items, plan, 1000);
}

// The head alone would still fit, 960 + 30 = 990, but with its first row it would end at 1020. The
// whole table therefore moves on, and no head is left at the foot of a page without a row under
// it.
TEST(ReportPlanTest, APartThatDoesNotStartWhereItsHeadAndARowDoNotFit) {
    const std::vector<ReportItem> items = {Whole(ReportPart::Traces, 960),
                                           Rows(ReportPart::Conditions, 30, 2, 30)};
    const std::vector<ReportBlock> plan = PlanReport(items, 1000, 0);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[1].Page, 1);
    EXPECT_EQ(plan[1].Rows, 2);
}

TEST(ReportPlanTest, NothingIsPlacedBeyondThePage) {
    // A part taller than a page is cut to it, on a page of its own; so is a row.
    const std::vector<ReportItem> items = {
        Whole(ReportPart::Heading, 10), Whole(ReportPart::Plot, 5000),
        Rows(ReportPart::Conditions, 20, 3, 4000), Whole(ReportPart::Answers, -5)};
    const std::vector<ReportBlock> plan = PlanReport(items, 1000, 7);
    ExpectSound(items, plan, 1000);
    EXPECT_EQ(plan[1].Page, 1);
    EXPECT_EQ(plan[1].Height, 1000);
    // A negative height is treated as 0, so the part still gets a block.
    EXPECT_EQ(plan.back().Height, 0);

    // Many sizes of tables and boxes on small pages.
    for (int page : {100, 333, 1000}) {
        for (int rows : {0, 1, 7, 50}) {
            // For a page of 100 the heading ends at 33, the table starts at 38 after the gap, and
            // its head ends at 58. The 42 left hold three rows of 13; a further page holds six
            // under the repeated head.
            std::vector<ReportItem> mixed = {Whole(ReportPart::Heading, page / 3),
                                             Rows(ReportPart::Measurements, page / 5, rows, 13),
                                             Whole(ReportPart::Quantal, page / 2),
                                             Rows(ReportPart::Conditions, 11, rows, page / 4)};
            ExpectSound(mixed, PlanReport(mixed, page, 5), page);
        }
    }
}

TEST(ReportPlanTest, PagesAreNumbered) {
    // A plan without blocks still counts as one page, so "of N" is never 0.
    EXPECT_EQ(ReportPageCount({}), 1);
    // The printed number counts from 1, while a block's Page counts from 0.
    EXPECT_EQ(ReportPageNumber(2, 3), "Page 2 of 3");
}

// A report of many records draws the traces of as many as the display superimposes: every
// k-th from the first, and the current one wherever it is.
TEST(ReportPlanTest, TheTracesOfAtMostTheRecordsTheDisplaySuperimposes) {
    const std::vector<size_t> few = TracedRecords(5, 3);
    // Few enough records are all drawn. Number 3 is the current one and already among them, so it
    // is not added again.
    EXPECT_EQ(few, (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(TracedRecords(kMaxReportTraces, 0).size(), kMaxReportTraces);
    EXPECT_EQ(TracedRecordStep(kMaxReportTraces), 1u);
    // With 202 records and step 2 the traced ones are 0, 2, ... 200, which makes 101; the current
    // record 7 is not among them and brings it to 102. For 1000 records and step 5, record 500 is
    // already in the 200, but 999 has to be added. The step leaves room for that extra one: 65000
    // / 325 is 200, and the current record makes 201.
    const struct {
        size_t Chosen, Current, Step, Traced;
    } cases[] = {
        {202, 0, 2, 101},    {202, 7, 2, 102},    {1000, 0, 5, 200},
        {1000, 999, 5, 201}, {1000, 500, 5, 200}, {65000, 64999, 325, 201},
    };
    for (const auto& c : cases) {
        const std::vector<size_t> traced = TracedRecords(c.Chosen, c.Current);
        EXPECT_EQ(TracedRecordStep(c.Chosen), c.Step) << c.Chosen;
        EXPECT_EQ(traced.size(), c.Traced) << c.Chosen << " " << c.Current;
        EXPECT_LE(traced.size(), kMaxReportTraces);
        EXPECT_TRUE(std::is_sorted(traced.begin(), traced.end()));
        // In a sorted list equal entries stand side by side, so no equal neighbours means no
        // record is traced twice.
        EXPECT_EQ(std::adjacent_find(traced.begin(), traced.end()), traced.end());
        EXPECT_EQ(traced.front(), 0u);
        EXPECT_NE(std::find(traced.begin(), traced.end(), c.Current), traced.end());
        EXPECT_LT(traced.back(), c.Chosen);
    }
}

}  // namespace
}  // namespace talvane
