#pragma once

#include <string>
#include <string_view>

namespace talvane {

// The two texts the student writes: the experiment's comment line ("Comments", the file
// header's identification line) and the note stored with each record.

// Characters of a note the record header keeps; the stored note is padded with blanks to it.
inline constexpr int kRecordNoteLength = 16;

// What the empty "Comments" box suggests; it is never stored.
inline constexpr std::string_view kCommentsHint = " Put Name/Group/Experiment info. here ";

// A stored note as the record field shows it: without the blanks (or zero bytes) that pad it.
std::string ShownNote(std::string_view stored);

// The note stored for the text of the record field: its first kRecordNoteLength characters.
std::string StoredNote(std::string_view typed);

// True when a comment line says something: it is neither blank nor the hint.
bool SaysSomething(std::string_view comment);

}  // namespace talvane
