#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane {

// A JSON value (RFC 8259): null, true or false, a number, a string, an array, or an object
// whose members keep the order they were written or read in. A number keeps its text, so
// that it is read back in the type the reader asks for without passing through another.
class JsonValue {
  public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;  // null
    static JsonValue Boolean(bool value);
    // The shortest text that reads back as the same float; null for NaN and infinities,
    // which JSON cannot hold.
    static JsonValue Float(float value);
    static JsonValue Integer(long long value);
    // A number written as `text`, kept as it stands; null when the text does not follow
    // JSON's number grammar ("-0.5e3" does, "+1", ".5" and "1." do not).
    static JsonValue Number(std::string text);
    static JsonValue String(std::string text);
    static JsonValue Array();
    static JsonValue Object();

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }

    // The value as a float: a number whose value is a finite float (a number beyond the float
    // range is not). Empty otherwise.
    std::optional<float> asFloat() const;
    // The value as an integer: a number written without fraction or exponent, within range.
    std::optional<long long> asInteger() const;
    std::optional<bool> asBool() const;
    // The text of a string; nullptr for any other kind.
    const std::string* asString() const;
    // The text of a number as written ("-0.5e3"); empty for any other kind.
    const std::string& numberText() const;

    // Elements of an array, values of an object's members (in order); empty otherwise.
    const std::vector<JsonValue>& items() const { return m_items; }
    // Names of an object's members, in the order of items().
    const std::vector<std::string>& keys() const { return m_keys; }
    // The member called `key` of an object; nullptr when there is none or this is no object.
    const JsonValue* find(std::string_view key) const;

    // Appends an element to an array, or a member to an object (whose names the caller keeps
    // distinct). Returns the value added.
    JsonValue& push(JsonValue value);
    JsonValue& set(std::string key, JsonValue value);

    friend bool operator==(const JsonValue&, const JsonValue&) = default;

  private:
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    std::string m_text;  // a number's text or a string's contents
    std::vector<std::string> m_keys;
    std::vector<JsonValue> m_items;
};

// How deep arrays and objects may nest in a text the reader accepts.
inline constexpr int kMaxJsonDepth = 64;

struct JsonParseResult {
    std::optional<JsonValue> Value;  // empty when the text is not accepted
    std::string Problem;             // why not, with the line and column: "line 3, column 7: ..."
    bool TooManyValues = false;      // refused for holding more than the values allowed
};

// Reads a whole text as one JSON value, strictly: RFC 8259 grammar only (no comments, no
// trailing commas, no byte-order mark, no text after the value), strings of valid UTF-8
// without raw control characters and without unpaired surrogate escapes, no member name
// twice in one object, at most kMaxJsonDepth levels of nesting, and at most `maxValues`
// values (every value counts: the outermost one, each element and each member's value). A
// reader that knows how much it expects sets `maxValues`, so that a text of many small
// values ("[{},{},...]": about 90 bytes of memory for each 3 bytes of text) is refused where
// its count passes the limit, not after it has been held whole.
JsonParseResult ParseJson(std::string_view text,
                          size_t maxValues = std::numeric_limits<size_t>::max());

// The value as text ending in a line end: two spaces of indent per level; an array or object
// holding only numbers, strings, booleans and nulls is written on one line. Strings are
// written as they are, with quotes, backslashes and control characters escaped.
std::string WriteJson(const JsonValue& value);

}  // namespace talvane
