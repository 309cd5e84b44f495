#include "css/declarations.h"

#include <algorithm>
#include <array>

#include "base/ascii_case.h"
#include "css/block_scanner.h"
#include "css/white_space.h"

namespace parvane::css {
namespace {

constexpr bool isPlainNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c >= 0x80;
}

// isPlainNameByte of every byte, looked up a byte at a time as a name is read.
constexpr std::array<bool, 256> kPlainNameBytes = [] {
  std::array<bool, 256> bytes{};
  for (int c = 0; c < 256; ++c) bytes[c] = isPlainNameByte(static_cast<unsigned char>(c));
  return bytes;
}();

// The identifier at i when it is a plain one, which is what nearly every property name is: it
// starts with a letter, "_" or a non-ASCII character, holds no escape or NUL, and is not the name
// of a function. Anything else is left to the tokenizer.
std::optional<std::string_view> plainIdentifierAt(std::string_view text, std::size_t i) {
  char first = text[i];
  bool startsName = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
                    first == '_' || static_cast<unsigned char>(first) >= 0x80;
  if (!startsName) return std::nullopt;
  std::size_t end = i + 1;
  while (end < text.size() && kPlainNameBytes[static_cast<unsigned char>(text[end])]) ++end;
  if (end < text.size() && (text[end] == '\\' || text[end] == '(' || text[end] == '\0')) {
    return std::nullopt;
  }
  return text.substr(i, end - i);
}

// How a value ends as CSS reads it: the last two significant tokens are "!" and the identifier
// "important" (ASCII case-insensitive; white space and comments may stand between and around
// them). `bang` is where that "!" starts. A second "!important" right before the first, or no
// token at all before the "!", leaves the value invalid.
struct ValueEnding {
  bool important = false;
  bool empty = true;  // no significant token but the "!important"
  bool doublyImportant = false;
  std::size_t bang = 0;
};

bool isImportantIdent(const Token& token) {
  return token.kind == TokenKind::Ident && equalsIgnoringAsciiCase(token.text.view(), "important");
}

bool isCssWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The ending as the bytes show it, for the values nearly every "!" stands in: before the last
// "!" no string, comment, escape, bracket or other "!", and after it no comment or escape, so
// that the tokens at the end are the "!" and whatever follows. Nothing for any other value.
std::optional<ValueEnding> plainEndingOf(std::string_view value) {
  std::size_t bang = value.rfind('!');
  if (bang == std::string_view::npos) return std::nullopt;
  std::string_view before = value.substr(0, bang);
  if (before.find_first_of("([{\"'\\/!") != std::string_view::npos) return std::nullopt;
  std::string_view after = value.substr(bang + 1);
  if (after.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
  std::size_t start = 0;
  while (start < after.size() && isCssWhiteSpace(after[start])) ++start;
  std::size_t end = after.size();
  while (end > start && isCssWhiteSpace(after[end - 1])) --end;
  ValueEnding ending;
  ending.empty = false;
  if (!equalsIgnoringAsciiCase(after.substr(start, end - start), "important")) return ending;
  ending.important = true;
  ending.bang = bang;
  ending.empty = std::all_of(before.begin(), before.end(), isCssWhiteSpace);
  return ending;
}

ValueEnding endingOf(std::string_view value) {
  if (std::optional<ValueEnding> plain = plainEndingOf(value)) return *plain;
  ValueEnding ending;
  // The starts of the last four significant tokens, and whether each was "!" or "important".
  struct Seen {
    std::size_t start = 0;
    bool bang = false;
    bool important = false;
  };
  std::array<Seen, 4> last{};
  std::size_t count = 0;
  // Tokens inside a block or function, left open or not, are part of it.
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
    if (depth > 0) {
      depth += opens ? 1 : 0;
      depth -= closes ? 1 : 0;
      continue;
    }
    depth += opens ? 1 : 0;
    std::rotate(last.begin(), last.begin() + 1, last.end());
    last.back() = Seen{token->start, token->isDelim(U'!'), isImportantIdent(*token)};
    ++count;
  }
  ending.important = count >= 2 && last[2].bang && last[3].important;
  if (!ending.important) {
    ending.empty = count == 0;
    return ending;
  }
  ending.bang = last[2].start;
  ending.empty = count == 2;
  ending.doublyImportant = count >= 4 && last[0].bang && last[1].important;
  return ending;
}

}  // namespace

bool isImportant(std::string_view value) {
  // Most values hold no "!" at all; only one that does needs reading as tokens.
  if (value.find('!') == std::string_view::npos) return false;
  return endingOf(value).important;
}

std::string_view importantStripped(std::string_view value) {
  if (value.find('!') == std::string_view::npos) return value;
  ValueEnding ending = endingOf(value);
  return ending.important ? value.substr(0, ending.bang) : value;
}

