#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CliArguments.h"
#include "core/app/Prompter.h"

namespace talvane::cli {

// talvane-cli: `args` are the arguments after the program name. Returns the exit code:
// 0 success, 1 a file could not be read or written, 2 bad usage.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The commands; each returns its exit code and throws UsageError or FileError.
int RunCommand(ArgumentList& args, std::ostream& out, std::ostream& err);
int InfoCommand(ArgumentList& args, std::ostream& out, std::ostream& err);
int ExportCommand(ArgumentList& args, std::ostream& out, std::ostream& err);
// Measures the records of a data file as the Measurements window does: the table and the
// quantal statistics as CSV, or one JSON object with --json.
int MeasureCommand(ArgumentList& args, std::ostream& out, std::ostream& err);
// "exercise make" writes a coded exercise file, "exercise key" prints one's labels and hidden
// conditions.
int ExerciseCommand(ArgumentList& args, std::ostream& out, std::ostream& err);

// Warnings go to the error stream, each text once; questions are answered No.
class StreamPrompter : public Prompter {
  public:
    explicit StreamPrompter(std::ostream& err) : m_err(err) {}
    void Warn(std::string_view text) override;
    bool Ask(std::string_view question, Tone tone) override;
    int warnings() const { return static_cast<int>(m_shown.size()); }

  private:
    std::ostream& m_err;
    std::vector<std::string> m_shown;
};

// Printable text: bytes outside printable ASCII appear as "\xNN".
std::string Printable(std::string_view text);

}  // namespace talvane::cli
