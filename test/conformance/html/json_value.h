/*
 * Reads JSON text by recursive descent into a tree of JsonValue. read() looks at the first
 * character after any space and hands over to the reader for that kind of value; readObject and
 * readArray call read() again for what they hold. They share one cursor, pos_: each reader starts
 * with it on the opening character and, on success, leaves it just after the value. A false result
 * passes straight up to the caller, and the output may then be partly filled.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parvane::html5lib {

// Just enough JSON to read the html5lib tokenizer suites. Strings are decoded to UTF-8; a lone
// surrogate escape is kept in the generalized (WTF-8) form and flagged, as UTF-8 input cannot
// carry it.
struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  // Tells which of the fields below holds the value; the others keep their defaults.
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  bool hasLoneSurrogate = false;
  std::vector<JsonValue> array;
  // Members stay in source order and duplicate keys are kept.
  std::vector<std::pair<std::string, JsonValue>> object;

  // Returns the first member with the key, or null when there is none, which includes values that
  // are not objects. The pointer is into this value, so it is good only while `object` is left
  // unchanged.
  const JsonValue* find(std::string_view key) const {
    for (const auto& [name, value] : object) {
      if (name == key) return &value;
    }
    return nullptr;
  }
};

class JsonReader {
 public:
  // The reader keeps a view, so the text must outlive it.
  explicit JsonReader(std::string_view text) : text_(text) {}

  // False on malformed JSON.
  bool read(JsonValue& out) {
    // Expects a freshly made `out`: "false" below does not write `boolean`, and strings, arrays
    // and objects append to what is there.
    skipSpace();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '{') return readObject(out);
    if (c == '[') return readArray(out);
    if (c == '"') {
      out.kind = JsonValue::Kind::String;
      return readString(out.string, out.hasLoneSurrogate);
    }
    // substr shortens its count at the end of the text, so a cut-off "nul" simply compares
    // unequal.
    if (text_.substr(pos_, 4) == "null") {
      pos_ += 4;
      out.kind = JsonValue::Kind::Null;
      return true;
    }
    if (text_.substr(pos_, 4) == "true") {
      pos_ += 4;
      out.kind = JsonValue::Kind::Bool;
      out.boolean = true;
      return true;
    }
    if (text_.substr(pos_, 5) == "false") {
      pos_ += 5;
      out.kind = JsonValue::Kind::Bool;
      return true;
    }
    // Takes the longest run of characters that can occur in a number. An empty run means that no
    // kind of value starts here.
    std::size_t start = pos_;
    while (pos_ < text_.size() &&
           std::string_view("+-.eE0123456789").find(text_[pos_]) != std::string_view::npos)
      ++pos_;
    if (start == pos_) return false;
    out.kind = JsonValue::Kind::Number;
    out.number = std::stod(std::string(text_.substr(start, pos_ - start)));
    return true;
  }

 private:
  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t'))
      ++pos_;
  }

  bool readObject(JsonValue& out) {
    out.kind = JsonValue::Kind::Object;
    ++pos_;
    skipSpace();
    // The empty object is handled first because the loop demands a key on each pass. For the same
    // reason {"a":1,} fails: after the comma a quote must follow.
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return true;
    }
    while (true) {
      skipSpace();
      std::string key;
      bool lone = false;
      if (pos_ >= text_.size() || text_[pos_] != '"' || !readString(key, lone)) return false;
      skipSpace();
      if (pos_ >= text_.size() || text_[pos_++] != ':') return false;
      JsonValue value;
      if (!read(value)) return false;
      out.object.emplace_back(std::move(key), std::move(value));
      skipSpace();
      if (pos_ >= text_.size()) return false;
      char c = text_[pos_++];
      if (c == '}') return true;
      if (c != ',') return false;
    }
  }

  bool readArray(JsonValue& out) {
    out.kind = JsonValue::Kind::Array;
    ++pos_;
    skipSpace();
    // Handled before the loop, since read() finds no value at ']'. That also makes [1,] fail.
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      JsonValue value;
      if (!read(value)) return false;
      out.array.push_back(std::move(value));
      skipSpace();
      if (pos_ >= text_.size()) return false;
      char c = text_[pos_++];
      if (c == ']') return true;
      if (c != ',') return false;
    }
  }

  // Splits the code point into groups of six bits from the low end: 0x20AC becomes E2 82 AC. A
  // lone surrogate takes the three-byte branch, so 0xD800 becomes ED A0 80.
  static void appendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }

  // With fewer than four characters left, pos_ does not move.
  bool readHex4(unsigned long& value) {
    if (pos_ + 4 > text_.size()) return false;
    value = std::stoul(std::string(text_.substr(pos_, 4)), nullptr, 16);
    pos_ += 4;
    return true;
  }

  // Only the closing quote gives true; running out of text gives false. Bytes outside escapes are
  // copied as they are, so UTF-8 text passes through unchanged.
  bool readString(std::string& out, bool& hasLoneSurrogate) {
    ++pos_;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) return false;
      char e = text_[pos_++];
      switch (e) {
        case 'n':
          out.push_back('\n');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'u': {
          unsigned long code = 0;
          if (!readHex4(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            std::size_t save = pos_;
            pos_ += 2;
            unsigned long low = 0;
            if (readHex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
              pos_ = save;
            }
          }
          // A joined pair is 0x10000 or more by now, so only an unpaired half sets the flag.
          if (code >= 0xD800 && code <= 0xDFFF) hasLoneSurrogate = true;
          appendUtf8(out, code);
          break;
        }
        default:
          // Covers the quote, backslash and slash, which stand for themselves.
          out.push_back(e);
          break;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace parvane::html5lib
