/*
 * Collects the segments that forEachSelectorSegment finds into trimmed views, which stay valid
 * only while the caller's text does.
 */
#include "css/selector_text.h"

#include "css/white_space.h"

namespace parvane::css {

std::vector<std::string_view> splitSelectorList(std::string_view text) {
  std::vector<std::string_view> selectors;
  forEachSelectorSegment(
      text, [&](std::string_view segment) { selectors.push_back(trimWhiteSpace(segment)); });
  return selectors;
}

}  // namespace parvane::css
