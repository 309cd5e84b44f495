#pragma once

#include <cstddef>
#include <string_view>

namespace parvane {

// The ASCII whitespace of HTML and of the class attribute: space, tab, LF, CR and form feed.
inline bool isAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline constexpr char toAsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether `a` and `b` are equal once the ASCII upper-case letters of both are lowered.
inline bool equalsAsciiCaseInsensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toAsciiLower(a[i]) != toAsciiLower(b[i])) return false;
  }
  return true;
}

// Whether `text` equals `lowercase` once its ASCII upper-case letters are lowered: the
// "ASCII case-insensitive" match of a keyword, written in lower case, against input.
inline bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lowercase) {
  if (text.size() != lowercase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != lowercase[i]) return false;
  }
  return true;
}

// Whether `text` begins with `lowercase`, compared as equalsIgnoringAsciiCase does.
inline bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view lowercase) {
  return text.size() >= lowercase.size() &&
         equalsIgnoringAsciiCase(text.substr(0, lowercase.size()), lowercase);
}

}  // namespace parvane
