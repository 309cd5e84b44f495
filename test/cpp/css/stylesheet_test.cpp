/*
 * Pins down what parseStylesheet returns: the style rules with their declarations, the text of the
 * at-rules it keeps, and how the options change both. Most tests run a table of short sheets.
 * Plain rules are flattened to strings by describe, so one comparison covers selectors,
 * declarations and their order. Kept at-rules are compared as exact text, including the space that
 * follows each. The last tests look at the storage behind the result: the shared declaration list,
 * the views into the source and the reserved capacity.
 */
#include "css/stylesheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parvane::css {
namespace {

// One line per rule: "[selector text]" followed by "(name:value)" for each declaration.
std::vector<std::string> describe(const ParsedStylesheet& sheet) {
  std::vector<std::string> out;
  for (const StyleRule& rule : sheet.rules) {
    std::string line = "[" + std::string(rule.selectorText) + "]";
    // A rule holds only a range of indexes, so its declarations have to be fetched through the
    // sheet.
    for (const Declaration& d : sheet.declarationsOf(rule)) {
      line += "(" + std::string(d.name.view()) + ":" + std::string(d.value) + ")";
    }
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> rulesOf(std::string_view css) {
  return describe(parseStylesheet(css, StylesheetOptions{}));
}

struct Case {
  std::string_view css;
  std::vector<std::string> rules;
};

TEST(ParseStylesheet, StyleRules) {
  // Whitespace before a selector is dropped, but what stands before the `{` stays, and a value
  // runs from just after its colon, spaces included. Only a `{` outside brackets starts a block:
  // in `a:not([x]{) { d: e }` the first brace opens inside the parenthesis and takes in the rest,
  // so no rule comes out. A stray `}` or `;` between rules joins the next selector. A prelude that
  // begins like a custom property, `--x:`, loses its whole block.
  const Case cases[] = {
      {"", {}},
      {"h1{color:red}", {"[h1](color:red)"}},
      {"  h1 , h2  { a: b }", {"[h1 , h2  ](a: b )"}},
      {"{ color: red }", {"[](color: red )"}},
      {"h1 { }", {"[h1 ]"}},
      {"h1 color: red; h2 { x: y }", {"[h1 color: red; h2 ](x: y )"}},
      {"<!-- h1 { color: red } -->", {"[h1 ](color: red )"}},
      {"h1 { color: red", {"[h1 ](color: red)"}},
      {"h1", {}},
      {"h1 {a:b} h2", {"[h1 ](a:b)"}},
      {"h1 { p { color: blue } color: red }", {"[h1 ](color: red )"}},
      {"h1 { a: b; @media x { c: d } e: f }", {"[h1 ](a: b)(e: f )"}},
      {"h1 { a: (}) ; b: c } h2 {}", {"[h1 ](a: (}) )(b: c )", "[h2 ]"}},
      {"/* c */ h1 /* d */ { a: b }", {"[h1 /* d */ ](a: b )"}},
      {"a[x='{'] { b: c }", {"[a[x='{'] ](b: c )"}},
      {"a:is(b, c) { d: e }", {"[a:is(b, c) ](d: e )"}},
      {"a:not([x]{) { d: e }", {}},
      {"h1 { a: b } } h2 { c: d }", {"[h1 ](a: b )", "[} h2 ](c: d )"}},
      {"h1 { a: b } ; h2 { c: d }", {"[h1 ](a: b )", "[; h2 ](c: d )"}},
      {"--x: y { a: b } h1 { c: d }", {"[h1 ](c: d )"}},
      {"--x : y { a: b } h1 { c: d }", {"[h1 ](c: d )"}},
      {"--x { a: b }", {"[--x ](a: b )"}},
      {"--x: y", {}},
      {"h1 { a: b; } h2 { c: d; e: f }", {"[h1 ](a: b)", "[h2 ](c: d)(e: f )"}},
  };
  for (const Case& c : cases) EXPECT_EQ(rulesOf(c.css), c.rules) << c.css;
}

TEST(ParseStylesheet, AtRulesAreDroppedByDefault) {
  // The unclosed parenthesis in `@media (x {` takes in everything up to the end. An `@` followed
  // by a space names no at-rule, so it becomes part of an ordinary selector.
  const Case cases[] = {
      {"@media print { h1 { color: red } }", {}},
      {"@media print { h1 { color: red } } h2 { a: b }", {"[h2 ](a: b )"}},
      {"@import url(x.css); h1 { a: b }", {"[h1 ](a: b )"}},
      {"@charset 'utf-8'; h1 { color: red }", {"[h1 ](color: red )"}},
      {"@CHARSET 'utf-8'; h1 { color: red }", {"[h1 ](color: red )"}},
      {"h1 { a: b } @charset 'utf-8'; h2 { c: d }", {"[h1 ](a: b )", "[h2 ](c: d )"}},
      {"@media (x { h1 { a: b } }", {}},
      {"@media print { h1 { color: red }", {}},
      {"@ h1 { a: b }", {"[@ h1 ](a: b )"}},
  };
  for (const Case& c : cases) EXPECT_EQ(rulesOf(c.css), c.rules) << c.css;
}

TEST(ParseStylesheet, AtRuleText) {
  struct AtRuleCase {
    std::string_view css;
    std::string_view kept;
  };
  // What the end of the text leaves open is closed from the inside out: `f(1, [2` within two
  // blocks gets `])}}`. In `content:'\'` the second quote is escaped, so the string still needs
  // its own quote before the braces. A final backslash gets a line break first, since it would
  // otherwise escape the added `}`. Names are compared and written with escapes decoded, so `@\6d
  // edia` comes out as `@media`.
  const AtRuleCase cases[] = {
      {"", ""},
      {"h1 { a: b }", ""},
      {"h1{color:red}@media print{h1{color:blue}}", "@media print{h1{color:blue}} "},
      {"@font-face { font-family: F; src: url(f.woff) }",
       "@font-face { font-family: F; src: url(f.woff) } "},
      {"@MEDIA print { }", "@MEDIA print { } "},
      {"@import url(x.css); @media print { p { x: y } }", "@media print { p { x: y } } "},
      {"@media a{} @media b{}", "@media a{} @media b{} "},
      {"@media a /* c */ { /* d */ x { y: z } }", "@media a /* c */ { /* d */ x { y: z } } "},
      {"@media a { @supports b { c { d: e } } }", "@media a { @supports b { c { d: e } } } "},
      {"@media print { a { b: c }", "@media print { a { b: c }} "},
      {"@media print { a { b: c", "@media print { a { b: c}} "},
      {"@media x{a{b:f(1, [2", "@media x{a{b:f(1, [2])}} "},
      {"@media x{a{content:\"}", "@media x{a{content:\"}\"}} "},
      {"@media x{a{content:'\\'", "@media x{a{content:'\\''}} "},
      {"@media x{a{b:c /* {", "@media x{a{b:c /* {*/}} "},
      {"@media x{a{b:c\\", "@media x{a{b:c\\\n}} "},
      {"@charset 'x'; @media a{}", "@media a{} "},
      {"h1{} @charset 'x'; @media a{}", "@media a{} "},
      {"@charset 'x' { y } @media a{}", "@media a{} "},
      {"h1{} @charset 'x' { y }", "@charset 'x' { y } "},
      {"@\\6d edia x{}", "@media x{} "},
      {"@page :first { margin: 0 }", "@page :first { margin: 0 } "},
      {"h1 { @media x { a: b } }", ""},
  };
  for (const AtRuleCase& c : cases) {
    ParsedStylesheet sheet = parseStylesheet(c.css, StylesheetOptions{.keepAtRules = true});
    // The text is present, though possibly empty, whenever at-rules are kept; it is absent only
    // when they are not, as the check after the loop shows.
    ASSERT_TRUE(sheet.atRuleText.has_value()) << c.css;
    EXPECT_EQ(*sheet.atRuleText, c.kept) << c.css;
  }
  EXPECT_FALSE(parseStylesheet("@media a{}", StylesheetOptions{}).atRuleText.has_value());
}

TEST(ParseStylesheet, KeepsOnlyTheListedAtRules) {
  // The last @media sits inside a style rule. Nesting is not resolved here, so it is not kept even
  // when media is listed.
  const std::string css =
      "@media a{} @font-face{f:g} @MEDIA b{} @-webkit-keyframes k{} @keyframes l{} "
      "@--x-keyframes m{} @supports c{} h1{x{@media d{e:f}}}";
  struct NamesCase {
    std::vector<std::string> names;
    std::string kept;
  };
  // Listed names match in any case. An unprefixed name also covers its prefixed forms, but a
  // prefixed name covers only itself.
  const NamesCase cases[] = {
      {{"media"}, "@media a{} @MEDIA b{} "},
      {{"Font-Face", "supports"}, "@font-face{f:g} @supports c{} "},
      // A vendor prefix is a dash, a name and a dash; "--x-" is no prefix.
      {{"keyframes"}, "@-webkit-keyframes k{} @keyframes l{} "},
      {{"-webkit-keyframes"}, "@-webkit-keyframes k{} "},
      {{"page"}, ""},
  };
  for (const NamesCase& c : cases) {
    ParsedStylesheet sheet = parseStylesheet(
        css, StylesheetOptions{.keepAtRules = true, .keptAtRuleNames = AtRuleNames(c.names)});
    // Comparing the optional itself makes an absent text fail even where the expected text is
    // empty.
    EXPECT_EQ(sheet.atRuleText, c.kept) << c.names[0];
    EXPECT_EQ(sheet.rules.size(), 1u) << c.names[0];
  }
}

TEST(ParseStylesheet, KeepsFlattenedNestedAtRulesOnlyWhenAllAreListed) {
  const std::string css = ".a{@media p{color:red} @supports (x:y){@media q{margin:0}}}";
  // "absent" tells a missing text from an empty one.
  auto kept = [&](std::vector<std::string> names) {
    return parseStylesheet(css, StylesheetOptions{.keepAtRules = true,
                                                  .keptAtRuleNames = AtRuleNames(names),
                                                  .resolveNesting = true})
        .atRuleText.value_or("absent");
  };
  // The second @media is listed too, but it stands inside @supports, which is not, and so the
  // whole branch goes.
  EXPECT_EQ(kept({"media"}), "@media p{.a{color: red}} ");
  EXPECT_EQ(kept({"media", "supports"}),
            "@media p{.a{color: red}} @supports (x:y){@media q{.a{margin: 0}}} ");
  // Here the outer @supports is listed and the @media within it is not, which leaves nothing to
  // keep.
  EXPECT_EQ(kept({"supports"}), "");
}

TEST(ParseStylesheet, AmpersandStandsForTheWholeParentList) {
  struct NestingCase {
    std::string_view css;
    std::vector<std::string_view> selectors;
  };
  // A single parent is written in place of `&` as it stands, while a parent list is wrapped in
  // `:is()`. That gives every branch the specificity of the strongest one: with `.a, #b` even the
  // `.a` branch counts as an id. Writing out `.a p, #b p` instead would change which rule wins. A
  // nested selector without `&` is put after the parent.
  const NestingCase cases[] = {
      {".a{& p{x:y}}", {".a", ".a p"}},
      {".a .b{& p, > q{x:y}}", {".a .b", ".a .b p, .a .b > q"}},
      {".a, .b{& p, q{x:y}}", {".a, .b", ":is(.a, .b) p, :is(.a, .b) q"}},
      {".a, #b{& p{x:y}}", {".a, #b", ":is(.a, #b) p"}},
      {".a, #b{p &{x:y}}", {".a, #b", "p :is(.a, #b)"}},
      {".a, #b{> p{x:y}}", {".a, #b", ":is(.a, #b) > p"}},
  };
  for (const NestingCase& c : cases) {
    ParsedStylesheet sheet = parseStylesheet(c.css, StylesheetOptions{.resolveNesting = true});
    std::vector<std::string_view> selectors;
    for (const StyleRule& rule : sheet.rules) selectors.push_back(rule.selectorText);
    EXPECT_EQ(selectors, c.selectors) << c.css;
  }
}

TEST(ParseStylesheet, OptionsDecideWhatIsRecorded) {
  struct OptionCase {
    bool inlineStyleTags;
    bool keepAtRules;
    std::size_t rules;
    std::size_t declarations;
    std::optional<std::string> kept;
  };
  // Style rules go unrecorded only when at-rules are kept and style tags are not inlined; either
  // setting alone still records h1.
  const OptionCase cases[] = {
      {true, false, 1, 1, std::nullopt},
      {true, true, 1, 1, "@media x{y{z:w}} "},
      {false, false, 1, 1, std::nullopt},
      {false, true, 0, 0, "@media x{y{z:w}} "},
  };
  for (const OptionCase& c : cases) {
    ParsedStylesheet sheet = parseStylesheet(
        "h1{a:b}@media x{y{z:w}}",
        StylesheetOptions{.keepAtRules = c.keepAtRules, .inlineStyleTags = c.inlineStyleTags});
    EXPECT_EQ(sheet.rules.size(), c.rules) << c.inlineStyleTags << c.keepAtRules;
    EXPECT_EQ(sheet.declarations.size(), c.declarations) << c.inlineStyleTags << c.keepAtRules;
    EXPECT_EQ(sheet.atRuleText, c.kept) << c.inlineStyleTags << c.keepAtRules;
  }
}

TEST(ParseStylesheet, RulesShareOneDeclarationList) {
  ParsedStylesheet sheet = parseStylesheet("a{b:c;d:e} f{} g{bad;h:i}", StylesheetOptions{});
  // Ranges are half open, and an empty rule gets start equal to end: a has 0 to 2, f has 2 to 2.
  // `bad` has no colon and adds no entry, so g has just 2 to 3.
  ASSERT_EQ(sheet.rules.size(), 3u);
  EXPECT_EQ(sheet.declarations.size(), 3u);
  EXPECT_EQ(sheet.rules[0].declarationRange.start, 0u);
  EXPECT_EQ(sheet.rules[0].declarationRange.end, 2u);
  EXPECT_EQ(sheet.rules[1].declarationRange.start, 2u);
  EXPECT_EQ(sheet.rules[1].declarationRange.end, 2u);
  EXPECT_EQ(sheet.rules[2].declarationRange.start, 2u);
  EXPECT_EQ(sheet.rules[2].declarationRange.end, 3u);
}

TEST(ParseStylesheet, TextsAreViewsIntoTheCss) {
  // The sheet points into this string, which must therefore outlive it and stay unchanged.
  std::string css = "h1 { color: red }";
  ParsedStylesheet sheet = parseStylesheet(css, StylesheetOptions{});
  ASSERT_EQ(sheet.rules.size(), 1u);
  EXPECT_EQ(sheet.rules[0].selectorText.data(), css.data());
  EXPECT_EQ(sheet.declarations[0].name.view().data(), css.data() + 5);
  // The colon is at offset 10, so the value starts at 11, on the space before `red`.
  EXPECT_EQ(sheet.declarations[0].value.data(), css.data() + 11);
}

TEST(ParseStylesheet, ListsArePresizedFromTheTextLength) {
  struct CapacityCase {
    std::size_t length;
    std::size_t declarations;
    std::size_t rules;
  };
  // The expected declaration count is the length over 30, with a half rounded up and at least 1;
  // the rule count is a third of that, rounded down and at least 1. For 975 bytes, 32.5 becomes 33
  // and then 11.
  const CapacityCase cases[] = {
      {0, 1, 1}, {45, 2, 1}, {600, 20, 6}, {1005, 34, 11}, {975, 33, 11}, {3000, 100, 33},
  };
  for (const CapacityCase& c : cases) {
    // Spaces alone yield no rules or declarations, so neither list can grow past what was
    // reserved.
    std::string css(c.length, ' ');
    ParsedStylesheet sheet = parseStylesheet(css, StylesheetOptions{});
    EXPECT_EQ(sheet.declarations.capacity(), c.declarations) << c.length;
    EXPECT_EQ(sheet.rules.capacity(), c.rules) << c.length;
  }
}

}  // namespace
}  // namespace parvane::css
