#pragma once

#include <string>
#include <string_view>

namespace talvane::cli {

// The teacher's passphrase of an exercise's key (ExerciseKey.h). It is never taken as an
// argument, which other users of the machine can read in the process list and which the
// shell keeps in its history: it is read from the first line of a file (--passphrase-file
// FILE, its line end dropped), or asked for on the terminal (/dev/tty) with its echo off.
// `purpose` begins the question ("Teacher's passphrase for the key"). With `confirm` (a new
// key) the terminal asks twice and the two must agree, and the passphrase must be free of
// PassphraseProblem. Throws UsageError when there is neither a file nor a terminal, or the
// passphrase cannot be used; FileError when the file cannot be read. Nothing of the
// passphrase is ever printed.
std::string ReadPassphrase(const std::string& file, std::string_view purpose, bool confirm);

// Overwrites a passphrase's bytes before it is dropped.
void WipePassphrase(std::string& passphrase);

// The option that would take a passphrase as an argument: refused, with why.
inline constexpr std::string_view kRefusedPassphraseOption = "--passphrase";
[[noreturn]] void RefusePassphraseArgument();

}  // namespace talvane::cli
