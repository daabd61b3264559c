#include "core/text/Printable.h"

#include <optional>

#include "core/text/Utf8.h"

namespace talvane {

std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const std::optional<Utf8Char> c = DecodeUtf8Char(text);
        if (c && !IsControlOrFormat(c->CodePoint)) {
            result += text.substr(0, c->Bytes);
            text.remove_prefix(c->Bytes);
            continue;
        }
        // A control or format character byte by byte; a byte that begins no well-formed
        // character alone.
        const size_t bytes = c ? c->Bytes : 1;
        for (size_t i = 0; i < bytes; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            result += "\\x";
            result += kHex[byte >> 4];
            result += kHex[byte & 15];
        }
        text.remove_prefix(bytes);
    }
    return result;
}

}  // namespace talvane
