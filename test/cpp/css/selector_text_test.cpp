#include "css/selector_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parvane::css {
namespace {

TEST(SelectorText, SplitsAtEveryComma) {
  struct Case {
    std::string_view text;
    std::vector<std::string> segments;
  };
  const Case cases[] = {
      {"h1", {"h1"}},
      {"h1 , h2  ", {"h1 ", " h2  "}},
      {"a:is(b, c)", {"a:is(b", " c)"}},
      {"h1,", {"h1", ""}},
      {"", {""}},
      {",", {"", ""}},
      {"a[x=','] /* , */", {"a[x='", "'] /* ", " */"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> segments;
    forEachSelectorSegment(c.text, [&](std::string_view s) { segments.emplace_back(s); });
    EXPECT_EQ(segments, c.segments) << c.text;
  }
}

}  // namespace
}  // namespace parvane::css
