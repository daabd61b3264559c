/*
 * Runs the command line: picks the command named by the first argument, hands it the rest and
 * turns its errors into exit codes. A fixed table holds the commands and their usage, and the
 * caller may pass linked commands that fill in or add to it, which is how a command with no
 * function of its own here becomes available. The same usage strings feed both the --help text and
 * the roff synopsis of the manual page, so their layout (two blanks, "talvane-cli", the command
 * words, then options) is read by code as well as by people. StreamPrompter answers the program's
 * prompts on the error stream.
 */
#include "cli/Cli.h"

#include "cli/ConditionOptions.h"
#include "core/analysis/PlotNames.h"
#include "core/app/Version.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace talvane::cli {

namespace {

// The usage of each command, in the order --help and the manual page list them.
constexpr LinkedCommand kCommands[] = {
    {"run",
     "  talvane-cli run --out FILE.qel [--sweeps N] [--duration MS]\n"
     "                  [--stimulus none|nerve|muscle] [--amplitude NA] [--pulse MS]\n"
     "                  [--drug NAME=MOLAR]... [--ion NAME=MM]... [--comment TEXT] [--note TEXT]\n"
     "                  [--exercise FILE.qex] [--seed N]\n",
     &RunCommand},
    {"info", "  talvane-cli info FILE\n", &InfoCommand},
    {"export", "  talvane-cli export FILE [--records LIST] [--out CSV|-]\n", &ExportCommand},
    {"measure",
     "  talvane-cli measure FILE [--records LIST] [--threshold MV] [--window MS]\n"
     "                      [--out CSV|-] [--correct [--reversal MV]] [--json]\n",
     &MeasureCommand},
    {"exercise",
     "  talvane-cli exercise make --out FILE.qex|- [--label TEXT] [--drug NAME=MOLAR]...\n"
     "                           [--ion NAME=MM]... [--with OTHER.qex]... [--groups N]\n"
     "                           [--passphrase-file FILE]\n"
     "  talvane-cli exercise key FILE.qex [--passphrase-file FILE]\n",
     &ExerciseCommand},
    {"class",
     "  talvane-cli class FOLDER... [--key EXERCISE.qex]... [--passphrase-file FILE]\n"
     "                    --out FILE.csv|FILE.html\n",
     &ClassCommand},
    {"report",
     "  talvane-cli report FILE --out REPORT.pdf|- [--records LIST] [--paper A4|Letter]\n"
     "                     [--threshold MV] [--window MS] [--correct [--reversal MV]]\n"
     "                     [--plot NAME] [--student NAME] [--group G] [--answers FILE]\n"
     "                     [--model-values]\n",
     nullptr},
};

constexpr std::string_view kVersionUsage = "  talvane-cli --version\n";

// The usage's lines are at most this long.
constexpr size_t kUsageWidth = 96;

// Appended as it stands, not through Wrapped, so its line breaks have to keep within kUsageWidth
// by hand.
constexpr const char* kUsageEnd =
    "exercises: make hides the drugs and ions given behind the label (up to 32 characters);\n"
    "  each --with puts the labels and conditions of another exercise first, to combine them\n"
    "  (an unknown drug in an unknown solution): their drugs add up, and an ion may be fixed\n"
    "  by one of them only. Opened (talvane FILE.qex, File > Open Exercise..., run --exercise)\n"
    "  it starts a new experiment that shows the labels only; the student's drugs add to the\n"
    "  hidden ones, and the student may change the ions the exercise does not fix. key prints\n"
    "  the identity, the labels and their conditions. make locks them with the teacher's\n"
    "  passphrase, asked for on the terminal (or the first line of --passphrase-file FILE;\n"
    "  never an argument), and key opens them with it. The part that runs the exercise is\n"
    "  only coded: whoever reads this program's source can decode it. --groups N writes\n"
    "  FILE-1.qex .. FILE-N.qex, one per group, each with its own identity and random\n"
    "  sequence (1..N)\n"
    "random: the quanta released, their sizes, the miniature events and the noise. Every start\n"
    "  follows the same sequence, so the same steps give the same records; run --seed N (or a\n"
    "  group's exercise) starts sequence N instead, 0 being the usual one.\n";

// Strips blanks only, not tabs or newlines, and returns a view into the caller's text. It takes
// the padding off messages such as " Write - Failed ".
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The command called `name`: the table's, with the Run (and the usage, if given) of a linked
// command of that name; a linked command the table lacks as it is. Empty Name: none.
LinkedCommand Find(std::string_view name, std::span<const LinkedCommand> linked) {
    // Starts with a null Run and an empty Name, which is what callers test for "no such command".
    LinkedCommand found{};
    for (const LinkedCommand& command : kCommands) {
        if (command.Name == name)
            found = command;
    }
    // Runs after the table, so a linked entry overrides it: "report" has a null Run there and gets
    // its function here. When several linked entries share a name, the last one wins.
    for (const LinkedCommand& command : linked) {
        if (command.Name != name)
            continue;
        const std::string_view usage = command.Usage.empty() ? found.Usage : command.Usage;
        found = {command.Name, usage, command.Run};
    }
    return found;
}

// One word of a usage line as a line of roff, its pieces in their fonts: options and literal
// words bold, placeholders (upper-case words: FILE.qel, N; "-") italic, brackets, bars, "="
// and "..." roman.
std::string RoffWord(std::string_view word) {
    // The values index `letters` below, so the two must keep the same order.
    enum class Font { Roman, Bold, Italic };
    std::vector<std::pair<Font, std::string>> pieces;
    // Joins a piece to the one before when the font is the same, so neighbouring pieces differ in
    // font. Each "-" becomes "\-", which roff prints as a minus sign and not as a hyphen.
    const auto add = [&pieces](Font font, std::string_view text) {
        std::string escaped;
        for (char c : text)
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        if (!pieces.empty() && pieces.back().first == font)
            pieces.back().second += escaped;
        else
            pieces.emplace_back(font, escaped);
    };
    size_t at = 0;
    while (at < word.size()) {
        // A bracket, bar or "=" is a token by itself; anything else runs up to the next of them or
        // to the end of the word. "[--out" gives "[" and "--out".
        const size_t end = word.find_first_of("[]|=", at) == at
                               ? at + 1
                               : std::min(word.find_first_of("[]|=", at), word.size());
        std::string_view token = word.substr(at, end - at);
        at = end;
        // Gives the three dots back to the next pass, where they form a token of their own:
        // "FOLDER..." becomes an italic "FOLDER" and a roman "...". The size test lets a bare
        // "..." through, or the loop would not advance.
        if (token.ends_with("...") && token.size() > 3) {
            at -= 3;
            token.remove_suffix(3);
        }
        // Only the part before the first dot decides, so "FILE.qel" is a placeholder by its
        // "FILE". "A4" has a digit and "Letter" has small letters, so both count as literal words.
        const std::string_view stem = token.substr(0, token.find('.'));
        // "-", the standard output, stands for a file as a placeholder does.
        const bool placeholder =
            token == "-" || (!stem.empty() && std::all_of(stem.begin(), stem.end(), [](char c) {
                return c >= 'A' && c <= 'Z';
            }));
        const bool roman = token.find_first_not_of("[]|=.") == std::string_view::npos;
        add(roman ? Font::Roman : placeholder ? Font::Italic : Font::Bold, token);
    }
    // Roff macros such as .RB and .IR alternate two fonts over their arguments, so the first two
    // pieces name the macro and the others must follow the same alternation: "[--out" becomes ".RB
    // [ \-\-out". A usage word that mixed bold and italic would not fit this scheme.
    const char letters[] = {'R', 'B', 'I'};
    std::string macro = ".";
    std::string line;
    for (size_t i = 0; i < pieces.size() && i < 2; ++i)
        macro += letters[static_cast<int>(pieces[i].first)];
    // A word that is roman throughout needs no macro and is returned as plain text, without the
    // blank put before each piece.
    if (pieces.size() == 1 && macro == ".R")
        macro = "";
    for (const auto& [font, text] : pieces)
        line += " " + text;
    return macro.empty() ? line.substr(1) : macro + line;
}

// `text` broken at blanks into lines of at most kUsageWidth characters, every line after the
// first indented by `indent` blanks.
std::string Wrapped(std::string_view text, size_t indent) {
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        // The 1 is the blank before the word: after 90 characters a word of 5 still fits, making
        // 96, while one of 6 starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > kUsageWidth) {
            out += line + "\n";
            // The new line holds nothing but its indent, which the test below recognises, so that
            // no extra blank goes before its first word.
            line = std::string(indent, ' ');
        } else if (!line.empty() && line.find_first_not_of(' ') != std::string::npos) {
            line += ' ';
        }
        line += word;
        at = end + 1;
    }
    return out + line + "\n";
}

