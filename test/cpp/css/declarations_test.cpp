/*
 * Checks the splitting of declaration lists into items and the handling of !important. Parsed
 * items are flattened to short strings so that tables can list the expected output of a whole
 * input, errors included. Importance is tested with fixed values and with random ones, the latter
 * compared with a slower reading written here on top of the tokenizer. That reading serves as the
 * reference for isImportant, importantStripped and isValidValue.
 */
#include "css/declarations.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/ascii_case.h"

#include "css/token_diagnostic.h"

namespace parvane::css {
namespace {

// One line per item: "name|value" for a declaration, the error kind (and payload) otherwise.
std::string describe(const DeclarationItem& item) {
  // The value is printed untrimmed after the bar, so the tables also pin the white space around
  // it.
  if (const Declaration* d = std::get_if<Declaration>(&item)) {
    return std::string(d->name.view()) + "|" + std::string(d->value);
  }
  const DeclarationError& e = std::get<DeclarationError>(item);
  switch (e.kind) {
    case DeclarationError::Kind::UnexpectedToken:
      return "unexpected " + diagnosticForm(*e.token);
    case DeclarationError::Kind::EndOfInput:
      return "end of input";
    case DeclarationError::Kind::InvalidAtRule:
      return "invalid at-rule " + std::string(e.atRuleName.view());
    case DeclarationError::Kind::InvalidQualifiedRule:
      return "invalid qualified rule";
    case DeclarationError::Kind::InvalidValue:
      return "invalid value " + std::string(e.declaration->name.view()) + "|" +
             std::string(e.declaration->value);
    default:
      return "other";
  }
}

// Collects items until the parser returns none; an error is an ordinary item and does not end the
// loop.
std::vector<std::string> items(std::string_view text) {
  std::vector<std::string> out;
  DeclarationParser parser = parseDeclarations(text);
  while (auto item = parser.next()) out.push_back(describe(*item));
  return out;
}

struct Case {
  std::string_view text;
  std::vector<std::string> items;
};

// A value runs from just after the colon to the next semicolon outside blocks, functions, strings
// and url(), with comments and white space kept: "color : red ;" gives " red ". Stray semicolons
// and closing braces between items yield nothing. Constructs still open at the end of the text are
// accepted as they stand.
TEST(ParseDeclarations, ReadsDeclarationsAsWritten) {
  const Case cases[] = {
      {"color: red", {"color| red"}},
      {"color : red ;", {"color| red "}},
      {"COLOR: Red", {"COLOR| Red"}},
      {"color: red !important", {"color| red !important"}},
      {"background: url(a;b); color: red", {"background| url(a;b)", "color| red"}},
      {";;color: red;;", {"color| red"}},
      {"--main: 1px", {"--main| 1px"}},
      {"a:hover { color: blue }", {"a|hover { color: blue }"}},
      {"color: red; }", {"color| red"}},
      {"} color: red", {"color| red"}},
      {"color: red /* c */ ; margin: 0", {"color| red /* c */ ", "margin| 0"}},
      {"/* a */ color /* b */ : red", {"color| red"}},
      {"c\\olor: red", {"color| red"}},
      {"a: (;) b; c: d", {"a| (;) b", "c| d"}},
      {"a: [;]; c: d", {"a| [;]", "c| d"}},
      {"a: 'x;y'; c: d", {"a| 'x;y'", "c| d"}},
      {"a: f(;); c: d", {"a| f(;)", "c| d"}},
      {"a: { ; }; c: d", {"a| { ; }", "c| d"}},
      {"a: (]); c: d", {"a| (])", "c| d"}},
      {"a: url(x", {"a| url(x"}},
      {"a: 'open", {"a| 'open"}},
      {"a: b /* open", {"a| b /* open"}},
  };
  for (const Case& c : cases) EXPECT_EQ(items(c.text), c.items) << c.text;
}

// Each bad item gives one error, and parsing resumes after its semicolon or its curly block.
// "color; margin: 0" reports the end of input because the item is read only as far as its
// semicolon, whereas "*zoom: 1;" reports the semicolon itself.
TEST(ParseDeclarations, RejectsBadItemsAndGoesOn) {
  const Case cases[] = {
      {"@media print { a: b } color: red", {"invalid at-rule media", "color| red"}},
      {"@import 'x'; color: red", {"invalid at-rule import", "color| red"}},
      {"@foo", {"invalid at-rule foo"}},
      {"color red; margin: 0", {"unexpected Ident(\"red\")", "margin| 0"}},
      {"color; margin: 0", {"end of input", "margin| 0"}},
      {"color", {"end of input"}},
      {"color /* c */", {"end of input"}},
      {"*zoom: 1; color: red", {"unexpected Semicolon", "color| red"}},
      {"p { color: blue } color: red", {"unexpected CurlyBracketBlock", "color| red"}},
      {"a b { c: d } e: f", {"unexpected Ident(\"b\")", "e| f"}},
      {"{ a: b } c: d", {"invalid qualified rule", "c| d"}},
      {"12px { a: b } c: d", {"invalid qualified rule", "c| d"}},
      {"1px; a: b", {"unexpected Semicolon", "a| b"}},
      {"'x' y", {"end of input"}},
      {"a 1; b: c",
       {"unexpected Number { has_sign: false, value: 1.0, int_value: Some(1) }", "b| c"}},
      {"a }", {"unexpected CloseCurlyBracket"}},
  };
  for (const Case& c : cases) EXPECT_EQ(items(c.text), c.items) << c.text;
}

TEST(ParseDeclarations, BlockContentsEndAtTheirClosingBrace) {
  std::string_view css = "{ a: b; c d; e: (}) } rest";
  // Reading starts at offset 1, just past the opening brace, as it would for a rule whose brace
  // has already been consumed.
  Tokenizer tokens(css, 1);
  DeclarationParser parser(tokens, DeclarationParser::Input::BlockContents);
  std::vector<std::string> out;
  while (auto item = parser.next()) out.push_back(describe(*item));
  // The brace inside the parentheses belongs to the value of e; only the later one at the outer
  // level closes the block.
  EXPECT_EQ(out, (std::vector<std::string>{"a| b", "unexpected Ident(\"d\")", "e| (}) "}));
  EXPECT_EQ(css.substr(parser.position()), " rest");
  // The parser stays finished after the closing brace and does not go on into the text behind it.
  EXPECT_FALSE(parser.next().has_value());
}

// A plain name and its value point into the source text, so that text must outlive them. In the
// second name the escape \6f stands for "o" and ends at the "l", which is not a hex digit; the
// decoded "color" therefore cannot be a view of the source.
TEST(ParseDeclarations, NamesAreViewsUnlessEscaped) {
  std::string text = "color: red; c\\6flor: blue";
  DeclarationParser parser = parseDeclarations(text);
  Declaration plain = std::get<Declaration>(*parser.next());
  Declaration escaped = std::get<Declaration>(*parser.next());
  EXPECT_FALSE(plain.name.isDecoded());
  EXPECT_EQ(plain.name.view().data(), text.data());
  // The value begins right after the six bytes of "color:", with its leading space.
  EXPECT_EQ(plain.value.data(), text.data() + 6);
  EXPECT_TRUE(escaped.name.isDecoded());
  EXPECT_EQ(escaped.name, "color");
}

// Only the last !important is removed, and the space before it stays. Inside a string or an
// unclosed function the words do not count.
TEST(Importance, DecidedFromTheValueText) {
  struct ImportanceCase {
    std::string_view value;
    bool important;
    std::string_view stripped;
  };
  const ImportanceCase cases[] = {
      {" red !important", true, " red "},
      {" red !important   ", true, " red "},
      {" red !important\t\n\r\f", true, " red "},
      {"!important", true, ""},
      {" red!important", true, " red"},
      {" red ! important", true, " red "},
      {" red !IMPORTANT", true, " red "},
      {" red !/**/important", true, " red "},
      {" red !important /* c */", true, " red "},
      {" red !\\69mportant", true, " red "},
      {" red !important !important", true, " red !important "},
      // A no-break space is a name character, not white space, to CSS.
      {" red !important\xC2\xA0", false, ""},
      {" 'red !important'", false, ""},
      {" calc(1px !important", false, ""},
      {" f(x) [y] !important", true, " f(x) [y] "},
      {" red !important x", false, ""},
      {" red", false, ""},
      {"", false, ""},
      {"important", false, ""},
  };
  for (const ImportanceCase& c : cases) {
    EXPECT_EQ(isImportant(c.value), c.important) << c.value;
    // Rows that are not important leave the stripped text empty as a filler, so it is not
    // compared.
    if (c.important) {
      EXPECT_EQ(importantStripped(c.value), c.stripped) << c.value;
    }
  }
}

// How a value ends, read token by token: the significant tokens outside any block or function,
// and where each starts.
struct TokenEnding {
  bool important = false;
  // Two !important pairs in a row at the end of the value, which makes it invalid for an ordinary
  // property.
  bool doublyImportant = false;
  // Byte offset of the last pair's exclamation mark, where the stripped value ends; it has meaning
  // only when important is set.
  std::size_t bang = 0;
  // Counts the tokens of the !important pair as well, and a whole block or function as one.
  std::size_t significant = 0;
};

TokenEnding endingByTokens(std::string_view value) {
  struct Seen {
    std::size_t start;
    bool bang;
    bool important;
  };
  std::vector<Seen> seen;
  std::size_t depth = 0;
  Tokenizer tokens(value);
  while (std::optional<Token> token = tokens.next()) {
    if (token->isWhitespaceOrComment()) continue;
    bool opens = token->is(TokenKind::Function) || token->is(TokenKind::ParenthesisBlock) ||
                 token->is(TokenKind::SquareBracketBlock) ||
                 token->is(TokenKind::CurlyBracketBlock);
    bool closes = token->is(TokenKind::CloseParenthesis) ||
                  token->is(TokenKind::CloseSquareBracket) ||
                  token->is(TokenKind::CloseCurlyBracket);
    // Tokens inside a block change only the depth. In "f(x) !important" the x and the closing
    // parenthesis are passed over, leaving three entries: the function, the mark and the word.
    if (depth > 0) {
      depth = depth + (opens ? 1 : 0) - (closes ? 1 : 0);
      continue;
    }
    // The opening token raises the depth but is still recorded, since a block is part of the
    // value's content.
    if (opens) ++depth;
    seen.push_back({token->start, token->isDelim(U'!'),
                    token->kind == TokenKind::Ident &&
                        equalsIgnoringAsciiCase(token->text.view(), "important")});
  }
  TokenEnding ending;
  ending.significant = seen.size();
  std::size_t n = seen.size();
  // The pair must be the last two entries, so "!important x" does not qualify. The size check
  // comes first to keep the indexes in range.
  ending.important = n >= 2 && seen[n - 2].bang && seen[n - 1].important;
  if (ending.important) ending.bang = seen[n - 2].start;
  ending.doublyImportant = ending.important && n >= 4 && seen[n - 4].bang && seen[n - 3].important;
  return ending;
}

// Values made of the fragments where reading bytes and reading tokens could part ways: each
// reading of importance and validity agrees with the tokens.
TEST(Importance, AgreesWithTheTokens) {
  const std::vector<std::string> fragments = {
      "!",  "important", "IMPORTANT", " !important", "!important", "imp", "ortant",   " ",
      "\t", "\n",        "red",       "1px",         "(",          ")",   "[",        "]",
      "{",  "}",         "'",         "\"",          "/*",         "*/",  "\\",       "\\69",
      "-",  "#",         "<!--",      "x",           "f(",         ",",   "\xC2\xA0", "@",
  };
  // The fixed seed repeats the same values on every run with a given standard library; the
  // distributions may differ between libraries.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
  // A length of zero is included, so the empty value is tested too.
  std::uniform_int_distribution<int> length(0, 9);
  for (int round = 0; round < 60000; ++round) {
    std::string value;
    for (int n = length(random); n > 0; --n) value += fragments[pick(random)];
    TokenEnding expected = endingByTokens(value);
    EXPECT_EQ(isImportant(value), expected.important) << value;
    // An unimportant value must come back from importantStripped unchanged.
    std::string_view stripped = expected.important
                                    ? std::string_view(value).substr(0, expected.bang)
                                    : std::string_view(value);
    EXPECT_EQ(importantStripped(value), stripped) << value;
    // Something must remain besides the pair: "!important" has two significant tokens and is
    // invalid, "x!important" has three and is valid, and an empty value has none and is invalid.
    bool valid = !expected.doublyImportant && expected.significant > (expected.important ? 2u : 0u);
    EXPECT_EQ(isValidValue("color", value), valid) << value;
  }
}

// A rejected value is reported with its declaration, and the next one is still read. Custom
// properties are exempt from needing a value: "--x:" and "--y: !important" both pass. An
// "!important" inside a string does not count as a second one.
TEST(ParseDeclarations, DropsDeclarationsWithoutValueOrImportantTwice) {
  const Case cases[] = {
      {"color:; width: 1px", {"invalid value color|", "width| 1px"}},
      {"color: ;", {"invalid value color| "}},
      {"color:/**/", {"invalid value color|/**/"}},
      {"color: !important", {"invalid value color| !important"}},
      {"width:10px !important !important", {"invalid value width|10px !important !important"}},
      {"width:10px ! important ! IMPORTANT", {"invalid value width|10px ! important ! IMPORTANT"}},
      {"--x:;--y: !important", {"--x|", "--y| !important"}},
      {"content: '!important' !important", {"content| '!important' !important"}},
  };
  for (const Case& c : cases) EXPECT_EQ(items(c.text), c.items) << c.text;
}

}  // namespace
}  // namespace parvane::css
