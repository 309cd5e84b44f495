#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace parvane::css {

// The position of the first "," of a selector text that separates two complex selectors, or npos.
// Commas inside functions such as :is(a, b), inside attribute brackets, in strings, in comments
// or escaped with a backslash belong to the selector they stand in.
inline std::size_t topLevelCommaPosition(std::string_view text) {
  std::size_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '\\':
        ++i;
        break;
      case '"':
      case '\'':
        // A string ends at its closing quote, or unterminated at a newline or the end.
        for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i) {
          if (text[i] == '\\') ++i;
        }
        break;
      case '/':
        if (i + 1 < text.size() && text[i + 1] == '*') {
          std::size_t close = text.find("*/", i + 2);
          if (close == std::string_view::npos) return std::string_view::npos;
          i = close + 1;
        }
        break;
      case '(':
      case '[':
        ++depth;
        break;
      case ')':
      case ']':
        if (depth > 0) --depth;
        break;
      case ',':
        if (depth == 0) return i;
        break;
      default:
        break;
    }
  }
  return std::string_view::npos;
}

// Calls segment(text) for each complex selector of a rule's selector text, in order: the pieces
// between the commas that separate selectors. A trailing comma gives a final empty segment.
template <class Visitor>
void forEachSelectorSegment(std::string_view selectorText, Visitor&& segment) {
  while (true) {
    std::size_t comma = topLevelCommaPosition(selectorText);
    if (comma == std::string_view::npos) {
      segment(selectorText);
      return;
    }
    segment(selectorText.substr(0, comma));
    selectorText.remove_prefix(comma + 1);
  }
}

// The complex selectors of a selector list: the text between the commas that stand outside any
// parentheses, brackets, string or comment, each without the white space around it. Empty
// pieces are kept, so "a,,b" gives three.
std::vector<std::string_view> splitSelectorList(std::string_view text);

}  // namespace parvane::css
