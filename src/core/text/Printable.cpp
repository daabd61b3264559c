#include "core/text/Printable.h"

namespace talvane {

std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 32 && c < 127) {
            result += static_cast<char>(c);
        } else {
            result += "\\x";
            result += kHex[c >> 4];
            result += kHex[c & 15];
        }
    }
    return result;
}

}  // namespace talvane
