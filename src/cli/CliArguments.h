#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace talvane::cli {

// Bad usage: one line for the user, exit code 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A failure to read or write a file: one line for the user, exit code 1.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Walks the arguments after the command name: options are "--name value" or "--name=value",
// anything else is a positional argument.
class ArgumentList {
  public:
    explicit ArgumentList(std::vector<std::string> args) : m_args(std::move(args)) {}

    bool done() const { return m_next >= m_args.size(); }
    // The next argument; for an option, its name (with "--") and, when written with "=", its
    // value.
    struct Item {
        std::string Name;  // "--sweeps", or empty for a positional argument
        std::string Text;  // the positional argument
        std::optional<std::string> InlineValue;
    };
    Item next();
    // The value of the option just returned by next(): inline or the following argument.
    std::string valueOf(const Item& option);
    // valueOf for an option naming a file: an empty name is bad usage.
    std::string fileNameOf(const Item& option);
    // An option that takes no value: "--json=yes" is bad usage.
    static void requireNoValue(const Item& option);
    // The one FILE of `command` ("measure"): `item` is taken as it unless it is an option none
    // of the command's (checked before) or a second positional argument, both bad usage.
    static void takeFile(const Item& item, std::string& path, std::string_view command);
    // After the arguments: bad usage when `command` was given no FILE.
    static void requireFile(const std::string& path, std::string_view command);

  private:
    std::vector<std::string> m_args;
    size_t m_next = 0;
};

// A whole text that is a finite decimal number ("12", "-3.5", "5e-7"); a UsageError naming
// `what` otherwise.
double ParseNumber(std::string_view text, std::string_view what);
// A whole text that is a decimal integer.
long long ParseInteger(std::string_view text, std::string_view what);
// "NAME=VALUE".
std::pair<std::string, std::string> SplitAssignment(std::string_view text, std::string_view what);
// Record ranges "1,3,5-7" within 1..last, in the order given: {1,1}, {3,3}, {5,7}.
std::vector<std::pair<int, int>> ParseRecordList(std::string_view text, int last);

}  // namespace talvane::cli
