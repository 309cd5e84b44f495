#include "selectors/an_plus_b.h"

#include <limits>
#include <string_view>

#include "selectors/attribute_test.h"

namespace parvane::selectors {

namespace {

using css::Token;
using css::TokenKind;

std::int32_t clampToInt32(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

bool isInteger(const Token& token, TokenKind kind) {
  return token.kind == kind && token.intValue.has_value();
}

// The value of the digits of "n-<digits>" (ASCII case-insensitive "n"), negated: -<digits>.
std::optional<std::int32_t> dashDigitsAfterN(std::string_view text) {
  if (text.size() < 3 || (text[0] != 'n' && text[0] != 'N') || text[1] != '-') return std::nullopt;
  std::int64_t value = 0;
  for (char c : text.substr(2)) {
    if (c < '0' || c > '9') return std::nullopt;
    if (value <= std::numeric_limits<std::int32_t>::max()) value = value * 10 + (c - '0');
  }
  return clampToInt32(-value);
}

// After a bare "n" (with its A): nothing, a signed integer, or ['+' | '-'] and a signless integer,
// each optionally preceded by whitespace.
std::optional<AnPlusB> withOptionalB(css::Tokenizer& tokens, std::int32_t a) {
  css::Tokenizer afterN = tokens;
  std::optional<Token> token = tokens.nextSignificant();
  if (!token) {
    tokens = afterN;
    return AnPlusB{a, 0};
  }
  if (isInteger(*token, TokenKind::Number) && token->hasSign) return AnPlusB{a, *token->intValue};
  if (token->isDelim('+') || token->isDelim('-')) {
    std::optional<Token> number = tokens.nextSignificant();
    if (!number || !isInteger(*number, TokenKind::Number) || number->hasSign) return std::nullopt;
    std::int64_t b = *number->intValue;
    return AnPlusB{a, clampToInt32(token->isDelim('-') ? -b : b)};
  }
  tokens = afterN;
  return AnPlusB{a, 0};
}

// After "n-" (with its A): a signless integer, optionally preceded by whitespace.
std::optional<AnPlusB> withNegatedB(css::Tokenizer& tokens, std::int32_t a) {
  std::optional<Token> number = tokens.nextSignificant();
  if (!number || !isInteger(*number, TokenKind::Number) || number->hasSign) return std::nullopt;
  return AnPlusB{a, clampToInt32(-std::int64_t{*number->intValue})};
}

// The forms that start with an "n" identifier: n, n-, n-<digits> (A given by the caller).
std::optional<AnPlusB> fromNIdentifier(css::Tokenizer& tokens, std::string_view name,
                                       std::int32_t a) {
  if (equalsAsciiCaseInsensitive(name, "n")) return withOptionalB(tokens, a);
  if (equalsAsciiCaseInsensitive(name, "n-")) return withNegatedB(tokens, a);
  if (std::optional<std::int32_t> b = dashDigitsAfterN(name)) return AnPlusB{a, *b};
  return std::nullopt;
}

std::optional<AnPlusB> parseValue(css::Tokenizer& tokens) {
  std::optional<Token> token = tokens.nextSignificant();
  if (!token) return std::nullopt;
  switch (token->kind) {
    case TokenKind::Number:
      if (!token->intValue) return std::nullopt;
      return AnPlusB{0, *token->intValue};
    case TokenKind::Dimension:
      if (!token->intValue) return std::nullopt;
      return fromNIdentifier(tokens, token->text.view(), *token->intValue);
    case TokenKind::Ident: {
      std::string_view name = token->text.view();
      if (equalsAsciiCaseInsensitive(name, "odd")) return AnPlusB{2, 1};
      if (equalsAsciiCaseInsensitive(name, "even")) return AnPlusB{2, 0};
      if (!name.empty() && name[0] == '-') return fromNIdentifier(tokens, name.substr(1), -1);
      return fromNIdentifier(tokens, name, 1);
    }
    case TokenKind::Delim: {
      // "+n": the sign must touch the n, so the very next token has to be the identifier.
      if (!token->isDelim('+')) return std::nullopt;
      std::optional<Token> name = tokens.next();
      if (!name || name->kind != TokenKind::Ident) return std::nullopt;
      return fromNIdentifier(tokens, name->text.view(), 1);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<AnPlusB> parseAnPlusB(css::Tokenizer& tokens) {
  std::optional<AnPlusB> value = parseValue(tokens);
  if (value) tokens.skipWhitespaceAndComments();
  return value;
}

}  // namespace parvane::selectors
