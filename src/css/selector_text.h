#pragma once

#include <string_view>

namespace parvane::css {

// Calls segment(text) for each piece of a rule's selector text between "," characters, in order.
// The split is plain text: parentheses, brackets, quotes, escapes and comments are not looked at,
// so "a:is(b, c)" gives "a:is(b" and " c)". A trailing comma gives a final empty segment.
template <class Visitor>
void forEachSelectorSegment(std::string_view selectorText, Visitor&& segment) {
  while (true) {
    std::size_t comma = selectorText.find(',');
    if (comma == std::string_view::npos) {
      segment(selectorText);
      return;
    }
    segment(selectorText.substr(0, comma));
    selectorText.remove_prefix(comma + 1);
  }
}

}  // namespace parvane::css
