#include "cli/CliArguments.h"

#include <charconv>
#include <cmath>

#include "core/numbers/NumberFormat.h"

namespace talvane::cli {

ArgumentList::Item ArgumentList::next() {
    const std::string& arg = m_args[m_next++];
    Item item;
    if (arg.size() > 2 && arg.starts_with("--")) {
        size_t equals = arg.find('=');
        item.Name = arg.substr(0, equals);
        if (equals != std::string::npos)
            item.InlineValue = arg.substr(equals + 1);
    } else {
        item.Text = arg;
    }
    return item;
}

std::string ArgumentList::valueOf(const Item& option) {
    if (option.InlineValue)
        return *option.InlineValue;
    if (done())
        throw UsageError(option.Name + " needs a value");
    return m_args[m_next++];
}

double ParseNumber(std::string_view text, std::string_view what) {
    std::string_view digits = text;
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                        std::chars_format::general);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        !std::isfinite(value)) {
        throw UsageError(std::string(what) + ": \"" + std::string(text) +
                         "\" is not a finite number");
    }
    return value;
}

long long ParseInteger(std::string_view text, std::string_view what) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw UsageError(std::string(what) + ": \"" + std::string(text) +
                         "\" is not a whole number");
    }
    return value;
}

std::pair<std::string, std::string> SplitAssignment(std::string_view text, std::string_view what) {
    size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
        throw UsageError(std::string(what) + ": expected NAME=VALUE, got \"" + std::string(text) +
                         "\"");
    }
    return {std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

std::vector<std::pair<int, int>> ParseRecordList(std::string_view text, int last) {
    std::vector<std::pair<int, int>> records;
    auto number = [&](std::string_view piece) {
        long long n = ParseInteger(piece, "--records");
        if (n < 1 || n > last) {
            throw UsageError("--records: record " + std::string(piece) + " is not in 1.." +
                             FormatInteger(last));
        }
        return static_cast<int>(n);
    };
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view piece = text.substr(0, comma);
        size_t dash = piece.find('-');
        if (dash == std::string_view::npos) {
            int n = number(piece);
            records.emplace_back(n, n);
        } else {
            int from = number(piece.substr(0, dash));
            int to = number(piece.substr(dash + 1));
            if (from > to)
                throw UsageError("--records: range " + std::string(piece) + " runs backwards");
            records.emplace_back(from, to);
        }
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
        if (text.empty())
            throw UsageError("--records: a record number is missing after \",\"");
    }
    if (records.empty())
        throw UsageError("--records: no record given");
    return records;
}

}  // namespace talvane::cli
