#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace talvane {

// Reads a small file whole, for the files the program reads as text (conditions files,
// exercises). Empty, with `problem` in words for the user, when it cannot be: it does not
// exist (`missing` is then set), is not a regular file (a FIFO put in its place is refused
// without waiting), is larger than `maxBytes`, or cannot be read whole.
std::optional<std::string> ReadWholeFile(const std::string& path, int64_t maxBytes, bool& missing,
                                         std::string& problem);

}  // namespace talvane
