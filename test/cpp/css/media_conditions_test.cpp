/*
 * Pins down two questions about media query lists and one rewriting of a stylesheet. The questions
 * are whether a list holds on every screen, and whether one list holding guarantees that another
 * does. The rewriting puts a sheet's style rules under a media list and is compared as exact text,
 * line breaks included.
 */
#include "css/media_conditions.h"

#include <gtest/gtest.h>

#include "css/media_scoped_text.h"

namespace parvane::css {
namespace {

TEST(MediaConditions, WhatEveryScreenMatches) {
  // One matching query is enough, as in "print, screen", and an empty list matches too.
  for (std::string_view list :
       {"", "  ", "all", "screen", "only screen", "SCREEN", "print, screen", "/* c */ only  all"}) {
    EXPECT_TRUE(matchesEveryScreen(list)) << list;
  }
  for (std::string_view list :
       {"print", "not screen", "screen and (max-width: 600px)", "(prefers-color-scheme: dark)",
        "only print", "screen and", "screen or print", "tv, speech"}) {
    EXPECT_FALSE(matchesEveryScreen(list)) << list;
  }
}

TEST(MediaConditions, ImplicationByWidthBoundsAndText) {
  struct Case {
    std::string_view given;
    std::string_view needed;
    bool implied;
  };
  // Bounds in px compare as numbers: a width of at most 505px is also at most 650px, but not the
  // reverse. Other conditions, em widths among them, must agree as text apart from case and
  // spacing, so 40em does not imply 41em.
  const Case cases[] = {
      {"only screen and (max-width: 505px)", "only screen and (max-width: 650px)", true},
      {"only screen and (max-width: 650px)", "only screen and (max-width: 505px)", false},
      {"(max-width:480px)", "screen and (max-width: 480px)", true},
      {"(min-width: 700px)", "(min-width: 600px)", true},
      {"(min-width: 600px)", "(min-width: 700px)", false},
      {"(max-width: 600px)", "(min-width: 100px)", false},
      {"(max-width: 600px)", "(max-device-width: 600px)", false},
      {"(max-width: 480px) and (prefers-color-scheme: dark)", "(prefers-color-scheme:dark)", true},
      {"(prefers-color-scheme: dark)", "(prefers-color-scheme: light)", false},
      {"(max-width: 40em)", "(max-width: 41em)", false},
      {"(max-width: 40em)", "(MAX-WIDTH: 40em)", true},
      // Every query of the given list must imply one of the needed.
      {"(max-width: 300px), (max-width: 400px)", "(max-width: 500px)", true},
      {"(max-width: 300px), print", "(max-width: 500px)", false},
      {"print", "print, (max-width: 1px)", true},
      {"print", "screen", false},
      {"all", "screen", true},
      {"screen", "", true},
      {"", "(max-width: 500px)", false},
      // Negated and unknown forms imply only themselves.
      {"not print", "not print", true},
      {"not print", "screen", false},
      {"(max-width: 300px) or (color)", "(max-width: 500px)", false},
      {"((max-width: 300px))", "(max-width: 500px)", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mediaListImplies(c.given, c.needed), c.implied) << c.given << " => " << c.needed;
  }
}

TEST(MediaScopedText, StyleRulesGoInsideAndAtRulesStayBetween) {
  // An at-rule ends the open block and the next style rule starts another, which keeps the source
  // order: p and q share a block, s gets its own.
  EXPECT_EQ(mediaScopedText("p{a:1} q{b:2} @media x{r{c:3}} @import 'y'; s{d:4}", "print"),
            "@media print {\np{a:1}\nq{b:2}\n}\n@media x{r{c:3}}\n@import 'y';\n"
            "@media print {\ns{d:4}\n}\n");
  EXPECT_EQ(mediaScopedText("<!-- p{a:1} -->", "(max-width: 1px)"),
            "@media (max-width: 1px) {\np{a:1}\n}\n");
  EXPECT_EQ(mediaScopedText("", "print"), "");
  // A list that would swallow or close the block stands for none.
  for (std::string_view list : {"x{} p", "a; b", "(max-width: 1px", "'", "a /* b", "x]", "\\{"}) {
    // `not all` matches no device, so the rules stay in the text but do not apply.
    EXPECT_EQ(mediaScopedText("p{a:1}", list), "@media not all {\np{a:1}\n}\n") << list;
  }
}

}  // namespace
}  // namespace parvane::css
