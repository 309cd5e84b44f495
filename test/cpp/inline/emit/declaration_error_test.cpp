/*
 * Runs style attribute texts through the declaration parser and compares the message
 * fromDeclarationError makes of the first error with the expected one, building by hand the error
 * kinds that parsing does not yield.
 */
#include "inline/emit/declaration_error.h"

#include <gtest/gtest.h>

#include <string>

namespace parvane {
namespace {

// Declarations before the first error are skipped and parsing stops there, so a later error in the
// same text goes unseen.
std::string firstErrorMessage(std::string_view styleAttribute) {
  css::DeclarationParser parser = css::parseDeclarations(styleAttribute);
  while (auto item = parser.next()) {
    if (auto* error = std::get_if<css::DeclarationError>(&*item)) {
      return fromDeclarationError(*error).display();
    }
  }
  return "no error";
}

TEST(FromDeclarationError, MessagesOfRejectedStyleAttributes) {
  struct Case {
    std::string_view style;
    std::string_view message;
  };
  // Numeric tokens report an integer form only when they have one: 1.5 gives None, -2px gives
  // Some(-2), and 25% is held as 0.25. A hash whose text cannot be an identifier, such as #0a, is
  // Hash and not IDHash. Escapes are resolved before an at-rule's name is reported, so \6d edia
  // reads as media.
  const Case cases[] = {
      {"*zoom: 1; color: red", "Unexpected token: Semicolon"},
      {"color red", "Unexpected token: Ident(\"red\")"},
      {"color 'a\"b\\\\'", "Unexpected token: QuotedString(\"a\\\"b\\\\\")"},
      {"color *", "Unexpected token: Delim('*')"},
      {"color '", "Unexpected token: QuotedString(\"\")"},
      {"color 1.5", "Unexpected token: Number { has_sign: false, value: 1.5, int_value: None }"},
      {"color -2px",
       "Unexpected token: Dimension { has_sign: true, value: -2.0, int_value: Some(-2), unit: "
       "\"px\" }"},
      {"color 25%",
       "Unexpected token: Percentage { has_sign: false, unit_value: 0.25, int_value: Some(25) }"},
      {"color #fff", "Unexpected token: IDHash(\"fff\")"},
      {"color #0a", "Unexpected token: Hash(\"0a\")"},
      {"color f(x)", "Unexpected token: Function(\"f\")"},
      {"color { }", "Unexpected token: CurlyBracketBlock"},
      {"color; margin: 0", "End of input"},
      {"color", "End of input"},
      {"@media print { a: b }", "Invalid @ rule: media"},
      {"@\\6d edia print", "Invalid @ rule: media"},
      {"{ a: b }", "Invalid qualified rule"},
      {"color: red; }", "no error"},
  };
  for (const Case& c : cases) EXPECT_EQ(firstErrorMessage(c.style), c.message) << c.style;
}

TEST(FromDeclarationError, KindsTheParserNeverYields) {
  // Only the kind is set, so the expected message has to come from it alone.
  css::DeclarationError body;
  body.kind = css::DeclarationError::Kind::InvalidAtRuleBody;
  EXPECT_EQ(fromDeclarationError(body).display(), "Invalid @ rule body");
  css::DeclarationError other;
  other.kind = css::DeclarationError::Kind::Other;
  EXPECT_EQ(fromDeclarationError(other).display(), "Unknown error");
  EXPECT_EQ(fromDeclarationError(other).kind(), InlinerError::Kind::Parse);
}

}  // namespace
}  // namespace parvane
