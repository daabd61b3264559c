#include "cli/Cli.h"

#include "core/app/Version.h"

#include <algorithm>

namespace talvane::cli {

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  talvane-cli run --out FILE.qel [--sweeps N] [--duration MS]\n"
    "                  [--stimulus none|nerve|muscle] [--amplitude NA] [--pulse MS]\n"
    "                  [--drug NAME=MOLAR]... [--ion NAME=MM]... [--comment TEXT] [--note TEXT]\n"
    "                  [--exercise FILE.qex] [--seed N]\n"
    "  talvane-cli info FILE\n"
    "  talvane-cli export FILE [--records LIST] [--out CSV|-]\n"
    "  talvane-cli measure FILE [--records LIST] [--threshold MV] [--window MS]\n"
    "                      [--out CSV|-] [--correct [--reversal MV]] [--json]\n"
    "  talvane-cli exercise make --out FILE.qex|- [--label TEXT] [--drug NAME=MOLAR]...\n"
    "                           [--ion NAME=MM]... [--with OTHER.qex]... [--groups N]\n"
    "                           [--passphrase-file FILE]\n"
    "  talvane-cli exercise key FILE.qex [--passphrase-file FILE]\n";

constexpr const char* kUsageEnd =
    "  talvane-cli --version\n"
    "drugs: tubocurarine (tub), tetrodotoxin (ttx), conotoxin (ctx), neostigmine (neo),\n"
    "       diaminopyridine (dap), suxamethonium (sux); ions: Na, K, Cl, Ca, Mg (external, mM)\n"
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

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

}  // namespace

void StreamPrompter::Warn(std::string_view text) {
    std::string line(Printable(Trim(text)));
    if (std::find(m_shown.begin(), m_shown.end(), line) != m_shown.end())
        return;
    m_shown.push_back(line);
    m_err << "talvane-cli: " << line << '\n';
}

bool StreamPrompter::Ask(std::string_view question, Tone) {
    m_err << "talvane-cli: " << Printable(Trim(question)) << " No\n";
    return false;
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           std::span<const LinkedCommand> linked) {
    try {
        if (args.empty())
            throw UsageError("a command is needed");
        const std::string& command = args[0];
        if (command == "--help" || command == "-h" || command == "help") {
            out << kUsage;
            for (const LinkedCommand& extra : linked)
                out << extra.Usage;
            out << kUsageEnd;
            return 0;
        }
        if (command == "--version") {
            out << "talvane-cli " << kVersion << '\n';
            return 0;
        }
        ArgumentList rest(std::vector<std::string>(args.begin() + 1, args.end()));
        if (command == "run")
            return RunCommand(rest, out, err);
        if (command == "info")
            return InfoCommand(rest, out, err);
        if (command == "export")
            return ExportCommand(rest, out, err);
        if (command == "measure")
            return MeasureCommand(rest, out, err);
        if (command == "exercise")
            return ExerciseCommand(rest, out, err);
        for (const LinkedCommand& extra : linked) {
            if (command == extra.Name)
                return extra.Run(rest, out, err);
        }
        for (std::string_view windowCommand : kWindowCommands) {
            if (command == windowCommand) {
                err << "talvane-cli: " << Printable(command)
                    << " is not available in this build: talvane-cli was built without the "
                       "window (TALVANE_GUI=OFF), which it needs to draw\n";
                return 2;
            }
        }
        throw UsageError("unknown command \"" + command + "\"");
    } catch (const UsageError& e) {
        err << "talvane-cli: " << Printable(e.what()) << " (talvane-cli --help shows the usage)\n";
        return 2;
    } catch (const FileError& e) {
        err << "talvane-cli: " << Printable(e.what()) << '\n';
        return 1;
    }
}

}  // namespace talvane::cli
