#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvane {

// A list of records as a user writes it: numbers and ranges separated by commas ("1-5,8"),
// each within 1..last, kept in the order given.
struct RecordListResult {
    std::vector<std::pair<int, int>> Ranges;  // {1,5}, {8,8}; empty when Problem is set
    std::string Problem;  // for the user: "record 9 is not in 1..8", ...; empty when read
    bool ok() const { return Problem.empty(); }
};

RecordListResult ParseRecordRanges(std::string_view text, int last);
// The same list as typed into a dialog's field, where blanks may follow the commas ("1-5, 8"):
// the blanks are ignored.
RecordListResult ParseTypedRecordRanges(std::string_view typed, int last);

// The record numbers of `ranges`, in order; a record listed twice is kept once, where it was
// first listed.
std::vector<int> ExpandRecordRanges(const std::vector<std::pair<int, int>>& ranges);

}  // namespace talvane
