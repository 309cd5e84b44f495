/*
 * Parses JSON text into a tree of values by recursive descent, and writes such a tree back out as
 * text. One reader object serves one parse: its methods share a single cursor into the text, and a
 * failure travels up as an empty optional while the message stays in the reader. The entry point
 * then turns that message and the cursor into the caller's error string. Values own their strings,
 * so the tree stays usable after the source text is gone.
 */
#pragma once

// A small JSON reader for the conformance suites' data files: objects (members in file order),
// arrays, strings (UTF-8, with \u escapes and surrogate pairs; a lone surrogate becomes U+FFFD,
// as a UTF-8 encoder would make it, unless the caller asks to keep it), numbers, true, false and
// null.

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/utf8_text.h"

namespace parvane::json {

class Value;
using Array = std::vector<Value>;
using Object = std::vector<std::pair<std::string, Value>>;

// Arrays and objects sit behind shared pointers, so copying a Value copies a pointer and both
// copies refer to the same elements. The accessors give out const access, which keeps one holder
// from changing what another sees.
class Value {
 public:
  // The order must match the alternatives of Data, because type() casts the variant's index
  // straight to this enum. Adding or moving an entry in one place without the other would mislabel
  // values.
  enum class Type { Null, Bool, Number, String, Array, Object };

  // Holds std::monostate, the variant's first alternative, so a default-constructed Value is null.
  Value() = default;
  static Value boolean(bool b) { return Value(Data(b)); }
  static Value number(double n) { return Value(Data(n)); }
  static Value string(std::string s) { return Value(Data(std::move(s))); }
  static Value array(Array a) { return Value(Data(std::make_shared<Array>(std::move(a)))); }
  static Value object(Object o) { return Value(Data(std::make_shared<Object>(std::move(o)))); }

  Type type() const { return static_cast<Type>(data_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  bool isNumber() const { return type() == Type::Number; }
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isObject() const { return type() == Type::Object; }

  // Accessors for a value of the named type; the caller checks the type first.
  bool asBool() const { return std::get<bool>(data_); }
  // As with the other accessors, std::get throws std::bad_variant_access if the value holds a
  // different type.
  double asNumber() const { return std::get<double>(data_); }
  const std::string& asString() const { return std::get<std::string>(data_); }
  const Array& asArray() const { return *std::get<std::shared_ptr<Array>>(data_); }
  const Object& asObject() const { return *std::get<std::shared_ptr<Object>>(data_); }

  // The member of an object with the given key, or nullptr (also for a non-object).
  const Value* find(std::string_view key) const {
    if (!isObject()) return nullptr;
    // A linear scan in file order. parseObject keeps duplicate keys, so the first member with the
    // name wins here.
    for (const auto& [name, value] : asObject()) {
      if (name == key) return &value;
    }
    return nullptr;
  }

 private:
  using Data = std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>,
                            std::shared_ptr<Object>>;
  explicit Value(Data data) : data_(std::move(data)) {}

  Data data_;
};

// How a \u escape of a surrogate that is not half of a pair is decoded.
enum class LoneSurrogates {
  Replace,  // as U+FFFD
  Keep,     // in the generalized (WTF-8) form, for suites that must tell such strings apart
};

// Whether a string read with LoneSurrogates::Keep holds a lone surrogate: its WTF-8 form is the
// only way the lead byte 0xED can be followed by 0xA0..0xBF.
inline bool hasLoneSurrogate(std::string_view text) {
  // U+D800 is ED A0 80 in this form and is caught. U+D7FF, the last code point before the
  // surrogates, is ED 9F BF and passes. Stopping one byte early keeps text[i + 1] in range, so
  // empty text gives false.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xED &&
        static_cast<unsigned char>(text[i + 1]) >= 0xA0 &&
        static_cast<unsigned char>(text[i + 1]) <= 0xBF)
      return true;
  }
  return false;
}

namespace detail {

// Each parse method for an array, object or string expects the cursor on the opening character
// and, on success, leaves it just past the closing one. The cursor and the error are not reset, so
// an instance is good for a single document() call.
class Reader {
 public:
  Reader(std::string_view text, LoneSurrogates loneSurrogates)
      : text_(text), loneSurrogates_(loneSurrogates) {}

