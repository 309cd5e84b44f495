#include "css/value_closing.h"

#include <gtest/gtest.h>

namespace parvane::css {
namespace {

TEST(CloseOpenValue, ClosesWhatTheEndOfTheTextLeftOpen) {
  struct Case {
    std::string_view value;
    std::string_view closed;  // empty: the value is closed already
  };
  const Case cases[] = {
      {"'open", "'open'"},
      {"\"open", "\"open\""},
      {"'open\\", "'open'"},
      {"'esc\\'", "'esc\\''"},
      {"url(a.png", "url(a.png)"},
      {"url(a.png  ", "url(a.png  )"},
      {"url( 'a.png", "url( 'a.png')"},
      {"url(a\\)", "url(a\\))"},
      {"calc(1px + 2px", "calc(1px + 2px)"},
      {"calc(1px + (2px", "calc(1px + (2px))"},
      {"[a", "[a]"},
      {"{a", "{a}"},
      {"a\\", "a\xEF\xBF\xBD"},
      {"b /* open", "b /* open*/"},
      {"f('a", "f('a')"},
      {"(]", "(])"},
      // Closed already.
      {"red", ""},
      {"'a' \"b\"", ""},
      {"'a\\\\'", ""},
      {"url(a.png) calc(1px + (2px))", ""},
      {"a /* b */", ""},
      {"a\\\\", ""},
      {"a)", ""},
      {"'bad\nx", ""},
  };
  for (const Case& c : cases) {
    std::string closed = "untouched";
    bool wasOpen = closeOpenValue(c.value, closed);
    EXPECT_EQ(wasOpen, !c.closed.empty()) << c.value;
    EXPECT_EQ(closed, wasOpen ? c.closed : "untouched") << c.value;
  }
}

}  // namespace
}  // namespace parvane::css
