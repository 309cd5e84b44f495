/*
 * Renders one token as readable text for messages, with no state kept between calls.
 * diagnosticForm starts with the name from tokenKindName and then picks the payload by kind:
 * quoted text, a quoted delimiter character, a brace-enclosed list of numeric fields, or nothing.
 * The file-local helpers append to the string they are given, so a form is built in a single
 * buffer from left to right. The exact spelling matters, because the names and the layout are the
 * diagnostic interface.
 */
#include "css/token_diagnostic.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/utf8_text.h"

namespace parvane::css {
namespace {

// Works byte by byte, so multi-byte UTF-8 passes through unchanged, as do control characters
// without a case here. Only the quote in use is escaped: a double quote gets a backslash in
// Ident("...") but not in Delim('...').
void appendEscaped(std::string& out, std::string_view text, char quote) {
  out.push_back(quote);
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      // Names and strings reach this point with NUL already decoded to U+FFFD, but comments and
      // bad urls carry raw input and can still hold one.
      case '\0':
        out += "\\0";
        break;
      default:
        if (c == quote) out.push_back('\\');
        out.push_back(c);
        break;
    }
  }
  out.push_back(quote);
}

// The shortest text that reads back as the same value, always with a fraction or an exponent
// so that it reads as a float (1.0, 0.5, 1e20).
void appendFloat(std::string& out, double value) {
  // NaN and infinity are handled before the conversion, as their text has neither a point nor an
  // exponent and would end up with ".0" after it. Infinity is reachable: the tokenizer yields it
  // for a number too large for a double, such as 1e999.
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  bool hasFractionOrExponent = false;
  for (char c : text) {
    // to_chars writes a positive exponent with a plus sign, so 1e+20 becomes 1e20; a minus sign is
    // kept.
    if (c == '+') continue;
    if (c == '.' || c == 'e') hasFractionOrExponent = true;
    out.push_back(c);
  }
  if (!hasFractionOrExponent) out += ".0";
}

// For a percentage only the float is divided by 100, while int_value stays as written: 50% gives
// unit_value: 0.5, int_value: Some(50). A number written with a fraction or exponent has
// int_value: None, even when its value is whole, as in 1.0.
void appendNumericFields(std::string& out, const Token& token, const char* valueField) {
  out += " { has_sign: ";
  out += token.hasSign ? "true" : "false";
  out += ", ";
  out += valueField;
  out += ": ";
  appendFloat(out, token.kind == TokenKind::Percentage ? token.unitValue() : token.value);
  out += ", int_value: ";
  if (token.intValue) {
    out += "Some(";
    out += std::to_string(*token.intValue);
    out += ")";
  } else {
    out += "None";
  }
  if (token.kind == TokenKind::Dimension) {
    out += ", unit: ";
    appendEscaped(out, token.text.view(), '"');
  }
  out += " }";
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// kind added without a name. The final return covers values outside the enumeration.
const char* tokenKindName(TokenKind kind) {
  switch (kind) {
    case TokenKind::Ident:
      return "Ident";
    case TokenKind::AtKeyword:
      return "AtKeyword";
    case TokenKind::Hash:
      return "Hash";
    case TokenKind::IDHash:
      return "IDHash";
    case TokenKind::QuotedString:
      return "QuotedString";
    case TokenKind::UnquotedUrl:
      return "UnquotedUrl";
    case TokenKind::Delim:
      return "Delim";
    case TokenKind::Number:
      return "Number";
    case TokenKind::Percentage:
      return "Percentage";
    case TokenKind::Dimension:
      return "Dimension";
    case TokenKind::WhiteSpace:
      return "WhiteSpace";
    case TokenKind::Comment:
      return "Comment";
    case TokenKind::Colon:
      return "Colon";
    case TokenKind::Semicolon:
      return "Semicolon";
    case TokenKind::Comma:
      return "Comma";
    case TokenKind::IncludeMatch:
      return "IncludeMatch";
    case TokenKind::DashMatch:
      return "DashMatch";
    case TokenKind::PrefixMatch:
      return "PrefixMatch";
    case TokenKind::SuffixMatch:
      return "SuffixMatch";
    case TokenKind::SubstringMatch:
      return "SubstringMatch";
    case TokenKind::CDO:
      return "CDO";
    case TokenKind::CDC:
      return "CDC";
    case TokenKind::Function:
      return "Function";
    case TokenKind::ParenthesisBlock:
      return "ParenthesisBlock";
    case TokenKind::SquareBracketBlock:
      return "SquareBracketBlock";
    case TokenKind::CurlyBracketBlock:
      return "CurlyBracketBlock";
    case TokenKind::BadUrl:
      return "BadUrl";
    case TokenKind::BadString:
      return "BadString";
    case TokenKind::CloseParenthesis:
      return "CloseParenthesis";
    case TokenKind::CloseSquareBracket:
      return "CloseSquareBracket";
    case TokenKind::CloseCurlyBracket:
      return "CloseCurlyBracket";
  }
  return "Unknown";
}

std::string diagnosticForm(const Token& token) {
  std::string out = tokenKindName(token.kind);
  switch (token.kind) {
    case TokenKind::Ident:
    case TokenKind::AtKeyword:
    case TokenKind::Hash:
    case TokenKind::IDHash:
    case TokenKind::QuotedString:
    case TokenKind::UnquotedUrl:
    case TokenKind::WhiteSpace:
    case TokenKind::Comment:
    case TokenKind::Function:
    case TokenKind::BadUrl:
    case TokenKind::BadString:
      out.push_back('(');
      appendEscaped(out, token.text.view(), '"');
      out.push_back(')');
      break;
    case TokenKind::Delim: {
      std::string character;
      // The delimiter is stored as a code point, so it is encoded as UTF-8 before the byte-wise
      // escaping. A lone backslash comes out doubled, as Delim('\\').
      appendUtf8(character, token.delim);
      out.push_back('(');
      appendEscaped(out, character, '\'');
      out.push_back(')');
      break;
    }
    case TokenKind::Number:
    case TokenKind::Dimension:
      appendNumericFields(out, token, "value");
      break;
    case TokenKind::Percentage:
      appendNumericFields(out, token, "unit_value");
      break;
    // The remaining kinds are fixed punctuation and brackets, whose name alone says everything.
    default:
      break;
  }
  return out;
}

}  // namespace parvane::css
