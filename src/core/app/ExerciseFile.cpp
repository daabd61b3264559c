/*
 * Turns an exercise into the coded text of its file and back. Writing lays the exercise out as
 * plain lines, takes their checksum, seals the teacher's key when there is a passphrase, and only
 * then codes the lines with an exclusive-or and base64. Reading undoes these steps in reverse and
 * stops at the first one that fails, with a result that has no Value and a Problem in words. One
 * parser serves both the coded lines of a file and the opened teacher's key, so the two can be
 * compared as exercises. Nothing is kept between calls.
 */
#include "core/app/ExerciseFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <span>
#include <vector>

#include "core/app/ExerciseKey.h"
#include "core/datafile/Crc32.h"
#include "core/datafile/WholeFile.h"
#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/model/RandomDeviates.h"
#include "core/numbers/FloatChars.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {
namespace {

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both the length at which coded lines are wrapped and the longest line reading accepts, so a
// smaller value would refuse files already written. 64 characters hold 48 bytes.
constexpr size_t kBase64Line = 64;

// The fixed stream's exclusive-or, its own inverse.
void CodeBytes(std::string& bytes) {
    // The stream starts anew on each call and depends on the position only, which is why a second
    // call restores the bytes. Another seed or other shifts would make existing files fail their
    // checksum.
    uint32_t state = kExerciseStreamSeed;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(static_cast<uint8_t>(c) ^ static_cast<uint8_t>(state));
    }
}

// Taken over the content before coding, so it must be called before CodeBytes when writing and
// after it when reading.
uint32_t ContentCrc(std::string_view content) {
    return Crc32(std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
}

// std::to_chars writes no leading zeros, so they are added here: 0x1a2b becomes "00001a2b". The
// reader insists on exactly 8 digits.
std::string HexText(uint32_t value) {
    char text[9];
    const auto end = std::to_chars(text, text + 8, value, 16).ptr;
    return std::string(8 - (end - text), '0') + std::string(text, end);
}

// New bytes enter `group` at the low end and `bits` counts those not written yet; older bits move
// up and are masked off. "A" (01000001) writes 010000 as "Q", keeps 01, fills it up to 010000 for
// another "Q", and is padded to "QQ==".
std::string Base64(std::string_view bytes) {
    std::string out;
    uint32_t group = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        group = (group << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kBase64[(group >> bits) & 63u];
        }
    }
    if (bits > 0)
        out += kBase64[(group << (6 - bits)) & 63u];
    while (out.size() % 4 != 0)
        out += '=';
    return out;
}

// Strict base64: a multiple of 4 characters of the alphabet, "=" only as the last padding,
// and no bits set beyond the bytes.
std::optional<std::string> FromBase64(std::string_view text) {
    // An empty text passes and decodes to an empty string; ReadExerciseText refuses that case
    // itself.
    if (text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    // At most two "=" are taken as padding. A third one, or one further forward, stays in the text
    // and fails the alphabet lookup below.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    std::string out;
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        const size_t value = kBase64.find(text[i]);
        if (value == std::string_view::npos)
            return std::nullopt;
        group = (group << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((group >> bits) & 0xFFu);
        }
    }
    // The last character may carry 2 or 4 bits that belong to no byte. "QR==" would give the same
    // byte as "QQ==", but its spare bits are 0001, so it is refused and each content has one coded
    // form.
    if (bits > 0 && (group & ((1u << bits) - 1u)) != 0)
        return std::nullopt;
    return out;
}

