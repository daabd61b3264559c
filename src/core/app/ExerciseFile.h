#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/Exercise.h"

namespace talvane {

// The exercise file, NAME.qex (MIME type application/x-talvane-exercise): an Exercise coded
// so that its conditions do not show at a glance. The coding hides them from a casual look
// only: anyone who reads this program can decode them. The text is
//
//   talvane-exercise
//   version 1
//   crc32 1a2b3c4d
//   <the coded content in base64, lines of at most 64 characters>
//
// The content, before coding, is one line per item, each condition under its label:
//
//   label Drug X
//   drug tubocurarine 5e-07
//   label Solution B
//   ion K 20
//
// Version 2 begins the content with the exercise's identity and, for a group's file, its
// sequence number (an exercise without either is written as version 1):
//
//   identity K7QF2M9D
//   sequence 3
//
// Version 3 ends with the teacher's key (ExerciseKey.h): a line "teacher-key", then the
// content sealed with the teacher's passphrase, which `talvane-cli exercise key` opens. The
// coded lines stay readable, since the program must read them to run the exercise; their
// content begins with the line "keyed", so that a file made with a key is refused once its
// key is taken away or its version line is changed to an older one.
//
// (drugs by DrugInfo::Name in M, ions by IonInfo::Name in mM, values as the shortest decimal
// text of the single-precision value). It is coded by an exclusive-or with a fixed byte
// stream (xorshift32 from kExerciseStreamSeed, the low byte of each state), then base64 with
// "+" and "/". "crc32" is the CRC-32 (Crc32.h, 8 lower-case hexadecimal digits) of the content
// before coding. Lines end with LF; a CR before it is accepted on reading.

inline constexpr std::string_view kExerciseMagic = "talvane-exercise";
inline constexpr int kExerciseVersion = 3;  // the newest; versions 1 and 2 are read as well
inline constexpr uint32_t kExerciseStreamSeed = 0x7A1BA4E5u;
inline constexpr int64_t kMaxExerciseFileBytes = 64 * 1024;
inline constexpr std::string_view kExerciseExtension = ".qex";

inline constexpr std::string_view kTeacherKeyLine = "teacher-key";
inline constexpr std::string_view kKeyedLine = "keyed";

// The text of the exercise file of `exercise`, which must be free of ExerciseProblem; with a
// passphrase (free of PassphraseProblem), with the teacher's key sealed under it.
std::string ExerciseFileText(const Exercise& exercise,
                             std::optional<std::string_view> passphrase = std::nullopt);

struct ExerciseReadResult {
    std::optional<Exercise> Value;  // empty when the text is not a usable exercise
    std::string Problem;            // why, in words for the user
    std::string SealedKey;          // the teacher's key as written; empty without one
};

// What the teacher's key of a file read by ReadExerciseText hides, opened with `passphrase`:
// the exercise, which must be the one the file runs. Empty, with a problem that tells nothing
// of the key, for a wrong passphrase or a key that is damaged or not this exercise's.
ExerciseReadResult OpenTeacherKey(const ExerciseReadResult& file, std::string_view passphrase);

// Reads the text of an exercise file, trusting nothing: the size, the magic line, the version,
// base64, the checksum, each content line and ExerciseProblem are all checked. The teacher's
// key, when there is one, is kept sealed in SealedKey.
ExerciseReadResult ReadExerciseText(std::string_view text);

// Whether `path` names an exercise file: its extension is ".qex" (any case), or its first
// line is kExerciseMagic.
bool IsExerciseFile(const std::string& path);

// Reads the exercise file at `path`. The problem, when there is one, reads
// "PATH is not an exercise that can be opened: WHY."
ExerciseReadResult LoadExerciseFile(const std::string& path);

}  // namespace talvane
