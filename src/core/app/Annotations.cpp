/*
 * Trims the padding of stored notes, cuts typed ones to length and recognises an empty comment.
 */
#include "core/app/Annotations.h"

namespace talvane {

namespace {

// The length is given because a view made from the literal alone would end before the zero byte.
constexpr std::string_view kPadding{" \0", 2};

}  // namespace

std::string ShownNote(std::string_view stored) {
    const size_t end = stored.find_last_not_of(kPadding);
    return std::string(stored.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string StoredNote(std::string_view typed) {
    return std::string(typed.substr(0, kRecordNoteLength));
}

bool SaysSomething(std::string_view comment) {
    return comment.find_first_not_of(" \t") != std::string_view::npos && comment != kCommentsHint;
}

}  // namespace talvane
