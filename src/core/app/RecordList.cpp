/*
 * Turns text such as "1-5,8" into checked pairs of first and last record, and such pairs into a
 * flat list without repeats. The parser cuts the text at commas, then each piece at its first
 * dash, and has every number checked against the last record. The first error ends the reading and
 * leaves a message with no ranges, so a caller gets the whole list or nothing.
 */
#include "core/app/RecordList.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// A record number within 1..last; empty, with `problem` set, otherwise.
std::optional<int> RecordNumber(std::string_view piece, int last, std::string& problem) {
    // A long long lets 3000000000 be reported as out of range rather than as no number.
    long long n = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
    // The whole piece must be consumed: for "5x" the conversion succeeds but stops at the x, and
    // the comparison of the end pointer refuses it.
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) {
        problem = "\"" + std::string(piece) + "\" is not a whole number";
        return std::nullopt;
    }
    if (n < 1 || n > last) {
        problem = "record " + std::string(piece) + " is not in 1.." + FormatInteger(last);
        return std::nullopt;
    }
    return static_cast<int>(n);
}

}  // namespace

// With last = 8, "1-5,8" gives {1,5} and {8,8}. Overlapping ranges are kept as written;
// ExpandRecordRanges drops the repeats.
RecordListResult ParseRecordRanges(std::string_view text, int last) {
    RecordListResult result;
    std::string& problem = result.Problem;
    // The message is taken by value because callers pass result.Problem itself, which is then
    // assigned. Ranges already read are dropped.
    auto fail = [&result](std::string why) {
        result.Ranges.clear();
        result.Problem = std::move(why);
        return result;
    };
    while (!text.empty()) {
        const size_t comma = text.find(',');
        // Without a comma the length is npos, and substr takes all the rest.
        const std::string_view piece = text.substr(0, comma);
        const size_t dash = piece.find('-');
        if (dash == std::string_view::npos) {
            const std::optional<int> n = RecordNumber(piece, last, problem);
            if (!n)
                return fail(problem);
            result.Ranges.emplace_back(*n, *n);
        } else {
            const std::optional<int> from = RecordNumber(piece.substr(0, dash), last, problem);
            if (!from)
                return fail(problem);
            // Only the first dash splits, so "1-2-3" asks for the number "2-3" and is refused.
            const std::optional<int> to = RecordNumber(piece.substr(dash + 1), last, problem);
            if (!to)
                return fail(problem);
            if (*from > *to)
                return fail("range " + std::string(piece) + " runs backwards");
            result.Ranges.emplace_back(*from, *to);
        }
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
        // The loop would end quietly on "1,", so the missing number is caught here.
        if (text.empty())
            return fail("a record number is missing after \",\"");
    }
    if (result.Ranges.empty())
        return fail("no record given");
    return result;
}

RecordListResult ParseTypedRecordRanges(std::string_view typed, int last) {
    std::string compact(typed);
    // Only the space character is removed; a tab stays and makes its number unreadable.
    std::erase(compact, ' ');
    return ParseRecordRanges(compact, last);
}

// {4,6}, {5,5}, {1,1} give 4, 5, 6, 1. The flags in `listed`, indexed by record number, spare a
// search of the result for each number.
std::vector<int> ExpandRecordRanges(const std::vector<std::pair<int, int>>& ranges) {
    std::vector<int> records;
    std::vector<bool> listed;
    for (auto [from, to] : ranges) {
        for (int n = from; n <= to; ++n) {
            if (static_cast<size_t>(n) >= listed.size())
                listed.resize(static_cast<size_t>(n) + 1, false);
            if (n < 0 || listed[static_cast<size_t>(n)])
                continue;
            listed[static_cast<size_t>(n)] = true;
            records.push_back(n);
        }
    }
    return records;
}

}  // namespace talvane