// The lines are views into `text`, which must outlive them. A final line feed adds no empty line,
// but a blank line in between is kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A whole text that is a finite single-precision number.
std::optional<float> ParseValue(std::string_view text) {
    float value = 0;
    const auto [end, error] = FloatFromChars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "NAME VALUE" after the keyword.
bool SplitNameValue(std::string_view rest, std::string_view& name, std::string_view& value) {
    // Only the first blank separates; anything after it belongs to the value, which ParseValue
    // must then accept whole.
    const size_t blank = rest.find(' ');
    if (blank == std::string_view::npos)
        return false;
    name = rest.substr(0, blank);
    value = rest.substr(blank + 1);
    return true;
}

// LoadExerciseFile puts the path before the problem and a full stop after it, so a problem starts
// in lower case and ends without one.
ExerciseReadResult Failed(std::string problem) {
    return ExerciseReadResult{std::nullopt, std::move(problem), {}};
}

// Expects the content without its "keyed" line. `version` decides which lines are known: an
// "identity" line in version 1 falls through to the last test and is refused. Drugs and ions go to
// the label read last.
ExerciseReadResult ParseContent(std::string_view content, int version) {
    Exercise exercise;
    std::vector<std::string_view> lines = Lines(content);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        const std::string where = "line " + std::to_string(n + 1) + " of its content";
        // From version 2: the identity, then the group's sequence, before the first label.
        if (version >= 2 && n == 0 && line.starts_with("identity ")) {
            // Accepted as the very first line only; a later identity line is refused as an unknown
            // one.
            exercise.Identity = std::string(line.substr(9));
            if (!IsExerciseIdentity(exercise.Identity))
                return Failed(where + " is not an identity");
            continue;
        }
        // A Sequence other than 0 also marks the line as read. This works because 0 itself is
        // refused below, so a second sequence line falls through and fails as unknown.
        if (version >= 2 && exercise.Parts.empty() && exercise.Sequence == 0 &&
            line.starts_with("sequence ")) {
            const std::string_view digits = line.substr(9);
            uint32_t sequence = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), sequence);
            // The order of these tests matters: empty digits already fail in std::from_chars, so
            // front() is not reached on an empty view. Refusing a leading zero leaves one way to
            // write each number.
            if (error != std::errc() || end != digits.data() + digits.size() || sequence < 1 ||
                sequence > kMaxSequence || digits.front() == '0') {
                return Failed(where + " is not a sequence number from 1 to 999999");
            }
            exercise.Sequence = sequence;
            continue;
        }
        if (line.starts_with("label ")) {
            exercise.Parts.push_back(ExercisePart{std::string(line.substr(6))});
            // Checked at each label, so the list never grows past nine parts. The message spells
            // the limit out and has to change together with kMaxExerciseParts.
            if (exercise.Parts.size() > kMaxExerciseParts)
                return Failed("an exercise combines at most 8 labels");
            continue;
        }
        const bool drug = line.starts_with("drug ");
        const bool ion = line.starts_with("ion ");
        if (!drug && !ion)
            return Failed(where + " is not a label, drug or ion");
        if (exercise.Parts.empty())
            return Failed(where + " comes before any label");
        std::string_view name, text;
        if (!SplitNameValue(line.substr(drug ? 5 : 4), name, text))
            return Failed(where + " has no value");
        const std::optional<float> value = ParseValue(text);
        if (!value)
            return Failed(where + " has no number");
        ExercisePart& part = exercise.Parts.back();
        if (drug) {
            const DrugInfo* info = FindDrug(name);
            // The name must be spelled exactly as in the table, whatever else FindDrug may accept.
            if (info == nullptr || info->Name != name)
                return Failed(where + " names no drug");
            // `info` points into the table of Drugs(), so its distance from the start is the index
            // that DrugConc uses.
            const size_t index = static_cast<size_t>(info - Drugs().data());
            if (part.DrugConc[index] != 0.0f)
                return Failed(where + " gives a drug twice");
            part.DrugConc[index] = *value;
        } else {
            const IonInfo* info = FindIon(name);
            if (info == nullptr || info->Name != name)
                return Failed(where + " names no ion");
            const size_t index = static_cast<size_t>(info - Ions().data());
            // The optional tells an ion fixed at 0 mM from one that is not fixed.
            if (part.IonOut[index])
                return Failed(where + " gives an ion twice");
            part.IonOut[index] = *value;
        }
    }
    // Rules that span several parts, such as an ion fixed twice or hidden drugs adding up too
    // high, can be judged only now. Content without any label also ends here.
    if (auto problem = ExerciseProblem(exercise))
        return Failed(*problem);
    return ExerciseReadResult{std::move(exercise), {}, {}};
}

