/*
 * Converts between UTF-8 bytes and code points and measures text by what is seen. DecodeUtf8Char
 * holds the rules of well-formedness; DecodeUtf8 repeats it over a whole text, and VisibleLength
 * and VisiblePrefix build on that, falling back to counting bytes when the text is malformed.
 */
#include "core/text/Utf8.h"

namespace talvane {

// The lead byte gives the length and the first bits, and each further byte adds six: 0xC3 0xB6
// gives 3, then 3 * 64 + 54 = 246, which is U+00F6.
std::optional<Utf8Char> DecodeUtf8Char(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    char32_t point = 0;
    char32_t least = 0;  // the smallest value of this length: anything less is overlong
    if (lead < 0x80)
        return Utf8Char{lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07u, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (length > text.size())
        return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        point = (point << 6) | (next & 0x3Fu);
    }
    // The bit pattern alone also admits overlong forms (0xC0 0x80 would give 0), surrogates and
    // values past Unicode's end.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return std::nullopt;
    return Utf8Char{point, length};
}

// All or nothing: one malformed byte discards the points already decoded. An empty text gives an
// empty list, not nullopt.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> points;
    points.reserve(text.size());
    while (!text.empty()) {
        const std::optional<Utf8Char> c = DecodeUtf8Char(text);
        if (!c)
            return std::nullopt;
        points.push_back(c->CodePoint);
        text.remove_prefix(c->Bytes);
    }
    return points;
}

// Reverses DecodeUtf8Char for the code points it accepts, choosing the shortest form by the same
// limits.
std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool IsCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

bool IsControlOrFormat(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB);
}

// Combining marks count nothing, as they are drawn on the character before them: "e" followed by
// U+0301 has length 1.
size_t VisibleLength(std::string_view text) {
    const std::optional<std::vector<char32_t>> points = DecodeUtf8(text);
    if (!points)
        return text.size();
    size_t count = 0;
    for (char32_t c : *points)
        count += IsCombiningMark(c) ? 0 : 1;
    return count;
}

std::string VisiblePrefix(std::string_view text, size_t count) {
    const std::optional<std::vector<char32_t>> points = DecodeUtf8(text);
    if (!points)
        return std::string(text.substr(0, count));
    std::string out;
    size_t shown = 0;
    for (char32_t c : *points) {
        // Stops at the first character beyond `count`, not right after the last one wanted, so
        // marks that follow that last character stay with it.
        if (!IsCombiningMark(c) && shown++ == count)
            break;
        out += EncodeUtf8(c);
    }
    return out;
}

}  // namespace talvane