  std::optional<Value> document(std::string* error) {
    std::optional<Value> value = parseValue();
    skipWhitespace();
    // A complete value must be followed by nothing but whitespace: "1 2" parses the 1, skips the
    // blank and fails with "trailing characters at byte 2".
    if (value && pos_ != text_.size()) value = fail("trailing characters");
    if (!value && error) *error = error_ + " at byte " + std::to_string(pos_);
    return value;
  }

 private:
  std::optional<Value> fail(const char* message) {
    // Keeps the first message, the one closest to the cause. Returning nullopt lets the Value
    // parsers report and leave in one statement; parseString has another return type, so it calls
    // this and returns separately.
    if (error_.empty()) error_ = message;
    return std::nullopt;
  }

  void skipWhitespace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool consumeLiteral(std::string_view literal) {
    // Near the end of the text substr just yields a shorter view, which then fails to match, so no
    // length check is needed. The cursor moves on a match alone, which lets parseValue try the
    // literals one after another.
    if (text_.substr(pos_, literal.size()) != literal) return false;
    pos_ += literal.size();
    return true;
  }

  std::optional<Value> parseValue() {
    skipWhitespace();
    if (pos_ >= text_.size()) return fail("unexpected end");
    char c = text_[pos_];
    if (c == '{') return parseObject();
    if (c == '[') return parseArray();
    if (c == '"') {
      std::optional<std::string> s = parseString();
      if (!s) return std::nullopt;
      return Value::string(std::move(*s));
    }
    if (consumeLiteral("true")) return Value::boolean(true);
    if (consumeLiteral("false")) return Value::boolean(false);
    if (consumeLiteral("null")) return Value();
    // Whatever matched nothing above ends up here, so a stray character such as '?' is reported by
    // parseNumber as unexpected.
    return parseNumber();
  }

  std::optional<Value> parseNumber() {
    std::size_t start = pos_;
    auto isNumberChar = [](char ch) {
      return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.' || ch == 'e' ||
             ch == 'E';
    };
    while (pos_ < text_.size() && isNumberChar(text_[pos_])) ++pos_;
    if (pos_ == start) return fail("unexpected character");
    // strtod needs a terminated string, which a view into the text does not provide. The run is
    // collected loosely first, and the end pointer check then rejects leftovers: "1-2" is taken
    // whole, strtod stops after the 1, and the number is malformed.
    std::string digits(text_.substr(start, pos_ - start));
    char* end = nullptr;
    double value = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size()) return fail("malformed number");
    return Value::number(value);
  }

  std::optional<Value> parseArray() {
    ++pos_;
    Array items;
    skipWhitespace();
    // The empty array is handled before the loop because the loop demands a value after '[' and
    // after every comma. That is also why "[1,]" fails: parseValue meets the ']' and finds no
    // value.
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return Value::array(std::move(items));
    }
    while (true) {
      std::optional<Value> item = parseValue();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      skipWhitespace();
      if (pos_ >= text_.size()) return fail("unterminated array");
      char c = text_[pos_++];
      if (c == ']') return Value::array(std::move(items));
      if (c != ',') return fail("expected , or ]");
    }
  }

