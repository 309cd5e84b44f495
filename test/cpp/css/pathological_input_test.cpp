// Inputs built to exhaust a careless parser: deep nesting, unterminated constructs, NULs. Each
// must parse to the end without crashing; the checks pin down what is kept.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "css/declarations.h"
#include "css/stylesheet.h"
#include "css/tokenizer.h"

namespace parvane::css {
namespace {

constexpr std::size_t kDepth = 1'000'000;

std::size_t itemCount(std::string_view text) {
  std::size_t count = 0;
  DeclarationParser parser = parseDeclarations(text);
  while (parser.next()) ++count;
  return count;
}

TEST(PathologicalInput, DeeplyNestedBrackets) {
  for (char open : {'(', '[', '{'}) {
    std::string brackets(kDepth, open);
    ParsedStylesheet sheet = parseStylesheet(brackets, StylesheetOptions{.keepAtRules = true});
    EXPECT_EQ(sheet.declarations.size(), 0u) << open;
    EXPECT_LE(sheet.rules.size(), 1u) << open;
    EXPECT_EQ(itemCount(brackets), 1u) << open;

    std::string inValue = "h1 { a: " + brackets;
    sheet = parseStylesheet(inValue, StylesheetOptions{});
    ASSERT_EQ(sheet.declarations.size(), 1u) << open;
    EXPECT_EQ(sheet.declarations[0].value.size(), kDepth + 1) << open;

    std::string inAtRule = "@media x { " + brackets;
    sheet = parseStylesheet(inAtRule, StylesheetOptions{.keepAtRules = true});
    // Every bracket left open is closed, then the block, and a space follows.
    EXPECT_EQ(sheet.atRuleText->size(), inAtRule.size() + kDepth + 2) << open;
  }
}

TEST(PathologicalInput, ManyClosingAndSeparatorTokens) {
  for (char c : {')', ']', '}', ';', ','}) {
    std::string text(kDepth, c);
    EXPECT_TRUE(parseStylesheet(text + "h1{a:b}", StylesheetOptions{}).rules.size() <= 1) << c;
    itemCount(text);
  }
  std::string nestedRules;
  for (int i = 0; i < 100000; ++i) nestedRules += "a b{";
  EXPECT_EQ(parseStylesheet(nestedRules, StylesheetOptions{}).rules.size(), 1u);
}

TEST(PathologicalInput, UnterminatedConstructs) {
  struct Case {
    std::string_view css;
    std::size_t rules;
    std::size_t declarations;
  };
  const Case cases[] = {
      {"h1 { a: 'open", 1, 1},
      {"h1 { a: \"open\\", 1, 1},
      {"h1 { a: url(open", 1, 1},
      {"h1 { a: url(x y", 1, 1},
      {"h1 { a: b /* open", 1, 1},
      {"/* h1 { a: b }", 0, 0},
      {"h1 'open { a: b }", 0, 0},
      {"h1 { a: b \\", 1, 1},
      {"@media 'x", 0, 0},
      {"h1 { a: b !", 1, 1},
      {"\\", 0, 0},
      {"h1 { a: #", 1, 1},
  };
  for (const Case& c : cases) {
    ParsedStylesheet sheet = parseStylesheet(c.css, StylesheetOptions{});
    EXPECT_EQ(sheet.rules.size(), c.rules) << c.css;
    EXPECT_EQ(sheet.declarations.size(), c.declarations) << c.css;
  }
}

TEST(PathologicalInput, NulBytes) {
  std::string css("h\0{a\0:b\0;c:'\0'}", 15);
  ParsedStylesheet sheet = parseStylesheet(css, StylesheetOptions{});
  ASSERT_EQ(sheet.rules.size(), 1u);
  EXPECT_EQ(sheet.rules[0].selectorText, std::string_view("h\0", 2));
  ASSERT_EQ(sheet.declarations.size(), 2u);
  EXPECT_EQ(sheet.declarations[0].name, "a\xEF\xBF\xBD");
  EXPECT_EQ(sheet.declarations[0].value, std::string_view("b\0", 2));
  EXPECT_EQ(sheet.declarations[1].value, std::string_view("'\0'", 3));

  std::string nuls(1000, '\0');
  Tokenizer tokens(nuls);
  std::size_t count = 0;
  while (tokens.next()) ++count;
  EXPECT_EQ(count, 1u);
}

TEST(PathologicalInput, LongNumbersAndEscapes) {
  std::string digits(100000, '9');
  const std::string numbers =
      digits + "e-99999999999999999999 " + digits + ".5e+99999999999999999999";
  Tokenizer tokens(numbers);
  std::optional<Token> huge = tokens.next();
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(huge->kind, TokenKind::Number);
  tokens.next();
  std::optional<Token> infinite = tokens.next();
  ASSERT_TRUE(infinite.has_value());
  EXPECT_TRUE(std::isinf(infinite->value));

  std::string escapes;
  for (int i = 0; i < 100000; ++i) escapes += "\\1F600 ";
  ParsedStylesheet sheet = parseStylesheet("h1{" + escapes + ":x}", StylesheetOptions{});
  ASSERT_EQ(sheet.declarations.size(), 1u);
  EXPECT_EQ(sheet.declarations[0].name.size(), 400000u);
}

// Each level of a nested list under a list doubles the selectors, and each "&" written twice
// doubles their length: thirty levels would resolve to gigabytes of selector text. The rules
// that would grow the rule beyond a bounded multiple of its own text are skipped; the shallow
// ones are still read.
TEST(PathologicalInput, NestingThatMultipliesSelectors) {
  for (std::string_view level : {".a, .b {", "& & {"}) {
    std::string css = ".r { color: red; ";
    for (int i = 0; i < 30; ++i) css.append(level).append(" margin: 0; ");
    css.append(30, '}').push_back('}');
    ParsedStylesheet sheet = parseStylesheet(css, StylesheetOptions{.resolveNesting = true});
    std::size_t selectorBytes = 0;
    for (const StyleRule& rule : sheet.rules) selectorBytes += rule.selectorText.size();
    EXPECT_GE(sheet.rules.size(), 3u) << level;
    EXPECT_LT(sheet.rules.size(), 30u) << level;
    EXPECT_LE(selectorBytes, 256 + 2 * 64 * css.size()) << level;
  }
}

}  // namespace
}  // namespace parvane::css