bool isValidValue(std::string_view name, std::string_view value) {
  // A value that starts with a visible byte other than a comment's "/" holds a token, and one
  // without "!" cannot be important.
  std::string_view start = trimLeadingWhiteSpace(value);
  bool holdsToken = !start.empty() && start.front() != '/';
  if (holdsToken && value.find('!') == std::string_view::npos) return true;
  ValueEnding ending = endingOf(value);
  if (ending.doublyImportant) return false;
  // A custom property's value may be empty.
  return !ending.empty || name.starts_with("--");
}

std::optional<DeclarationItem> DeclarationParser::next() {
  if (finished_) return std::nullopt;
  std::string_view text = tokens_.input();
  // Skip what separates items: white space, comments, ";" and, in a whole text, a stray "}".
  while (true) {
    tokens_.skipWhitespaceAndComments();
    if (tokens_.atEnd()) {
      finished_ = true;
      return std::nullopt;
    }
    char c = text[tokens_.position()];
    if (c == ';') {
      tokens_.seek(tokens_.position() + 1);
    } else if (c == '}') {
      tokens_.seek(tokens_.position() + 1);
      if (input_ == Input::BlockContents) {
        finished_ = true;
        return std::nullopt;
      }
    } else {
      break;
    }
  }
  std::size_t itemStart = tokens_.position();
  if (std::optional<std::string_view> name = plainIdentifierAt(text, itemStart)) {
    tokens_.seek(itemStart + name->size());
    return readAfterIdentifier(itemStart, TokenText(*name));
  }
  Token first = *tokens_.next();
  switch (first.kind) {
    case TokenKind::AtKeyword:
      return readAtRule(first);
    case TokenKind::Ident:
      return readAfterIdentifier(itemStart, first.text);
    default:
      return readRuleShapedItem(itemStart);
  }
}

DeclarationItem DeclarationParser::readAfterIdentifier(std::size_t itemStart, TokenText name) {
  tokens_.skipWhitespaceAndComments();
  if (!tokens_.atEnd() && tokens_.input()[tokens_.position()] == ':') {
    consumeStop(tokens_);
    std::size_t valueStart = tokens_.position();
    ScanStop stop = scanToStop(
        tokens_, ScanStops{.semicolon = true, .closeCurly = input_ == Input::BlockContents});
    std::size_t valueEnd = tokens_.position();
    if (stop == ScanStop::Semicolon) consumeStop(tokens_);
    Declaration declaration{std::move(name), tokens_.slice(valueStart, valueEnd)};
    if (isValidValue(declaration.name.view(), declaration.value)) return declaration;
    DeclarationError invalid;
    invalid.kind = DeclarationError::Kind::InvalidValue;
    invalid.declaration = std::move(declaration);
    return invalid;
  }
  DeclarationError error;
  char next = tokens_.atEnd() ? ';' : tokens_.input()[tokens_.position()];
  if (next == ';' || (next == '}' && input_ == Input::BlockContents)) {
    // The item ends before a colon was found.
    error.kind = DeclarationError::Kind::EndOfInput;
  } else {
    error.kind = DeclarationError::Kind::UnexpectedToken;
    error.token = tokens_.next();
  }
  // The item is no declaration; it is skipped as a nested rule would be, whose own failure is
  // not reported: the declaration's error is the item's.
  skipNestedRule(itemStart);
  return error;
}

DeclarationItem DeclarationParser::readAtRule(const Token& atKeyword) {
  finishItem(scanItemPrelude());
  DeclarationError error;
  error.kind = DeclarationError::Kind::InvalidAtRule;
  error.atRuleName = atKeyword.text;
  return error;
}

DeclarationItem DeclarationParser::readRuleShapedItem(std::size_t itemStart) {
  tokens_.seek(itemStart);
  ScanStop stop = scanItemPrelude();
  DeclarationError error;
  if (stop == ScanStop::OpenCurly) {
    error.kind = DeclarationError::Kind::InvalidQualifiedRule;
  } else if (stop == ScanStop::Semicolon) {
    error.kind = DeclarationError::Kind::UnexpectedToken;
    error.token = tokens_.peek();
  } else {
    error.kind = DeclarationError::Kind::EndOfInput;
  }
  finishItem(stop);
  return error;
}

void DeclarationParser::skipNestedRule(std::size_t itemStart) {
  tokens_.seek(itemStart);
  finishItem(scanItemPrelude());
}

ScanStop DeclarationParser::scanItemPrelude() {
  return scanToStop(tokens_, ScanStops{.semicolon = true,
                                       .openCurly = true,
                                       .closeCurly = input_ == Input::BlockContents});
}

void DeclarationParser::finishItem(ScanStop stop) {
  if (stop == ScanStop::Semicolon) {
    consumeStop(tokens_);
  } else if (stop == ScanStop::OpenCurly) {
    consumeStop(tokens_);
    consumeBlockContents(tokens_);
  }
}

}  // namespace parvane::css
