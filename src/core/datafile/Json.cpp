/*
 * Turns JSON text into a tree of JsonValue objects and such a tree back into text. ParseJson runs
 * a JsonReader, whose single position m_at moves forward through the text while ReadValue picks a
 * reading method by the next character and calls itself again through ReadArray and ReadObject. A
 * failing method returns false straight up the call chain, and the position where it stopped
 * becomes the line and column of the message. WriteJson walks the tree the same way through
 * WriteValue. Numbers stay text in both directions and are converted when asFloat or asInteger is
 * called, and JsonNumberLength is the one grammar check for the reader and for JsonValue::Number.
 */
#include "core/datafile/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "core/numbers/FloatChars.h"
#include "core/numbers/NumberFormat.h"
#include "core/text/Utf8.h"

namespace talvane {

namespace {

size_t DigitsFrom(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end - at;
}

// The length of the JSON number at the start of `text`, or 0 when none begins there; `problem`
// (when given) says what is wrong with a number that begins but does not follow the grammar.
size_t JsonNumberLength(std::string_view text, std::string* problem = nullptr) {
    // Returns 0 so that a caller can tell failure from success: a number that follows the grammar
    // has at least one digit, hence a length of at least 1.
    const auto fail = [problem](const char* why) {
        if (problem != nullptr)
            *problem = why;
        return size_t{0};
    };
    size_t at = 0;
    if (at < text.size() && text[at] == '-')
        ++at;
    const size_t whole = DigitsFrom(text, at);
    if (whole == 0)
        return fail("a number has no digits");
    // A lone zero may stand before a point or exponent, as in "0.5"; "05" gives whole = 2 with a
    // first '0' and is refused.
    if (whole > 1 && text[at] == '0')
        return fail("a number has a leading zero");
    at += whole;
    if (at < text.size() && text[at] == '.') {
        const size_t fraction = DigitsFrom(text, at + 1);
        if (fraction == 0)
            return fail("a number has no digits after its decimal point");
        at += 1 + fraction;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        const size_t exponent = DigitsFrom(text, at);
        if (exponent == 0)
            return fail("a number has no digits in its exponent");
        at += exponent;
    }
    // Characters after the number are left to the caller: "12]" gives 2. For "-0.5e3" the position
    // goes 1 after the sign, 2 after the zero, 4 after ".5" and 6 after "e3".
    return at;
}

}  // namespace

JsonValue JsonValue::Boolean(bool value) {
    JsonValue v;
    v.m_kind = Kind::Bool;
    v.m_bool = value;
    return v;
}

JsonValue JsonValue::Float(float value) {
    JsonValue v;
    // v is still null here, its default kind.
    if (!std::isfinite(value))
        return v;
    v.m_kind = Kind::Number;
    v.m_text = FormatPlainFloat(value, '.');
    return v;
}

JsonValue JsonValue::Integer(long long value) {
    JsonValue v;
    v.m_kind = Kind::Number;
    v.m_text = std::to_string(value);
    return v;
}

JsonValue JsonValue::Number(std::string text) {
    JsonValue v;
    // The length must cover the whole text, so "12 " is refused. Empty text needs its own test
    // because its length 0 equals its size 0.
    if (JsonNumberLength(text) != text.size() || text.empty())
        return v;
    v.m_kind = Kind::Number;
    v.m_text = std::move(text);
    return v;
}

JsonValue JsonValue::String(std::string text) {
    JsonValue v;
    v.m_kind = Kind::String;
    v.m_text = std::move(text);
    return v;
}

JsonValue JsonValue::Array() {
    JsonValue v;
    v.m_kind = Kind::Array;
    return v;
}

JsonValue JsonValue::Object() {
    JsonValue v;
    v.m_kind = Kind::Object;
    return v;
}

std::optional<float> JsonValue::asFloat() const {
    if (m_kind != Kind::Number)
        return std::nullopt;
    float value = 0;
    const char* end = m_text.data() + m_text.size();
    const auto [ptr, error] = FloatFromChars(m_text.data(), end, value);
    // Requiring ptr == end means a conversion that stops early counts as no value, not as a
    // shorter number.
    if (error != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> JsonValue::asInteger() const {
    // Decided by how the number is written, not by its value: "1.0" and "1e3" are both refused
    // although they stand for whole numbers.
    if (m_kind != Kind::Number || m_text.find_first_of(".eE") != std::string::npos)
        return std::nullopt;
    long long value = 0;
    const char* end = m_text.data() + m_text.size();
    const auto [ptr, error] = std::from_chars(m_text.data(), end, value);
    // A number outside the range of long long sets error, so it comes back empty and is not
    // clamped.
    if (error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<bool> JsonValue::asBool() const {
    if (m_kind != Kind::Bool)
        return std::nullopt;
    return m_bool;
}

const std::string* JsonValue::asString() const {
    return m_kind == Kind::String ? &m_text : nullptr;
}

const std::string& JsonValue::numberText() const {
    // Static because the function returns a reference, which must still be valid after the call
    // when the kind is not Number.
    static const std::string kNone;
    return m_kind == Kind::Number ? m_text : kNone;
}

const JsonValue* JsonValue::find(std::string_view key) const {
    if (m_kind != Kind::Object)
        return nullptr;
    // m_keys[i] names m_items[i]. The search is linear and gives the first match; the pointer it
    // returns goes into m_items, so adding a member later can invalidate it.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key)
            return &m_items[i];
    }
    return nullptr;
}

JsonValue& JsonValue::push(JsonValue value) {
    // Does not touch m_keys, so it is for arrays: in an object it would break the pairing of names
    // and values that find and WriteValue index by. The reference returned may become invalid at
    // the next push.
    m_items.push_back(std::move(value));
    return m_items.back();
}

JsonValue& JsonValue::set(std::string key, JsonValue value) {
    // Both vectors grow together, which keeps a name and its value at the same index.
    m_keys.push_back(std::move(key));
    m_items.push_back(std::move(value));
    return m_items.back();
}

namespace {

// A recursive-descent reader over the whole text; the first problem found stops it.
class JsonReader {
  public:
    JsonReader(std::string_view text, size_t maxValues) : m_text(text), m_maxValues(maxValues) {}

    JsonParseResult Read() {
        JsonParseResult result;
        // Tested before anything is read, so that the message names the mark; ReadValue would
        // otherwise report only that a value was expected.
        if (m_text.starts_with("\xEF\xBB\xBF")) {
            Fail("the text begins with a byte-order mark");
        } else {
            SkipSpace();
            JsonValue value;
            // The outermost value has depth 1, and each array or object passes depth + 1 to what
            // it holds.
            if (ReadValue(value, 1)) {
                SkipSpace();
                // After the trailing space is skipped, the position must be at the end of the
                // text. The tree is moved into the result only then, so a failed read never hands
                // over a partial value.
                if (m_at < m_text.size())
                    Fail("text follows the value");
                else
                    result.Value = std::move(value);
            }
        }
        // Tests whether the optional is filled, not what it holds: the text "null" is a success
        // with a null value.
        if (!result.Value) {
            result.Problem = Where() + m_problem;
            result.TooManyValues = m_tooMany;
        }
        return result;
    }

  private:
    bool Fail(std::string problem) {
        // Keeps the first message, and returns false so that callers can write "return Fail(...)".
        // Where() reads m_at afterwards, so a method must leave m_at at the place to report.
        if (m_problem.empty())
            m_problem = std::move(problem);
        return false;
    }

    // "line L, column C: " of the place the reader stopped; columns count bytes from 1.
    std::string Where() const {
        // For "[1,", a line end and " x]", reading stops at the x with m_at = 5. The line end at
        // index 3 sets line = 2 and lineStart = 4, giving column 5 - 4 + 1 = 2.
        size_t line = 1, lineStart = 0;
        for (size_t i = 0; i < m_at && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(m_at - lineStart + 1) +
               ": ";
    }

    bool AtEnd() const { return m_at >= m_text.size(); }
    // The end of the text reads as a zero character, which matches no JSON token, so callers can
    // compare without a bounds check. A zero byte in the text looks the same; AtEnd() tells the
    // two apart.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_at]; }

    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++m_at;
        }
    }

    bool Expect(char c, std::string_view what) {
        if (Peek() != c)
            return Fail(AtEnd() ? "the text ends where " + std::string(what) + " was expected"
                                : std::string(what) + " was expected");
        ++m_at;
        return true;
    }

    bool ReadValue(JsonValue& value, int depth) {
        if (AtEnd())
            return Fail("the text ends where a value was expected");
        // Checked before the value is counted or built. With maxValues = 2, "[1,2]" counts the
        // array and the 1, then stops at the 2.
        if (m_values == m_maxValues) {
            m_tooMany = true;
            return Fail("the text holds more than " + std::to_string(m_maxValues) + " values");
        }
        ++m_values;
        switch (Peek()) {
            case '{':
                return ReadObject(value, depth);
            case '[':
                return ReadArray(value, depth);
            case '"': {
                std::string text;
                if (!ReadString(text))
                    return false;
                value = JsonValue::String(std::move(text));
                return true;
            }
            case 't':
                return ReadWord("true", JsonValue::Boolean(true), value);
            case 'f':
                return ReadWord("false", JsonValue::Boolean(false), value);
            case 'n':
                return ReadWord("null", JsonValue(), value);
            default:
                if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9'))
                    return ReadNumber(value);
                return Fail("a value was expected");
        }
    }

    bool ReadWord(std::string_view word, JsonValue result, JsonValue& value) {
        // A text that ends early gives a shorter substr, which differs from the word. In "truex"
        // the word matches, and the x is refused by whoever reads what follows the value.
        if (m_text.substr(m_at, word.size()) != word)
            return Fail("a value was expected");
        m_at += word.size();
        value = std::move(result);
        return true;
    }

    bool ReadNumber(JsonValue& value) {
        std::string problem;
        const size_t length = JsonNumberLength(m_text.substr(m_at), &problem);
        // m_at has not moved yet, so the message points at the start of the number.
        if (length == 0)
            return Fail(problem);
        value = JsonValue::Number(std::string(m_text.substr(m_at, length)));
        m_at += length;
        return true;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool ReadHex4(uint32_t& unit) {
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            // At the end of the text Peek() gives a zero character, which is no hexadecimal digit,
            // so the loop cannot run past it.
            const int digit = HexDigit(Peek());
            if (digit < 0)
                return Fail("\\u is not followed by four hexadecimal digits");
            unit = unit * 16 + static_cast<uint32_t>(digit);
            ++m_at;
        }
        return true;
    }

    bool ReadEscape(std::string& out) {
        const char c = Peek();
        // Steps over the character before it is known to be valid; the default case steps back.
        ++m_at;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                // Puts m_at back on the unknown character, or on the end of the text. Without this
                // AtEnd() would still hold there, but the reported column would be one too far.
                --m_at;
                return Fail(AtEnd() ? "the text ends inside a string" : "an unknown escape");
        }
        uint32_t unit = 0;
        if (!ReadHex4(unit))
            return false;
        // Covers a low half that comes first. A low half that follows a high one is consumed below
        // and does not reach this test.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return Fail("a low surrogate escape without a high one before it");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            uint32_t low = 0;
            if (m_text.substr(m_at, 2) != "\\u")
                return Fail("a high surrogate escape without a low one after it");
            m_at += 2;
            if (!ReadHex4(low))
                return false;
            if (low < 0xDC00 || low > 0xDFFF)
                return Fail("a high surrogate escape without a low one after it");
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        out += EncodeUtf8(static_cast<char32_t>(unit));
        return true;
    }

    // One UTF-8 sequence of at least two bytes, checked as the standard requires (shortest
    // form, no surrogates, at most U+10FFFF), appended whole.
    bool ReadUtf8(std::string& out) {
        const auto lead = static_cast<unsigned char>(Peek());
        int length = 0;
        uint32_t code = 0, least = 0;
        // The lead byte gives the length, its own payload bits and the least code that needs that
        // length. C0 and C1 are left out because they could only begin a two-byte form of a code
        // below 0x80; F5 and above would pass U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return Fail("a string holds a byte that is not UTF-8");
        }
        // Must come before the loop, which indexes m_text directly and not through Peek().
        if (m_at + length > m_text.size())
            return Fail("a string holds a byte that is not UTF-8");
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(m_text[m_at + i]);
            if ((next & 0xC0) != 0x80)
                return Fail("a string holds a byte that is not UTF-8");
            // Each following byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // Catches what the lead byte alone does not: E0 80 80 decodes to 0, below 0x800; ED A0 80
        // to the surrogate 0xD800; F4 90 80 80 to 0x110000.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return Fail("a string holds a byte that is not UTF-8");
        out.append(m_text.substr(m_at, length));
        m_at += length;
        return true;
    }

    bool ReadString(std::string& out) {
        // Callers have already seen the quote with Peek(), so it is skipped without a test.
        ++m_at;  // the opening quote
        while (true) {
            if (AtEnd())
                return Fail("the text ends inside a string");
            // Unsigned, because where char is signed a byte of 0x80 or more would be negative and
            // pass for a control character.
            const auto c = static_cast<unsigned char>(Peek());
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c < 0x20)
                return Fail("a string holds a control character");
            if (c == '\\') {
                ++m_at;
                if (!ReadEscape(out))
                    return false;
            } else if (c >= 0x80) {
                if (!ReadUtf8(out))
                    return false;
            } else {
                out += static_cast<char>(c);
                ++m_at;
            }
        }
    }

    bool ReadArray(JsonValue& value, int depth) {
        // Depth counts arrays and objects: 64 may nest and the 65th is refused. A scalar inside
        // the 64th is read at depth 65, where nothing tests it. The limit also bounds the
        // recursion and so the stack used.
        if (depth > kMaxJsonDepth)
            return Fail("arrays and objects nest deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels");
        ++m_at;
        value = JsonValue::Array();
        SkipSpace();
        // The only place where "]" may follow without an element. After a comma the loop goes back
        // to ReadValue, so "[1,]" fails at the bracket.
        if (Peek() == ']') {
            ++m_at;
            return true;
        }
        while (true) {
            SkipSpace();
            JsonValue element;
            if (!ReadValue(element, depth + 1))
                return false;
            value.push(std::move(element));
            SkipSpace();
            if (Peek() == ']') {
                ++m_at;
                return true;
            }
            if (!Expect(',', "\",\" or \"]\""))
                return false;
        }
    }

    bool ReadObject(JsonValue& value, int depth) {
        if (depth > kMaxJsonDepth)
            return Fail("arrays and objects nest deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels");
        ++m_at;
        value = JsonValue::Object();
        std::unordered_set<std::string> names;  // a long object is checked in linear time
        SkipSpace();
        if (Peek() == '}') {
            ++m_at;
            return true;
        }
        while (true) {
            SkipSpace();
            if (Peek() != '"')
                return Fail(AtEnd() ? "the text ends where a member name was expected"
                                    : "a member name in quotes was expected");
            const size_t nameAt = m_at;
            std::string key;
            if (!ReadString(key))
                return false;
            if (!names.insert(key).second) {
                // Goes back to the opening quote, so that the message points at the repeated name
                // and not past it.
                m_at = nameAt;
                return Fail("the member name \"" + key + "\" appears twice");
            }
            SkipSpace();
            if (!Expect(':', "\":\""))
                return false;
            SkipSpace();
            JsonValue member;
            if (!ReadValue(member, depth + 1))
                return false;
            value.set(std::move(key), std::move(member));
            SkipSpace();
            if (Peek() == '}') {
                ++m_at;
                return true;
            }
            if (!Expect(',', "\",\" or \"}\""))
                return false;
        }
    }

    // A view, not a copy: the caller's text has to stay alive while the reader runs. The values
    // built from it own their strings.
    std::string_view m_text;
    size_t m_maxValues;
    size_t m_values = 0;  // read so far
    bool m_tooMany = false;
    // Index of the next unread byte. It does not pass m_text.size() except for a moment in
    // ReadEscape, and substr relies on that, since it throws for a start beyond the end.
    size_t m_at = 0;
    std::string m_problem;
};

bool IsScalar(const JsonValue& value) {
    return value.kind() != JsonValue::Kind::Array && value.kind() != JsonValue::Kind::Object;
}

void WriteString(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        // Unsigned, so that bytes of UTF-8 sequences fall under neither the control test nor a
        // negative index into kHex, and are copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void WriteValue(std::string& out, const JsonValue& value, int depth) {
    switch (value.kind()) {
        case JsonValue::Kind::Null:
            out += "null";
            return;
        case JsonValue::Kind::Bool:
            out += *value.asBool() ? "true" : "false";
            return;
        case JsonValue::Kind::Number:
            out += value.numberText();
            return;
        case JsonValue::Kind::String:
            WriteString(out, *value.asString());
            return;
        case JsonValue::Kind::Array:
        case JsonValue::Kind::Object:
            break;
    }
    const bool object = value.kind() == JsonValue::Kind::Object;
    const std::vector<JsonValue>& items = value.items();
    out += object ? '{' : '[';
    if (items.empty()) {
        out += object ? '}' : ']';
        return;
    }
    // Looks at the direct items only, but any array or object among them, even an empty one, puts
    // each item on its own line.
    bool flat = true;
    for (const JsonValue& item : items)
        flat = flat && IsScalar(item);
    // Items are indented one level deeper than the closing bracket. At depth 0, [1,[2]] is written
    // as "[", then "1," and "[2]" on lines indented by two spaces, then "]" without indent; the
    // inner array is flat and stays on one line.
    const std::string indent(static_cast<size_t>(2 * (depth + 1)), ' ');
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += flat ? ", " : ",";
        if (!flat) {
            out += '\n';
            out += indent;
        }
        // Relies on keys() being as long as items().
        if (object) {
            WriteString(out, value.keys()[i]);
            out += ": ";
        }
        WriteValue(out, items[i], depth + 1);
    }
    if (!flat) {
        out += '\n';
        out.append(static_cast<size_t>(2 * depth), ' ');
    }
    out += object ? '}' : ']';
}

}  // namespace

JsonParseResult ParseJson(std::string_view text, size_t maxValues) {
    // A new reader for each call, since its position, count and message are never reset.
    return JsonReader(text, maxValues).Read();
}

std::string WriteJson(const JsonValue& value) {
    std::string out;
    WriteValue(out, value, 0);
    // Added here and not in WriteValue, which also runs for nested values.
    out += '\n';
    return out;
}

}  // namespace talvane