// Accepts small letters and inner hyphens: "make" and "key" pass, while "--out", "FILE.qex" and
// "[--sweeps" do not. AppendSynopsis uses it to find where the command's name ends.
bool IsCommandWord(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || c == '-';
    }) && word.front() != '-';
}

// The synopsis of one command's usage lines: ".B talvane-cli NAME" for each line that starts a
// use, after ".br" when another came before it, then one line per word of the rest.
void AppendSynopsis(std::string& roff, std::string_view usage) {
    size_t lineStart = 0;
    while (lineStart < usage.size()) {
        const size_t lineEnd = std::min(usage.find('\n', lineStart), usage.size());
        std::vector<std::string_view> words;
        for (size_t at = lineStart; at < lineEnd;) {
            const size_t end = std::min(usage.find(' ', at), lineEnd);
            // Runs of blanks, such as the indent of a continuation line, give empty words, which
            // are dropped.
            if (end > at)
                words.push_back(usage.substr(at, end - at));
            at = end + 1;
        }
        // A line that does not start with "talvane-cli" continues the use before it, so all its
        // words go out as arguments, from the first.
        size_t next = 0;
        if (!words.empty() && words.front() == "talvane-cli") {
            // `roff` carries over from one command to the next, so this break also separates
            // different commands, not just the uses of one.
            if (!roff.empty())
                roff += ".br\n";
            std::string command(words.front());
            // Takes in subcommands: "talvane-cli exercise make --out" gives ".B talvane-cli
            // exercise make" and stops at "--out".
            for (next = 1; next < words.size() && IsCommandWord(words[next]); ++next)
                command += " " + std::string(words[next]);
            roff += ".B " + command + "\n";
        }
        for (; next < words.size(); ++next)
            roff += RoffWord(words[next]) + "\n";
        lineStart = lineEnd + 1;
    }
}

}  // namespace

