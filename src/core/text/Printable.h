#pragma once

#include <string>
#include <string_view>

namespace talvane {

// Outside text made safe to echo (a file name, an argument, a label, text read from a file):
// well-formed UTF-8 characters appear as they are ("L\u00f6sung B"); every byte of a control
// or invisible format character (IsControlOrFormat: C0 and C1 controls, DEL, bidirectional
// overrides, zero-width characters), and every byte that begins no well-formed UTF-8
// character, appears as "\xNN" (upper-case hexadecimal), so that no control sequence reaches
// a terminal, nothing turns the line around, and every byte can be seen. Escaping twice
// changes nothing more.
std::string Printable(std::string_view text);

}  // namespace talvane
