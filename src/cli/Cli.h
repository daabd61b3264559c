#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliArguments.h"
#include "core/app/Prompter.h"
#include "core/text/Printable.h"

namespace talvane::cli {

// A command of talvane-cli: its name, its usage lines and what runs it. The tool's commands
// are the table Commands(); a library above the tool links in the ones that need it (the lab
// report, which paints with Qt, comes from the window's library when the program is built
// with the window).
struct LinkedCommand {
    std::string_view Name;   // "report"
    std::string_view Usage;  // its usage lines, each starting "  talvane-cli NAME"; a linked
                             // command may leave it empty to keep the table's
    int (*Run)(ArgumentList& args, std::ostream& out, std::ostream& err);  // nullptr: linked in
};

// Every command, in the order of the usage text and the manual page's synopsis. A command
// whose Run is nullptr needs the window's library and runs when linked in.
std::span<const LinkedCommand> Commands();

// The usage text of --help, for the commands of this build.
std::string UsageText(std::span<const LinkedCommand> linked);

// The manual page's synopsis in roff, from the usage of every command of Commands().
std::string ManSynopsis();

// talvane-cli: `args` are the arguments after the program name; `linked` the commands linked
// in. Returns the exit code: 0 success, 1 a file could not be read or written, 2 bad usage
// (a command of Commands() that needs the window and is not linked in says that this build
// lacks it).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           std::span<const LinkedCommand> linked = {});

// The commands linked into talvane-cli: defined by the library that provides them, and called
// by main() only in a build that links it (TALVANE_LINKED_COMMANDS).
std::span<const LinkedCommand> LinkedCommands();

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
// "class" measures every saved experiment of the folders given and writes the class's
// results, one row per file and group of conditions, as CSV or as an HTML page.
int ClassCommand(ArgumentList& args, std::ostream& out, std::ostream& err);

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

}  // namespace talvane::cli
