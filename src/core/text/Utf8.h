#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane {

struct Utf8Char {
    char32_t CodePoint;
    size_t Bytes;  // 1 to 4
};
// The character `text` begins with, or empty when it does not begin with a well-formed one.
std::optional<Utf8Char> DecodeUtf8Char(std::string_view text);

// The code points of `text`, or empty when it is not well-formed UTF-8 (a stray or missing
// continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF).
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text);

// The UTF-8 bytes of one code point (which must be a scalar value).
std::string EncodeUtf8(char32_t codePoint);

// Whether a code point takes no place of its own when shown: a combining mark that joins
// the character before it.
bool IsCombiningMark(char32_t codePoint);

// Whether a code point changes how text around it is shown or read without showing itself:
// the C0 and C1 controls, DEL, the line and paragraph separators, the invisible format
// characters (zero-width, soft hyphen, byte-order mark) and the bidirectional overrides and
// isolates, which can make a text read other than it is stored.
bool IsControlOrFormat(char32_t codePoint);

// The number of characters `text` shows: its code points less the combining marks. Text
// that is not well-formed UTF-8 counts its bytes.
size_t VisibleLength(std::string_view text);

// The first `count` characters `text` shows, with the combining marks that follow them.
// Never cuts a character in two.
std::string VisiblePrefix(std::string_view text, size_t count);

}  // namespace talvane
