#pragma once

#include <string_view>
#include <vector>

namespace parvane::css {

// The complex selectors of a selector list: the text between the commas that stand outside any
// parentheses, brackets, string or comment, each without the white space around it. Empty
// pieces are kept, so "a,,b" gives three.
std::vector<std::string_view> splitSelectorList(std::string_view text);

}  // namespace parvane::css
