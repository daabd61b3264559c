#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/datafile/DataRecords.h"

namespace talvane {

// A header block: KEY=value lines ended by CR LF, as one run of text from byte 0, zero bytes
// after it. Every caller uses 511 of its 512 bytes for text.
using HeaderBlock = std::array<char, kHeaderBlockSize>;
inline constexpr int kHeaderTextSize = 511;

// Appends text at the end of the block's text when it fits below `size` bytes; returns false
// and leaves the block unchanged otherwise.
bool AppendHeaderText(HeaderBlock& block, int size, std::string_view text);

// Append "KEY" "value" "\r\n", piece by piece; each piece that does not fit is left out.
// Return false when any piece was left out (the line did not fit whole).
bool AppendKeyInt(HeaderBlock& block, int size, std::string_view key, int value);
bool AppendKeyFloat(HeaderBlock& block, int size, std::string_view key, double value,
                    char decimalSeparator);
bool AppendKeyText(HeaderBlock& block, int size, std::string_view key, std::string_view text);

// The value text of the first occurrence of the key anywhere in bytes 0..size-1, up to the
// next CR (zero bytes included); empty when the key is absent.
std::string FindKeyValue(const HeaderBlock& block, int size, std::string_view key);

// Read a key into a field; an absent key or an empty value leaves the field unchanged.
// A real that does not parse reads as 1.0, an integer as 1.
void ReadKeyInt(const HeaderBlock& block, int size, std::string_view key, int32_t& field,
                char decimalSeparator);
void ReadKeyFloat(const HeaderBlock& block, int size, std::string_view key, float& field,
                  char decimalSeparator);
void ReadKeyText(const HeaderBlock& block, int size, std::string_view key, std::string& field);

}  // namespace talvane
