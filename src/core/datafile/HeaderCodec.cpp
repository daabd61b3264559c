/*
 * Builds and reads the KEY=value lines of a header block held in memory. The typed append
 * functions turn a value into text and hand it to AppendKeyLine, which adds key, value and CR LF
 * through AppendHeaderText. Each append finds the end of the text again as the first zero byte, so
 * a block has to be zeroed before its first line goes in. In the other direction FindKeyValue cuts
 * out a value's text and the ReadKey functions convert it, keeping the field as it was when there
 * is none.
 */
#include "core/datafile/HeaderCodec.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/numbers/NarrowToFloat.h"
#include "core/numbers/NumberFormat.h"
#include "core/numbers/NumberParse.h"

namespace talvane {

namespace {

// The usable size of a block, kept within the block's bytes.
int UsableSize(int size) {
    return std::clamp(size, 0, kHeaderBlockSize);
}

}  // namespace

bool AppendHeaderText(HeaderBlock& block, int size, std::string_view text) {
    const int usable = UsableSize(size);
    int end = 0;
    // With size 511 and 500 bytes of text already there, 10 more characters fit (510 < 511) and 11
    // do not.
    while (end < usable && block[static_cast<size_t>(end)] != 0)
        ++end;
    // The text must end below the last usable byte, which stays zero.
    if (static_cast<long long>(end) + static_cast<long long>(text.size()) >= usable)
        return false;
    std::memcpy(block.data() + end, text.data(), text.size());
    return true;
}

namespace {

bool AppendKeyLine(HeaderBlock& block, int size, std::string_view key, std::string_view value) {
    // Each piece is tried on its own, so a line may be stored in part.
    const bool keyFits = AppendHeaderText(block, size, key);
    // Evaluated apart from keyFits, since one && chain would stop at the first failure. A value
    // too long to fit can thus leave "KEY=" and CR LF, which reads back as an empty value.
    const bool valueFits = AppendHeaderText(block, size, value);
    const bool endFits = AppendHeaderText(block, size, "\r\n");
    return keyFits && valueFits && endFits;
}

}  // namespace

bool AppendKeyInt(HeaderBlock& block, int size, std::string_view key, int value) {
    return AppendKeyLine(block, size, key, FormatInteger(value));
}

bool AppendKeyFloat(HeaderBlock& block, int size, std::string_view key, double value,
                    char decimalSeparator) {
    return AppendKeyLine(block, size, key, FormatHeaderReal(value, decimalSeparator));
}

bool AppendKeyText(HeaderBlock& block, int size, std::string_view key, std::string_view text) {
    return AppendKeyLine(block, size, key, text);
}

std::string FindKeyValue(const HeaderBlock& block, int size, std::string_view key) {
    if (key.empty())
        return {};
    const std::string_view bytes(block.data(), static_cast<size_t>(UsableSize(size)));
    const size_t keyAt = bytes.find(key);
    if (keyAt == std::string_view::npos)
        return {};
    const std::string_view rest = bytes.substr(keyAt + key.size());
    // Without a CR, find gives npos and the value runs to the end of the usable bytes.
    return std::string(rest.substr(0, rest.find('\r')));
}

void ReadKeyInt(const HeaderBlock& block, int size, std::string_view key, int32_t& field,
                char decimalSeparator) {
    const std::string value = FindKeyValue(block, size, key);
    if (!value.empty())
        field = ParseIntField(value, decimalSeparator);
}

void ReadKeyFloat(const HeaderBlock& block, int size, std::string_view key, float& field,
                  char decimalSeparator) {
    const std::string value = FindKeyValue(block, size, key);
    if (!value.empty())
        field = NarrowToFloat(ParseFloatField(value, 1.0, decimalSeparator));
}

void ReadKeyText(const HeaderBlock& block, int size, std::string_view key, std::string& field) {
    std::string value = FindKeyValue(block, size, key);
    if (!value.empty())
        field = std::move(value);
}

}  // namespace talvane
