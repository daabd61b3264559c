#pragma once

#include <string>
#include <string_view>

namespace talvane {

// Outside text made safe to echo (a file name, an argument, text read from a file): every
// byte outside printable ASCII appears as "\xNN" (upper-case hexadecimal), so that no
// control sequence reaches a terminal and every byte can be seen. Escaping twice changes
// nothing more.
std::string Printable(std::string_view text);

}  // namespace talvane