// Shows each message once per prompter. The comparison is made on the trimmed, printable text, so
// two messages that differ only in outer blanks count as the same.
void StreamPrompter::Warn(std::string_view text) {
    std::string line(Printable(Trim(text)));
    if (std::find(m_shown.begin(), m_shown.end(), line) != m_shown.end())
        return;
    m_shown.push_back(line);
    m_err << "talvane-cli: " << line << '\n';
}

// Reads no input: the question goes to the error stream with its answer, No, so a command cannot
// stall waiting for a reply.
bool StreamPrompter::Ask(std::string_view question, Tone) {
    m_err << "talvane-cli: " << Printable(Trim(question)) << " No\n";
    return false;
}

// A view of the static table, valid for the whole run. Linked commands are not in it, so Run may
// be null.
std::span<const LinkedCommand> Commands() {
    return kCommands;
}

// Lists the table's commands in their order, leaving out those that have no function even after
// linking, so the help offers only what this build can run.
std::string UsageText(std::span<const LinkedCommand> linked) {
    std::string text = "usage:\n";
    for (const LinkedCommand& command : kCommands) {
        const LinkedCommand found = Find(command.Name, linked);
        if (found.Run != nullptr)
            text += found.Usage;
    }
    // Commands the table lacks come last; the others were already printed above, with their linked
    // usage if they have one.
    for (const LinkedCommand& command : linked) {
        if (std::none_of(std::begin(kCommands), std::end(kCommands),
                         [&command](const LinkedCommand& c) { return c.Name == command.Name; }))
            text += command.Usage;
    }
    // The indent of 7 is the length of "drugs: ", which lines up the continuation lines under the
    // first name.
    return text + std::string(kVersionUsage) +
           Wrapped("drugs: " + DrugNames() + "; ions: " + IonNames() + " (external, mM)", 7) +
           Wrapped("plots (report --plot NAME): " + PlotNamesText(), 7) + kUsageEnd;
}

// Unlike UsageText, takes in every command of the table, with or without a function, so the manual
// page is the same for all builds.
std::string ManSynopsis() {
    std::string roff;
    for (const LinkedCommand& command : kCommands)
        AppendSynopsis(roff, command.Usage);
    AppendSynopsis(roff, "  talvane-cli --help|--version\n");
    return roff;
}

// Returns the command's own result, or 2 for a usage error or an unavailable command and 1 for a
// file error. Help and version go to `out`, errors to `err`.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           std::span<const LinkedCommand> linked) {
    try {
        if (args.empty())
            throw UsageError("a command is needed");
        const std::string& command = args[0];
        if (command == "--help" || command == "-h" || command == "help") {
            out << UsageText(linked);
            return 0;
        }
        if (command == "--version") {
            out << "talvane-cli " << kVersion << '\n';
            return 0;
        }
        const LinkedCommand found = Find(command, linked);
        // Has to come before the call below: a known command with a null Run, such as "report"
        // with nothing linked, gets its own message and not "unknown command".
        if (!found.Name.empty() && found.Run == nullptr) {
            err << "talvane-cli: " << Printable(command)
                << " is not available in this build: talvane-cli was built without the "
                   "window (TALVANE_GUI=OFF), which it needs to draw\n";
            return 2;
        }
        if (!found.Name.empty()) {
            // Drops the command's name; args is known not to be empty here. The commands take the
            // list by reference and consume it, so it needs to be a named object.
            ArgumentList rest(std::vector<std::string>(args.begin() + 1, args.end()));
            return found.Run(rest, out, err);
        }
        throw UsageError("unknown command \"" + command + "\"");
    } catch (const UsageError& e) {
        // Only usage errors point to --help, as the usage would not help with a file that cannot
        // be read or written.
        err << "talvane-cli: " << Printable(e.what()) << " (talvane-cli --help shows the usage)\n";
        return 2;
    } catch (const FileError& e) {
        err << "talvane-cli: " << Printable(e.what()) << '\n';
        return 1;
    }
}

}  // namespace talvane::cli
