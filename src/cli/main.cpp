#ifdef __EMSCRIPTEN__
#include <sys/stat.h>
#endif

#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef __EMSCRIPTEN__
    // emscripten starts with a umask of 0777, which would leave new files unreadable.
    umask(022);
#endif
#ifdef TALVANE_LINKED_COMMANDS
    return talvane::cli::RunCli(args, std::cout, std::cerr, talvane::cli::LinkedCommands());
#else
    return talvane::cli::RunCli(args, std::cout, std::cerr);
#endif
}
