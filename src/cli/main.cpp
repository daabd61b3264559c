#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef TALVANE_LINKED_COMMANDS
    return talvane::cli::RunCli(args, std::cout, std::cerr, talvane::cli::LinkedCommands());
#else
    return talvane::cli::RunCli(args, std::cout, std::cerr);
#endif
}
