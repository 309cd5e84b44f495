/*
 * Pins down the tokens that Tokenizer yields, the decoded text they carry and how its position
 * moves. A table compares the diagnostic form of whole token runs. The remaining tests check that
 * text is a view into the input unless an escape had to be decoded, that token ranges cover the
 * input without gaps, that copying a tokenizer saves its place, and that skipToken advances as
 * next does.
 */
#include "css/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/token_diagnostic.h"

namespace parvane::css {
namespace {

std::vector<std::string> diagnostics(std::string_view css) {
  std::vector<std::string> out;
  // next also returns whitespace and comments, so they appear in the expected lists.
  Tokenizer tokenizer(css);
  while (auto token = tokenizer.next()) out.push_back(diagnosticForm(*token));
  return out;
}

TEST(Tokenizer, TokenKindsAndPayloads) {
  struct Case {
    std::string_view css;
    std::vector<std::string> tokens;
  };
  // An escape that is zero, a surrogate or above 10FFFF decodes to U+FFFD, as does a NUL in the
  // input. The NUL case passes its length because a plain literal would end there, and its
  // expected text is split so that b is not read as part of the hex escape. int_value is clamped
  // to 2147483647 and is absent once a number has a fraction or exponent. A newline ends an open
  // string as BadString and comes back as whitespace.
  const Case cases[] = {
      {"red", {"Ident(\"red\")"}},
      {"@media", {"AtKeyword(\"media\")"}},
      {"#a1 #1a", {"IDHash(\"a1\")", "WhiteSpace(\" \")", "Hash(\"1a\")"}},
      {"'a\"b'", {"QuotedString(\"a\\\"b\")"}},
      {"url( a.png )", {"UnquotedUrl(\"a.png\")"}},
      {"url(\"a\")", {"Function(\"url\")", "QuotedString(\"a\")", "CloseParenthesis"}},
      {"URL(  'a')",
       {"Function(\"URL\")", "WhiteSpace(\" \")", "QuotedString(\"a\")", "CloseParenthesis"}},
      {"url(a b)", {"BadUrl(\"a b\")"}},
      {"url(a(b)", {"BadUrl(\"a(b\")"}},
      {"url(a\\)b", {"UnquotedUrl(\"a)b\")"}},
      {"*", {"Delim('*')"}},
      {"'", {"QuotedString(\"\")"}},
      {"\\'", {"Ident(\"'\")"}},
      {"1", {"Number { has_sign: false, value: 1.0, int_value: Some(1) }"}},
      {"+1.5", {"Number { has_sign: true, value: 1.5, int_value: None }"}},
      {"-2e3", {"Number { has_sign: true, value: -2000.0, int_value: None }"}},
      {"50%", {"Percentage { has_sign: false, unit_value: 0.5, int_value: Some(50) }"}},
      {"10px", {"Dimension { has_sign: false, value: 10.0, int_value: Some(10), unit: \"px\" }"}},
      {"1e", {"Dimension { has_sign: false, value: 1.0, int_value: Some(1), unit: \"e\" }"}},
      {"99999999999",
       {"Number { has_sign: false, value: 99999999999.0, int_value: "
        "Some(2147483647) }"}},
      {"1e999", {"Number { has_sign: false, value: inf, int_value: None }"}},
      {"1e-999", {"Number { has_sign: false, value: 0.0, int_value: None }"}},
      {" \t\n", {"WhiteSpace(\" \\t\\n\")"}},
      {"/* x */", {"Comment(\" x \")"}},
      {"/* x", {"Comment(\" x\")"}},
      {":;,", {"Colon", "Semicolon", "Comma"}},
      {"~=|=^=$=*=", {"IncludeMatch", "DashMatch", "PrefixMatch", "SuffixMatch", "SubstringMatch"}},
      {"<!---->", {"CDO", "CDC"}},
      {"f(", {"Function(\"f\")"}},
      {"([{}])",
       {"ParenthesisBlock", "SquareBracketBlock", "CurlyBracketBlock", "CloseCurlyBracket",
        "CloseSquareBracket", "CloseParenthesis"}},
      {"'a\nb'", {"BadString(\"a\")", "WhiteSpace(\"\\n\")", "Ident(\"b\")", "QuotedString(\"\")"}},
      {"\\\n", {"Delim('\\\\')", "WhiteSpace(\"\\n\")"}},
      {"-->-x-", {"CDC", "Ident(\"-x-\")"}},
      {"\\31 a", {"Ident(\"1a\")"}},
      {"a\\", {"Ident(\"a\xEF\xBF\xBD\")"}},
      {std::string_view("a\0b", 3),
       {"Ident(\"a\xEF\xBF\xBD"
        "b\")"}},
      {"\\0 \\D800 \\110000", {"Ident(\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\")"}},
      {"'a\\\nb\\", {"QuotedString(\"ab\")"}},
  };
  for (const Case& c : cases) EXPECT_EQ(diagnostics(c.css), c.tokens) << c.css;
}

TEST(Tokenizer, TextsAreViewsUnlessDecoded) {
  // The escapes \63 and \79 stand for c and y; the o after \63 is no hex digit and so ends it.
  // Only the two tokens with escapes need text of their own.
  std::string css = "color \\63olor 'x' 'x\\79'";
  Tokenizer tokenizer(css);
  std::vector<Token> tokens;
  while (auto token = tokenizer.nextSignificant()) tokens.push_back(*token);
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_FALSE(tokens[0].text.isDecoded());
  EXPECT_EQ(tokens[0].text.view().data(), css.data());
  EXPECT_TRUE(tokens[1].text.isDecoded());
  EXPECT_EQ(tokens[1].text, "color");
  EXPECT_FALSE(tokens[2].text.isDecoded());
  EXPECT_TRUE(tokens[3].text.isDecoded());
  EXPECT_EQ(tokens[3].text, "xy");
}

TEST(Tokenizer, TokensCarryTheirSourceRange) {
  std::string_view css = "a { b: url(c) }";
  Tokenizer tokenizer(css);
  // A gap or overlap between neighbouring ranges would make the joined slices differ from the
  // input.
  std::string rebuilt;
  while (auto token = tokenizer.next()) rebuilt += tokenizer.slice(token->start, token->end);
  EXPECT_EQ(rebuilt, css);
}

TEST(Tokenizer, CopiesSaveAndRestorePositions) {
  Tokenizer tokenizer("a b");
  Tokenizer saved = tokenizer;
  EXPECT_EQ(tokenizer.nextSignificant()->text, "a");
  // peek leaves the position alone: it sees the space that nextSignificant then passes over.
  EXPECT_EQ(tokenizer.peek()->kind, TokenKind::WhiteSpace);
  EXPECT_EQ(tokenizer.nextSignificant()->text, "b");
  EXPECT_FALSE(tokenizer.next().has_value());
  tokenizer = saved;
  EXPECT_EQ(tokenizer.nextSignificant()->text, "a");
}

TEST(Tokenizer, SkipTokenMovesLikeNext) {
  std::string_view css = "a\\62 c url(x\\)) 'q\\\nr' 1.5e3em /* c */ #h <!-- --> @x f( u";
  Tokenizer full(css);
  Tokenizer skipping(css);
  // Both tokenizers advance in step, and positions are compared after each token, so a skip that
  // ends one byte off shows at the token that caused it.
  while (auto token = full.next()) {
    EXPECT_EQ(skipping.skipToken(), token->kind);
    EXPECT_EQ(skipping.position(), full.position());
  }
  EXPECT_FALSE(skipping.skipToken().has_value());
}

}  // namespace
}  // namespace parvane::css
