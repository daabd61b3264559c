#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvane {

// The teacher's key of an exercise file: the exercise's content (ExerciseFile.h) sealed with
// a passphrase, so that only the teacher can print what each label hides. The key is derived
// from the passphrase by libsodium's password hashing (Argon2id, crypto_pwhash) with a random
// salt, and the content is sealed by its secret box (XSalsa20-Poly1305, crypto_secretbox)
// under a random nonce, which also proves that the sealed text was not changed. The
// passphrase itself is never stored: a wrong one fails to open the box, and nothing else is
// known of it.
//
// The sealed key is written as the text
//
//   argon2id13 OPSLIMIT MEMLIMIT
//   <salt, nonce and sealed content in base64, lines of at most 64 characters>
//
// The part of the file the program reads to run the exercise stays coded only: the key keeps
// the answers from `talvane-cli exercise key`, not from a student who decodes the file with
// this program's source.

inline constexpr size_t kMinPassphraseLength = 8;  // characters
inline constexpr size_t kMaxPassphraseBytes = 1024;

// Why a passphrase cannot be used (shorter than kMinPassphraseLength characters, longer than
// kMaxPassphraseBytes, a line break in it); empty when it can. Never quotes the passphrase.
std::optional<std::string> PassphraseProblem(std::string_view passphrase);

// The sealed key of `content` under `passphrase` (free of PassphraseProblem), as text.
std::string SealExerciseKey(std::string_view content, std::string_view passphrase);

struct OpenedKey {
    std::optional<std::string> Content;  // empty when it could not be opened
    std::string Problem;                 // why, in words that tell nothing of the key
};

// Opens a sealed key (its text as SealExerciseKey wrote it). A wrong passphrase and a changed
// key give the same answer: "the passphrase does not open the teacher's key".
OpenedKey OpenExerciseKey(std::string_view sealed, std::string_view passphrase);

}  // namespace talvane