// The content before coding, one line per item.
std::string ContentText(const Exercise& exercise) {
    // The order is the one ParseContent demands: identity, sequence, then each label before its
    // conditions. A drug at 0 is left out, since reading starts every concentration at 0.
    std::string content;
    if (!exercise.Identity.empty())
        content += "identity " + exercise.Identity + "\n";
    if (exercise.Sequence != 0)
        content += "sequence " + std::to_string(exercise.Sequence) + "\n";
    for (const ExercisePart& part : exercise.Parts) {
        content += "label " + part.Label + "\n";
        for (size_t d = 0; d < Drugs().size(); ++d) {
            if (part.DrugConc[d] != 0.0f) {
                content += "drug " + std::string(Drugs()[d].Name) + " " +
                           FormatPlainFloat(part.DrugConc[d], '.') + "\n";
            }
        }
        for (size_t i = 0; i < Ions().size(); ++i) {
            if (part.IonOut[i]) {
                content += "ion " + std::string(Ions()[i].Name) + " " +
                           FormatPlainFloat(*part.IonOut[i], '.') + "\n";
            }
        }
    }
    return content;
}

}  // namespace

std::string ExerciseFileText(const Exercise& exercise, std::optional<std::string_view> passphrase) {
    const std::string plainContent = ContentText(exercise);
    // The oldest version that holds the exercise, which older programs read: 3 with a
    // teacher's key, 2 with an identity or a sequence, 1 otherwise.
    const bool plain = exercise.Identity.empty() && exercise.Sequence == 0;
    // An exercise with labels only gives 1, one with sequence 3 gives 2, and any exercise with a
    // passphrase gives 3.
    const int version = passphrase ? kExerciseVersion : plain ? 1 : 2;
    std::string content = passphrase ? std::string(kKeyedLine) + "\n" + plainContent : plainContent;
    std::string text = std::string(kExerciseMagic) + "\nversion " + std::to_string(version) +
                       "\ncrc32 " + HexText(ContentCrc(content)) + "\n";
    // Sealed from plainContent, without the "keyed" line, because OpenTeacherKey hands the opened
    // text straight to ParseContent. CodeBytes below changes `content` in place, so the checksum
    // above has to come first.
    const std::string key = passphrase ? SealExerciseKey(plainContent, *passphrase) : std::string();
    CodeBytes(content);
    const std::string coded = Base64(content);
    for (size_t i = 0; i < coded.size(); i += kBase64Line)
        text += coded.substr(i, kBase64Line) + "\n";
    if (passphrase)
        text += std::string(kTeacherKeyLine) + "\n" + key;
    return text;
}

