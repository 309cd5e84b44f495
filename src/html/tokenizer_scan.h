#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/ascii_case.h"

namespace parvane::tokenizer_scan {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A set of bytes that end a run of ordinary characters.
class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view bytes) {
    for (char c : bytes) members_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool contains(char c) const { return members_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> members_{};
};

// The position of the first byte at or after `pos` that is in `stops`, or the input's size.
// A table lookup per byte, four at a time, instead of a branchy switch per character.
inline std::size_t findFirstOf(std::string_view input, std::size_t pos, const ByteSet& stops) {
  const char* data = input.data();
  std::size_t size = input.size();
  while (pos + 4 <= size) {
    if (stops.contains(data[pos])) return pos;
    if (stops.contains(data[pos + 1])) return pos + 1;
    if (stops.contains(data[pos + 2])) return pos + 2;
    if (stops.contains(data[pos + 3])) return pos + 3;
    pos += 4;
  }
  while (pos < size && !stops.contains(data[pos])) ++pos;
  return pos;
}

// Appends `run` to `out` with every NUL replaced by U+FFFD.
inline void appendReplacingNul(std::string& out, std::string_view run) {
  for (std::size_t nul; (nul = run.find('\0')) != std::string_view::npos;) {
    out.append(run.substr(0, nul));
    out.append(kReplacementCharacter);
    run.remove_prefix(nul + 1);
  }
  out.append(run);
}

inline constexpr bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline constexpr bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
inline constexpr bool isAsciiAlphanumeric(char c) {
  return isAsciiAlpha(c) || isAsciiDigit(c);
}
inline constexpr bool isAsciiHexDigit(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Tab, line feed, form feed and space: carriage returns are gone after preprocessing.
inline constexpr bool isTokenizerWhitespace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == ' ';
}

}  // namespace parvane::tokenizer_scan
