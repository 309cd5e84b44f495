/*
 * Follows the rules that cannot be written into a style attribute, from recognising their
 * selectors to the text kept for them. The first tests split selector lists and classify single
 * selectors. The later ones parse whole sheets and compare the kept text, which holds such rules,
 * at-rules and imports as the options ask. Another rewrites a selector as if its dynamic states
 * were active.
 */
#include "css/uninlinable_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "css/selector_text.h"
#include "css/stylesheet.h"

namespace parvane::css {
namespace {

TEST(SplitSelectorList, SplitsAtTopLevelCommasOnly) {
  using List = std::vector<std::string_view>;
  // The parentheses around List keep the commas in its braces from splitting the macro's
  // arguments.
  EXPECT_EQ(splitSelectorList(" a , b:is(c, d) "), (List{"a", "b:is(c, d)"}));
  EXPECT_EQ(splitSelectorList("[title=\"x,y\"], /* , */ e"),
            (List{"[title=\"x,y\"]", "/* , */ e"}));
  EXPECT_EQ(splitSelectorList("a,,b"), (List{"a", "", "b"}));
  EXPECT_EQ(splitSelectorList("a:not(b, c"), (List{"a:not(b, c"}));
}

TEST(UninlinableSelector, PseudoElementsAndDynamicPseudoClasses) {
  struct Case {
    const char* selector;
    bool uninlinable;
  };
  // A dynamic pseudo-class counts inside `:is()` but not inside `:not()`, and the quoted `:hover`
  // in an attribute value is only text.
  const Case cases[] = {
      {"a:hover", true},
      {"A:HOVER", true},
      {"input:focus", true},
      {".b:focus-within .c", true},
      {"a:visited", true},
      {"#x:target", true},
      {"p::before", true},
      {"input::placeholder", true},
      {"p:first-letter", true},
      {"input:-ms-input-placeholder", true},
      {"p::-webkit-scrollbar", true},
      {":is(a:hover) b", true},
      {"a:not(:hover)", false},
      {"a:not(.x, :focus):hover", true},
      {"p:first-child", false},
      {"a:link", false},
      {"input:checked", false},
      {"[data-x=\":hover\"]", false},
      {"p", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isUninlinableSelector(c.selector), c.uninlinable) << c.selector;
  }
}

std::string keptText(std::string_view css, StylesheetOptions options) {
  ParsedStylesheet sheet = parseStylesheet(css, options);
  if (!sheet.atRuleText) return "<none>";
  // Imports are held apart from the other kept text and go first, since CSS ignores an @import
  // that follows style rules.
  return sheet.importText + *sheet.atRuleText;
}

TEST(UninlinableRules, KeptInSourceOrderBesideAtRules) {
  constexpr std::string_view css =
      "a:hover, p { color: blue ; margin:0 !important } @media print{p{x:y}} "
      "p::before{content:'*'} p{color:red} @import 'x.css';";
  EXPECT_EQ(keptText(css, {}), "<none>");
  // Only the list members that cannot be inlined are kept, so `p` drops out of `a:hover, p`.
  // Declarations are rewritten as `name: value` without stray spaces.
  EXPECT_EQ(keptText(css, {.keepUninlinable = true}),
            "a:hover{color: blue;margin: 0 !important} p::before{content: '*'} ");
  EXPECT_EQ(keptText(css, {.keepAtRules = true, .keepUninlinable = true}),
            "a:hover{color: blue;margin: 0 !important} @media print{p{x:y}} "
            "p::before{content: '*'} ");
  // A declaration that is already important does not get a second `!important`.
  EXPECT_EQ(keptText(css, {.keepUninlinable = true, .importantUninlinable = true}),
            "a:hover{color: blue !important;margin: 0 !important} "
            "p::before{content: '*' !important} ");
}

TEST(UninlinableRules, StyleRulesStillRecorded) {
  ParsedStylesheet sheet =
      parseStylesheet("a:hover, p{color:blue} p{margin:0}", {.keepUninlinable = true});
  ASSERT_EQ(sheet.rules.size(), 2u);
  // The kept copy does not replace the record: the whole rule, `a:hover` included, is still listed
  // with its declaration.
  EXPECT_EQ(sheet.declarationsOf(sheet.rules[0]).size(), 1u);
  // With at-rules kept and style elements not inlined no rule is recorded, yet :hover is kept.
  ParsedStylesheet keptOnly =
      parseStylesheet("a:hover{color:blue} p{margin:0}",
                      {.keepAtRules = true, .inlineStyleTags = false, .keepUninlinable = true});
  EXPECT_TRUE(keptOnly.rules.empty());
  EXPECT_TRUE(keptOnly.declarations.empty());
  EXPECT_EQ(keptOnly.atRuleText, "a:hover{color: blue} ");
}

TEST(UninlinableRules, SelectorInReaderState) {
  struct Case {
    std::string_view selector;
    std::optional<std::string_view> inState;
  };
  // `:is(*, ._)` matches any element through `*`, yet has the specificity of the class `._`, the
  // same as the pseudo-class it replaces, so the cascade does not shift. States inside `:not()`
  // stay as written, and a pseudo-element gives no result.
  const Case cases[] = {
      {"a:hover", "a:is(*, ._)"},
      {"A:HOVER > b:focus-within", "A:is(*, ._) > b:is(*, ._)"},
      {".x:not(:hover):focus", ".x:not(:hover):is(*, ._)"},
      {"p:first-child", "p:first-child"},
      {"a:hover::before", std::nullopt},
      {"a:before", std::nullopt},
      {"input:-ms-input-placeholder", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selectorInReaderState(c.selector), c.inState) << c.selector;
  }
}

TEST(KeptImports, OpenTheKeptTextAsWritten) {
  constexpr std::string_view css =
      "@charset \"utf-8\"; @import url(https://fonts.example/a.css); a:hover{color:blue} "
      "@IMPORT 'print.css' print; @media print{a{x:y}} @import \"late.css\"\n";
  // @charset is left out, and the last import, which ends without a semicolon, gets one.
  EXPECT_EQ(keptText(css, {.keepImports = true}),
            "@import url(https://fonts.example/a.css); @IMPORT 'print.css' print; "
            "@import \"late.css\"; ");
  EXPECT_EQ(keptText(css, {.keepAtRules = true, .keepUninlinable = true, .keepImports = true}),
            "@import url(https://fonts.example/a.css); @IMPORT 'print.css' print; "
            "@import \"late.css\"; a:hover{color: blue} @media print{a{x:y}} ");
  EXPECT_EQ(keptText(css, {.keepAtRules = true}), "@media print{a{x:y}} ");
}

}  // namespace
}  // namespace parvane::css
