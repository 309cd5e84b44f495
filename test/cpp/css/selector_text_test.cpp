/*
 * Checks that forEachSelectorSegment cuts a selector list at its top-level commas and hands over
 * the pieces in order, untrimmed.
 */
#include "css/selector_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parvane::css {
namespace {

TEST(SelectorText, SplitsAtTopLevelCommasOnly) {
  struct Case {
    std::string_view text;
    std::vector<std::string> segments;
  };
  // N splitting commas give N + 1 segments, so empty text gives one empty segment and a lone comma
  // two. A stray closing parenthesis, as in a:is(b)), does not stop later commas from splitting,
  // while an unclosed comment hides the comma inside it.
  const Case cases[] = {
      {"h1", {"h1"}},
      {"h1 , h2  ", {"h1 ", " h2  "}},
      {"a:is(b, c)", {"a:is(b, c)"}},
      {":where(a, b), :not(h2, h3) , :has(a, :is(b, c))",
       {":where(a, b)", " :not(h2, h3) ", " :has(a, :is(b, c))"}},
      {"[title=\"a,b\"], [title='c,d']", {"[title=\"a,b\"]", " [title='c,d']"}},
      {"[title='a\\',b'],c", {"[title='a\\',b']", "c"}},
      {".a\\,b,c", {".a\\,b", "c"}},
      {"a:is(b)), c", {"a:is(b))", " c"}},
      {"a /* , */, b", {"a /* , */", " b"}},
      {"a /* , ", {"a /* , "}},
      {"h1,", {"h1", ""}},
      {"", {""}},
      {",", {"", ""}},
      {"a[x=','] /* , */", {"a[x=','] /* , */"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> segments;
    forEachSelectorSegment(c.text, [&](std::string_view s) { segments.emplace_back(s); });
    EXPECT_EQ(segments, c.segments) << c.text;
  }
}

}  // namespace
}  // namespace parvane::css
