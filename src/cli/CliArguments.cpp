/*
 * Splits the words after the command name into options and positional arguments, and turns option
 * text into checked values. A command loops on done() and next(); when next() returns an option,
 * valueOf() gives its inline text or consumes the following word. Both move the shared index
 * m_next, so valueOf() has to run before the next next(). Text that breaks a rule ends in a
 * UsageError.
 */
#include "cli/CliArguments.h"

#include <charconv>
#include <cmath>

#include "core/app/RecordList.h"
#include "core/numbers/FloatChars.h"
#include "core/numbers/NumberFormat.h"

namespace talvane::cli {

// The caller tests done() first, as the index is not checked here. "-" and "--" are too short to
// be options and come back as positional text. Only the first "=" splits: "--label=a=b" gives the
// name "--label" and the value "a=b".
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
    // "--out=" carries an empty inline value and has returned above, so only an option written
    // without "=" takes the following word, whatever that word looks like.
    if (done())
        throw UsageError(option.Name + " needs a value");
    return m_args[m_next++];
}

std::string ArgumentList::fileNameOf(const Item& option) {
    std::string name = valueOf(option);
    if (name.empty())
        throw UsageError(option.Name + " needs a file name");
    return name;
}

void ArgumentList::requireNoValue(const Item& option) {
    if (option.InlineValue)
        throw UsageError(option.Name + " takes no value");
}

void ArgumentList::takeFile(const Item& item, std::string& path, std::string_view command) {
    if (!item.Name.empty())
        throw UsageError(std::string(command) + ": unknown option " + item.Name);
    // A path that is not empty doubles as the mark that FILE was already given.
    if (!path.empty())
        throw UsageError(std::string(command) + ": one FILE only");
    path = item.Text;
}

void ArgumentList::requireFile(const std::string& path, std::string_view command) {
    if (path.empty())
        throw UsageError(std::string(command) + ": FILE is needed");
}

double ParseNumber(std::string_view text, std::string_view what) {
    std::string_view digits = text;
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    double value = 0;
    auto [end, error] = FloatFromChars(digits.data(), digits.data() + digits.size(), value);
    // The parse must reach the end of the text, so "5mM", which stops at the "m", is refused.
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
    // Both sides must have text: "=5" and "Na=" are refused.
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
        throw UsageError(std::string(what) + ": expected NAME=VALUE, got \"" + std::string(text) +
                         "\"");
    }
    return {std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

std::vector<std::pair<int, int>> ParseRecordList(std::string_view text, int last) {
    RecordListResult list = ParseRecordRanges(text, last);
    if (!list.ok())
        throw UsageError("--records: " + list.Problem);
    return std::move(list.Ranges);
}

}  // namespace talvane::cli
