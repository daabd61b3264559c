#pragma once

#include <charconv>

namespace talvane {

// Floating-point std::to_chars and std::from_chars for every build. Where the standard
// library has them (__cpp_lib_to_chars) these are they; elsewhere (the WebAssembly build's
// libc++ has only the integer forms) the portable forms below, which write the same text.
// The number text of every build is then byte for byte the same.
//
// The overloads are those of the standard: shortest round-trip text (general, or in one
// `format`), and `precision` digits as printf's %.*f / %.*e. Reading takes the general
// format: an optional "-", digits with an optional ".", an optional exponent, or "inf",
// "infinity", "nan" in any case; a value beyond the type's range gives
// errc::result_out_of_range.
std::to_chars_result FloatToChars(char* first, char* last, double value);
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format,
                                  int precision);
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::to_chars_result FloatToChars(char* first, char* last, float value, std::chars_format format);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);

// The portable forms, built from the C library's correctly rounded printf and strtod: the
// shortest digits are the fewest printf digits (or their neighbour) that read back as the
// value. Compiled in every build so that the native build can check them against its
// standard library. `format` is fixed or scientific; shortest fixed text of a whole number
// is its exact value, as printf's "%.0f" writes it.
namespace portable {
std::to_chars_result FloatToChars(char* first, char* last, double value);
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result FloatToChars(char* first, char* last, double value, std::chars_format format,
                                  int precision);
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::to_chars_result FloatToChars(char* first, char* last, float value, std::chars_format format);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
}  // namespace portable

}  // namespace talvane