ExerciseReadResult ReadExerciseText(std::string_view text) {
    // Checked before the text is split or decoded, which bounds the work of all later steps.
    if (static_cast<int64_t>(text.size()) > kMaxExerciseFileBytes)
        return Failed("it is larger than 64 KiB");
    std::vector<std::string_view> lines = Lines(text);
    if (lines.empty() || lines[0] != kExerciseMagic)
        return Failed("it is not an exercise file of The Talvane");
    if (lines.size() < 2 || !lines[1].starts_with("version "))
        return Failed("its version line is missing");
    const std::string_view version = lines[1].substr(8);
    const int versionNumber = version == "1" ? 1 : version == "2" ? 2 : version == "3" ? 3 : 0;
    if (versionNumber == 0) {
        // Tells a well-formed number this program does not read, such as "4", from a damaged line,
        // such as "x". The length limit keeps a long run of digits out of the message.
        const bool number = !version.empty() && version.size() <= 9 &&
                            version.find_first_not_of("0123456789") == std::string_view::npos;
        return Failed(number ? "it is of version " + std::string(version) +
                                   "; this program reads versions 1 to 3 only"
                             : std::string("its version line is damaged"));
    }
    // 14 is the 6 characters of "crc32 " plus 8 digits, which fill the 32 bits of `crc` exactly.
    if (lines.size() < 3 || !lines[2].starts_with("crc32 ") || lines[2].size() != 14)
        return Failed("its checksum line is missing");
    uint32_t crc = 0;
    const std::string_view hex = lines[2].substr(6);
    for (char c : hex) {
        const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (!digit)
            return Failed("its checksum line is missing");
        crc = (crc << 4) | static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    std::string coded;
    size_t n = 3;
    // The hyphen of "teacher-key" is not in the base64 alphabet, so no valid coded line can be
    // mistaken for it.
    for (; n < lines.size() && lines[n] != kTeacherKeyLine; ++n) {
        if (lines[n].size() > kBase64Line)
            return Failed("its coded lines are damaged");
        coded += lines[n];
    }
    // The teacher's key, from version 3 on, is opened only by OpenTeacherKey.
    std::string sealedKey;
    if (n < lines.size()) {
        if (versionNumber < 3 || n + 1 >= lines.size())
            return Failed("its teacher's key is damaged");
        // Joined again with plain line feeds, so a file with CR LF line ends yields the same
        // SealedKey.
        for (size_t k = n + 1; k < lines.size(); ++k)
            sealedKey += std::string(lines[k]) + "\n";
    }
    std::optional<std::string> content = FromBase64(coded);
    if (!content || content->empty())
        return Failed("its coded lines are damaged");
    CodeBytes(*content);
    if (ContentCrc(*content) != crc)
        return Failed("its checksum does not match: the file was changed or damaged");
    // A file made with a key says so in its coded content, so that taking the key away (or
    // writing an older version on it) does not make a file whose conditions print freely.
    std::string_view body = *content;
    // For versions 1 and 2 the body goes on whole, so a leading "keyed" line is refused by
    // ParseContent as an unknown line.
    if (versionNumber >= 3) {
        const std::string keyed = std::string(kKeyedLine) + "\n";
        if (!body.starts_with(keyed))
            return Failed("its coded lines are damaged");
        if (sealedKey.empty())
            return Failed("its teacher's key is missing");
        body.remove_prefix(keyed.size());
    }
    ExerciseReadResult result = ParseContent(body, versionNumber);
    if (result.Value)
        result.SealedKey = std::move(sealedKey);
    return result;
}

// A file that could not be read comes back unchanged, with its own problem.
ExerciseReadResult OpenTeacherKey(const ExerciseReadResult& file, std::string_view passphrase) {
    if (!file.Value)
        return file;
    if (file.SealedKey.empty())
        return Failed("it has no teacher's key");
    OpenedKey opened = OpenExerciseKey(file.SealedKey, passphrase);
    if (!opened.Content)
        return Failed(opened.Problem);
    // Parsed as the newest version so that identity and sequence are accepted. The comparison
    // covers labels, concentrations, identity and sequence; floats can be compared exactly because
    // both sides were read from the same decimal text.
    ExerciseReadResult key = ParseContent(*opened.Content, kExerciseVersion);
    if (!key.Value || !(*key.Value == *file.Value))
        return Failed("its teacher's key is not this exercise's");
    return key;
}

// The extension alone decides without opening the file, so a path that does not exist can be an
// exercise file too. Otherwise the content is read, and a file that cannot be read counts as none.
bool IsExerciseFile(const std::string& path) {
    if (path.size() >= kExerciseExtension.size()) {
        std::string extension = path.substr(path.size() - kExerciseExtension.size());
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == kExerciseExtension)
            return true;
    }
    bool missing = false;
    std::string problem;
    const std::optional<std::string> text =
        ReadWholeFile(path, kMaxExerciseFileBytes, missing, problem);
    return text && text->starts_with(std::string(kExerciseMagic) + "\n");
}

ExerciseReadResult LoadExerciseFile(const std::string& path) {
    bool missing = false;
    std::string problem;
    std::optional<std::string> text = ReadWholeFile(path, kMaxExerciseFileBytes, missing, problem);
    // A failed read and a bad text take the same way out, so both get the path and the full
    // sentence below.
    ExerciseReadResult result = text ? ReadExerciseText(*text) : Failed(problem);
    if (!result.Value)
        result.Problem = path + " is not an exercise that can be opened: " + result.Problem + ".";
    return result;
}

}  // namespace talvane
