#include "css/value_closing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "css/declarations.h"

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

// What closing is for: a declaration written after the value stays out of it. Random values made
// of the fragments that open, close or hide brackets, strings and comments are written as
// "a:<value>;b:c", the value as it is when it is reported closed, else closed: the declaration
// list must read back as the two declarations, the first holding exactly what was written.
TEST(CloseOpenValue, TextWrittenAfterTheValueStaysOutOfIt) {
  const std::vector<std::string> fragments = {
      "(",   ")",    "[",   "]",  "{",  "}",  "'",     "\"",    "\\", "/",    "*",
      "/*",  "*/",   "\n",  "\r", "\f", " ",  "a",     "1",     "#",  "url(", "URL(",
      "uRl", "(",    "l(",  "u",  "r",  "f(", "'a'",   "\"b\"", ",",  "\\'",  "\xC3\xA9",
      "!",   "<!--", "-->", "%",  "@",  ":",  "\\31 ", "\\(",   "'(", "\")",
  };
  std::mt19937 random(2027);
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
  std::uniform_int_distribution<int> length(1, 12);
  for (int round = 0; round < 40000; ++round) {
    std::string value;
    for (int n = length(random); n > 0; --n) value += fragments[pick(random)];
    std::string closed;
    std::string written = closeOpenValue(value, closed) ? closed : value;
    std::string list = "a:" + written + ";b:c";
    DeclarationParser parser = parseDeclarations(list);
    std::vector<std::pair<std::string, std::string>> read;
    while (std::optional<DeclarationItem> item = parser.next()) {
      const Declaration* declaration = std::get_if<Declaration>(&*item);
      if (!declaration) {
        const auto& error = std::get<DeclarationError>(*item);
        if (!error.declaration) continue;
        declaration = &*error.declaration;
      }
      read.emplace_back(std::string(declaration->name.view()), std::string(declaration->value));
    }
    ASSERT_EQ(read.size(), 2u) << list;
    EXPECT_EQ(read[0].second, written) << list;
    EXPECT_EQ(read[1], (std::pair<std::string, std::string>("b", "c"))) << list;
  }
}

}  // namespace
}  // namespace parvane::css
