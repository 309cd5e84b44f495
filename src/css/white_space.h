#pragma once

#include <cstddef>
#include <string_view>

namespace parvane::css {

// Unicode White_Space: the ASCII tab, line feed, vertical tab, form feed, carriage return and
// space, plus the non-ASCII spaces and separators.
constexpr bool isUnicodeWhiteSpace(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// The text without its leading and trailing Unicode White_Space characters.
std::string_view trimLeadingWhiteSpace(std::string_view text);
std::string_view trimTrailingWhiteSpace(std::string_view text);
inline std::string_view trimWhiteSpace(std::string_view text) {
  // Most texts begin and end with spaces or a visible ASCII character, which need no decoding.
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  auto visibleAscii = [](char c) { return c > 0x20 && c < 0x7F; };
  if (text.empty() || (visibleAscii(text.front()) && visibleAscii(text.back()))) return text;
  return trimTrailingWhiteSpace(trimLeadingWhiteSpace(text));
}

}  // namespace parvane::css