  std::optional<Value> parseObject() {
    ++pos_;
    Object members;
    skipWhitespace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return Value::object(std::move(members));
    }
    while (true) {
      skipWhitespace();
      // Also reached after a comma, so a trailing comma as in {"a":1,} fails here, with '}'
      // standing where a key must start.
      if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a key");
      std::optional<std::string> key = parseString();
      if (!key) return std::nullopt;
      skipWhitespace();
      if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected :");
      ++pos_;
      std::optional<Value> value = parseValue();
      if (!value) return std::nullopt;
      members.emplace_back(std::move(*key), std::move(*value));
      skipWhitespace();
      if (pos_ >= text_.size()) return fail("unterminated object");
      char c = text_[pos_++];
      if (c == '}') return Value::object(std::move(members));
      if (c != ',') return fail("expected , or }");
    }
  }

  std::optional<unsigned> parseHex4() {
    // The length is checked up front, so the loop can read four characters freely. Each digit
    // shifts the earlier ones left by four bits: "00e9" becomes 0xE9. On a bad digit the cursor is
    // left past it, so a caller that wants to go on must restore it.
    if (pos_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return value;
  }

  // A \u escape whose "\u" has been read, joining a high surrogate with the low one after it.
  bool parseUnicodeEscape(std::string& out) {
    std::optional<unsigned> unit = parseHex4();
    if (!unit) return false;
    unsigned cp = *unit;
    if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
      std::size_t afterHigh = pos_;
      pos_ += 2;
      std::optional<unsigned> low = parseHex4();
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00));
        return true;
      }
      pos_ = afterHigh;
    }
    bool lone = cp >= 0xD800 && cp <= 0xDFFF;
    // Low surrogates with no high one before them also arrive here. With Keep the surrogate value
    // itself is passed to appendUtf8.
    appendUtf8(out, lone && loneSurrogates_ == LoneSurrogates::Replace ? 0xFFFD : cp);
    return true;
  }

  std::optional<std::string> parseString() {
    ++pos_;
    std::string out;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return out;
      // Bytes are copied one at a time. This keeps multi-byte UTF-8 intact, since no byte of such
      // a sequence equals a quote or a backslash.
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      // A backslash as the very last byte has nothing to escape, so the string counts as
      // unterminated.
      if (pos_ >= text_.size()) break;
      char escaped = text_[pos_++];
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          out.push_back(escaped);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u':
          if (!parseUnicodeEscape(out)) {
            fail("malformed \\u escape");
            return std::nullopt;
          }
          break;
        default:
          fail("unknown escape");
          return std::nullopt;
      }
    }
    fail("unterminated string");
    return std::nullopt;
  }

  // A view, not a copy: the text must outlive the reader.
  std::string_view text_;
  LoneSurrogates loneSurrogates_;
  // Never exceeds text_.size(). The substr calls depend on this, because they throw for a start
  // position past the end.
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace detail

// Parses a whole JSON text; on failure returns nothing and, when error is given, says why.
inline std::optional<Value> parse(std::string_view text, std::string* error = nullptr,
                                  LoneSurrogates loneSurrogates = LoneSurrogates::Replace) {
  return detail::Reader(text, loneSurrogates).document(error);
}

// Writes a value as compact JSON (for failure messages); non-ASCII text is written as is.
inline void write(const Value& value, std::string& out) {
  switch (value.type()) {
    case Value::Type::Null:
      out += "null";
      break;
    case Value::Type::Bool:
      out += value.asBool() ? "true" : "false";
      break;
    case Value::Type::Number: {
      std::ostringstream number;
      // Seventeen significant digits identify any double exactly, so two different numbers never
      // print alike in a message. The price is that 0.1 shows as 0.10000000000000001.
      number.precision(17);
      number << value.asNumber();
      out += number.str();
      break;
    }
    case Value::Type::String:
      out.push_back('"');
      for (char c : value.asString()) {
        if (c == '"' || c == '\\') {
          out.push_back('\\');
          out.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
          static const char hex[] = "0123456789abcdef";
          out += "\\u00";
          out.push_back(hex[(c >> 4) & 0xF]);
          out.push_back(hex[c & 0xF]);
        } else {
          out.push_back(c);
        }
      }
      out.push_back('"');
      break;
    case Value::Type::Array: {
      out.push_back('[');
      bool first = true;
      for (const Value& item : value.asArray()) {
        if (!first) out += ", ";
        first = false;
        write(item, out);
      }
      out.push_back(']');
      break;
    }
    case Value::Type::Object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.asObject()) {
        if (!first) out += ", ";
        first = false;
        // Wrapping the key in a Value reuses the quoting and escaping of the String case.
        write(Value::string(key), out);
        out += ": ";
        write(member, out);
      }
      out.push_back('}');
      break;
    }
  }
}

inline std::string toString(const Value& value) {
  std::string out;
  write(value, out);
  return out;
}

// Reads and parses a JSON file.
inline std::optional<Value> parseFile(const std::string& path, std::string* error = nullptr) {
  // Binary mode avoids newline translation, so the byte position in an error matches the file on
  // disk.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  std::ostringstream contents;
  // An empty file leaves the buffer empty, and parse then reports an unexpected end at byte 0.
  contents << in.rdbuf();
  return parse(contents.str(), error);
}

}  // namespace parvane::json
