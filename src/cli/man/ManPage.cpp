// talvane_man_page TEMPLATE OUTPUT: writes a manual page from its template, putting the
// synopsis of talvane-cli's commands (from their table, Commands()) in place of the line
// "@SYNOPSIS@", the names of the report's plots (from the analysis' catalogues) in place of
// "@PLOT_NAMES@" and the project's version in place of "@PROJECT_VERSION@". Run by the build.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/Cli.h"
#include "core/analysis/PlotNames.h"
#include "core/app/Version.h"

namespace {

// Text as roff prints it: a minus sign is "\-", a backslash "\e".
std::string Roff(const std::string& text) {
    std::string roff;
    for (char c : text)
        roff += c == '-' ? std::string("\\-") : c == '\\' ? std::string("\\e") : std::string(1, c);
    return roff;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: talvane_man_page TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << "talvane_man_page: cannot read " << talvane::Printable(argv[1]) << '\n';
        return 1;
    }
    std::string page = text.str();
    const std::pair<std::string, std::string> fields[] = {
        {"@SYNOPSIS@\n", talvane::cli::ManSynopsis()},
        {"@PLOT_NAMES@", Roff(talvane::PlotNamesText())},
        {"@PROJECT_VERSION@", std::string(talvane::kVersion)}};
    for (const auto& [field, value] : fields) {
        for (size_t at = page.find(field); at != std::string::npos;
             at = page.find(field, at + value.size()))
            page.replace(at, field.size(), value);
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page;
    out.close();
    if (!out) {
        std::cerr << "talvane_man_page: cannot write " << talvane::Printable(argv[2]) << '\n';
        return 1;
    }
    return 0;
}
