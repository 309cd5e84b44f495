#include "css/tokenizer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/ascii_case.h"
#include "base/utf8_text.h"

namespace parvane::css {
namespace {

constexpr int kEnd = -1;
constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool isNewline(int c) {
  return c == '\n' || c == '\r' || c == '\f';
}
constexpr bool isWhitespace(int c) {
  return c == ' ' || c == '\t' || isNewline(c);
}
constexpr bool isDigit(int c) {
  return c >= '0' && c <= '9';
}
constexpr bool isHexDigit(int c) {
  return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
// Non-ASCII bytes are parts of non-ASCII code points, all of which are identifier characters;
// NUL stands for the U+FFFD that preprocessing would have put in its place.
constexpr bool isIdentStart(int c) {
  return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c >= 0x80 || c == 0;
}
constexpr bool isIdentChar(int c) {
  return isIdentStart(c) || isDigit(c) || c == '-';
}
bool isNonPrintable(int c) {
  return (c >= 0 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}
bool isQuote(int c) {
  return c == '"' || c == '\'';
}

std::size_t utf8SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// Identifier characters that need no decoding: everything isIdentChar accepts except NUL.
constexpr std::array<bool, 256> makePlainNameBytes() {
  std::array<bool, 256> plain{};
  for (int c = 1; c < 256; ++c) plain[c] = isIdentChar(c);
  return plain;
}
constexpr std::array<bool, 256> kIsPlainNameByte = makePlainNameBytes();

int hexValue(int c) {
  return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Byte-level access to the input with the standard's EOF code point at the end.
class Source {
 public:
  explicit Source(std::string_view s) : s_(s) {}

  int at(std::size_t i) const { return i < s_.size() ? static_cast<unsigned char>(s_[i]) : kEnd; }
  std::size_t size() const { return s_.size(); }
  std::string_view view(std::size_t begin, std::size_t end) const {
    return s_.substr(begin, end - begin);
  }

  // "Check if two code points are a valid escape": a backslash not followed by a newline
  // (a backslash at the end of the input is one, and yields U+FFFD).
  bool isValidEscape(std::size_t i) const { return at(i) == '\\' && !isNewline(at(i + 1)); }

  // "Check if three code points would start an ident sequence".
  bool startsIdent(std::size_t i) const {
    int c = at(i);
    if (c == '-') {
      int second = at(i + 1);
      return isIdentStart(second) || second == '-' || isValidEscape(i + 1);
    }
    if (isIdentStart(c)) return true;
    return c == '\\' && isValidEscape(i);
  }

  // "Check if three code points would start a number".
  bool startsNumber(std::size_t i) const {
    int c = at(i);
    if (c == '+' || c == '-') {
      int second = at(i + 1);
      return isDigit(second) || (second == '.' && isDigit(at(i + 2)));
    }
    if (c == '.') return isDigit(at(i + 1));
    return isDigit(c);
  }

  // Moves over the escape whose backslash is at i - 1; returns the position after it.
  std::size_t skipEscape(std::size_t i) const {
    if (i >= s_.size()) return i;
    if (isHexDigit(at(i))) {
      std::size_t j = i;
      while (j - i < 6 && isHexDigit(at(j))) ++j;
      return skipWhitespaceAfterHexEscape(j);
    }
    // The escaped code point: its lead byte and the continuation bytes that belong to it (never
    // more, so that even malformed UTF-8 cannot make an escape swallow an ASCII character).
    std::size_t end = i + 1;
    std::size_t limit =
        std::min(s_.size(), i + utf8SequenceLength(static_cast<unsigned char>(s_[i])));
    while (end < limit && (static_cast<unsigned char>(s_[end]) & 0xC0) == 0x80) ++end;
    return end;
  }

  // "Consume an escaped code point" for the escape whose backslash is at i - 1, appending the
  // code point to out; returns the position after the escape.
  std::size_t decodeEscape(std::size_t i, std::string& out) const {
    if (i >= s_.size()) {
      appendUtf8(out, kReplacementCharacter);
      return i;
    }
    if (isHexDigit(at(i))) {
      std::size_t j = i;
      char32_t cp = 0;
      while (j - i < 6 && isHexDigit(at(j))) cp = cp * 16 + hexValue(at(j++));
      bool invalid = cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
      appendUtf8(out, invalid ? kReplacementCharacter : cp);
      return skipWhitespaceAfterHexEscape(j);
    }
    std::size_t end = skipEscape(i);
    out.append(s_.substr(i, end - i));
    return end;
  }

  // "Consume an ident sequence" starting at i; returns its end and notes whether its text
  // needs decoding (escapes or NULs).
  std::size_t scanName(std::size_t i, bool& needsDecode) const {
    while (true) {
      // Plain identifier characters come in runs; only the run's end needs a closer look.
      while (i < s_.size() && kIsPlainNameByte[static_cast<unsigned char>(s_[i])]) ++i;
      int c = at(i);
      if (isIdentChar(c)) {
        if (c == 0) needsDecode = true;
        ++i;
      } else if (isValidEscape(i)) {
        needsDecode = true;
        i = skipEscape(i + 1);
      } else {
        return i;
      }
    }
  }

  std::string decodeName(std::size_t begin, std::size_t end) const {
    std::string out;
    out.reserve(end - begin);
    std::size_t i = begin;
    while (i < end) {
      char c = s_[i];
      if (c == '\\') {
        i = decodeEscape(i + 1, out);
      } else {
        if (c == 0) {
          appendUtf8(out, kReplacementCharacter);
        } else {
          out.push_back(c);
        }
        ++i;
      }
    }
    return out;
  }

  // Decodes the contents of a quoted string: escapes, escaped newlines (dropped), a backslash
  // at the end of the input (dropped) and NULs.
  std::string decodeString(std::size_t begin, std::size_t end) const {
    std::string out;
    out.reserve(end - begin);
    std::size_t i = begin;
    while (i < end) {
      char c = s_[i];
      if (c == '\\') {
        if (i + 1 >= s_.size()) {
          ++i;
        } else if (isNewline(at(i + 1))) {
          i += (at(i + 1) == '\r' && at(i + 2) == '\n') ? 3 : 2;
        } else {
          i = decodeEscape(i + 1, out);
        }
      } else {
        if (c == 0) {
          appendUtf8(out, kReplacementCharacter);
        } else {
          out.push_back(c);
        }
        ++i;
      }
    }
    return out;
  }

  // The end of a run of whitespace that starts at i.
  std::size_t skipWhitespace(std::size_t i) const {
    while (isWhitespace(at(i))) ++i;
    return i;
  }

  // The end of a comment whose "/*" is at i (the end of the input when it is never closed),
  // and where its contents end.
  std::size_t commentEnd(std::size_t i, std::size_t& contentsEnd) const {
    std::size_t close = s_.find("*/", i + 2);
    if (close == std::string_view::npos) {
      contentsEnd = s_.size();
      return s_.size();
    }
    contentsEnd = close;
    return close + 2;
  }

 private:
  // A hex escape may be followed by one whitespace character, which belongs to the escape
  // (CR LF counts as one).
  std::size_t skipWhitespaceAfterHexEscape(std::size_t j) const {
    if (at(j) == '\r' && at(j + 1) == '\n') return j + 2;
    if (isWhitespace(at(j))) return j + 1;
    return j;
  }

  std::string_view s_;
};

// Whether a number whose text overflowed or underflowed a double was too large (not too small).
bool overflowsUpwards(std::string_view digits) {
  std::size_t e = digits.find_first_of("eE");
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t i = e + 1;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
    for (; i < digits.size() && exponent < 1'000'000'000; ++i) {
      exponent = exponent * 10 + (digits[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  std::string_view mantissa = digits.substr(0, e);
  std::size_t dot = mantissa.find('.');
  std::string_view integerPart = mantissa.substr(0, dot);
  std::size_t firstSignificant = integerPart.find_first_not_of('0');
  long long magnitude = 0;
  if (firstSignificant != std::string_view::npos) {
    magnitude = static_cast<long long>(integerPart.size() - firstSignificant);
  } else if (dot != std::string_view::npos) {
    std::string_view fraction = mantissa.substr(dot + 1);
    std::size_t firstNonZero = fraction.find_first_not_of('0');
    magnitude = -static_cast<long long>(firstNonZero == std::string_view::npos ? fraction.size()
                                                                               : firstNonZero);
  }
  return magnitude + exponent > 0;
}

// "Convert a string to a number", by the standard library's correctly rounded conversion.
double parseNumber(std::string_view repr) {
  bool negative = false;
  if (!repr.empty() && (repr[0] == '+' || repr[0] == '-')) {
    negative = repr[0] == '-';
    repr.remove_prefix(1);
  }
  double value = 0;
  auto result = std::from_chars(repr.data(), repr.data() + repr.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    value = overflowsUpwards(repr) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

std::int32_t clampToInt32(double value) {
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

TokenText nameText(const Source& src, std::size_t begin, std::size_t end, bool needsDecode) {
  if (needsDecode) return TokenText(src.decodeName(begin, end));
  return TokenText(src.view(begin, end));
}

}  // namespace

std::optional<Token> Tokenizer::next() {
  std::optional<Token> token;
  if (atEnd()) return token;
  scan<true>(&token.emplace());
  return token;
}

std::optional<Token> Tokenizer::nextSignificant() {
  skipWhitespaceAndComments();
  return next();
}

std::optional<Token> Tokenizer::peek() const {
  Tokenizer copy = *this;
  return copy.next();
}

void Tokenizer::skipWhitespaceAndComments() {
  Source src(input_);
  while (true) {
    int c = src.at(position_);
    if (isWhitespace(c)) {
      ++position_;
    } else if (c == '/' && src.at(position_ + 1) == '*') {
      std::size_t contentsEnd;
      position_ = src.commentEnd(position_, contentsEnd);
    } else {
      return;
    }
  }
}

std::optional<TokenKind> Tokenizer::skipToken() {
  if (atEnd()) return std::nullopt;
  return scan<false>(nullptr);
}

// The characters that are a token by themselves, and what they are; Delim: not one of them.
constexpr std::array<TokenKind, 0x80> kSingleCharacterTokens = [] {
  std::array<TokenKind, 0x80> kinds{};
  kinds.fill(TokenKind::Delim);
  kinds['('] = TokenKind::ParenthesisBlock;
  kinds[')'] = TokenKind::CloseParenthesis;
  kinds['['] = TokenKind::SquareBracketBlock;
  kinds[']'] = TokenKind::CloseSquareBracket;
  kinds['{'] = TokenKind::CurlyBracketBlock;
  kinds['}'] = TokenKind::CloseCurlyBracket;
  kinds[','] = TokenKind::Comma;
  kinds[':'] = TokenKind::Colon;
  kinds[';'] = TokenKind::Semicolon;
  return kinds;
}();

// The attribute-selector matchers: each of these characters followed by "=".
constexpr std::array<TokenKind, 0x80> kTokenBeforeEquals = [] {
  std::array<TokenKind, 0x80> kinds{};
  kinds.fill(TokenKind::Delim);
  kinds['~'] = TokenKind::IncludeMatch;
  kinds['|'] = TokenKind::DashMatch;
  kinds['^'] = TokenKind::PrefixMatch;
  kinds['$'] = TokenKind::SuffixMatch;
  kinds['*'] = TokenKind::SubstringMatch;
  return kinds;
}();

template <bool decode>
TokenKind Tokenizer::scan(Token* token) {
  Source src(input_);
  std::size_t start = position_;
  if constexpr (decode) token->start = start;
  int c = src.at(start);
  TokenKind kind;
  auto delim = [&](int ch) {
    if constexpr (decode) token->delim = static_cast<char32_t>(ch);
    position_ = start + 1;
    return TokenKind::Delim;
  };

  if (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0x80) {
    // Identifiers are the most common tokens by far.
    kind = scanIdentLike<decode>(start, token);
    if constexpr (decode) {
      token->kind = kind;
      token->end = position_;
    }
    return kind;
  }
  if (c >= 0 && c < 0x80 && kSingleCharacterTokens[c] != TokenKind::Delim) {
    position_ = start + 1;
    kind = kSingleCharacterTokens[c];
    if constexpr (decode) {
      token->kind = kind;
      token->end = position_;
    }
    return kind;
  }
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\f':
      position_ = src.skipWhitespace(start);
      if constexpr (decode) token->text = TokenText(src.view(start, position_));
      kind = TokenKind::WhiteSpace;
      break;
    case '/':
      if (src.at(start + 1) == '*') {
        std::size_t contentsEnd;
        position_ = src.commentEnd(start, contentsEnd);
        if constexpr (decode) token->text = TokenText(src.view(start + 2, contentsEnd));
        kind = TokenKind::Comment;
      } else {
        kind = delim(c);
      }
      break;
    case '"':
    case '\'':
      kind = scanString<decode>(static_cast<char>(c), token);
      break;
    case '#':
      if (isIdentChar(src.at(start + 1)) || src.isValidEscape(start + 1)) {
        kind = src.startsIdent(start + 1) ? TokenKind::IDHash : TokenKind::Hash;
        bool needsDecode = false;
        position_ = src.scanName(start + 1, needsDecode);
        if constexpr (decode) token->text = nameText(src, start + 1, position_, needsDecode);
      } else {
        kind = delim(c);
      }
      break;
    case '+':
    case '.':
      kind = src.startsNumber(start) ? scanNumeric<decode>(start, token) : delim(c);
      break;
    case '-':
      if (src.startsNumber(start)) {
        kind = scanNumeric<decode>(start, token);
      } else if (src.at(start + 1) == '-' && src.at(start + 2) == '>') {
        position_ = start + 3;
        kind = TokenKind::CDC;
      } else if (src.startsIdent(start)) {
        kind = scanIdentLike<decode>(start, token);
      } else {
        kind = delim(c);
      }
      break;
    case '<':
      if (src.at(start + 1) == '!' && src.at(start + 2) == '-' && src.at(start + 3) == '-') {
        position_ = start + 4;
        kind = TokenKind::CDO;
      } else {
        kind = delim(c);
      }
      break;
    case '@':
      if (src.startsIdent(start + 1)) {
        bool needsDecode = false;
        position_ = src.scanName(start + 1, needsDecode);
        if constexpr (decode) token->text = nameText(src, start + 1, position_, needsDecode);
        kind = TokenKind::AtKeyword;
      } else {
        kind = delim(c);
      }
      break;
    case '\\':
      kind = src.isValidEscape(start) ? scanIdentLike<decode>(start, token) : delim(c);
      break;
    case '~':
    case '|':
    case '^':
    case '$':
    case '*':
      if (src.at(start + 1) == '=') {
        position_ = start + 2;
        kind = kTokenBeforeEquals[c];
      } else {
        kind = delim(c);
      }
      break;
    default:
      if (isDigit(c)) {
        kind = scanNumeric<decode>(start, token);
      } else if (isIdentStart(c)) {
        kind = scanIdentLike<decode>(start, token);
      } else {
        kind = delim(c);
      }
      break;
  }
  if constexpr (decode) {
    token->kind = kind;
    token->end = position_;
  }
  return kind;
}

// "Consume an ident-like token": an identifier, a function, or a url.
template <bool decode>
TokenKind Tokenizer::scanIdentLike(std::size_t start, Token* token) {
  Source src(input_);
  bool needsDecode = false;
  std::size_t nameEnd = src.scanName(start, needsDecode);
  position_ = nameEnd;
  if (src.at(nameEnd) != '(') {
    if constexpr (decode) token->text = nameText(src, start, nameEnd, needsDecode);
    return TokenKind::Ident;
  }
  // Only a name of three bytes, or one with escapes, can be "url".
  bool isUrl = needsDecode ? equalsIgnoringAsciiCase(src.decodeName(start, nameEnd), "url")
                           : equalsIgnoringAsciiCase(src.view(start, nameEnd), "url");
  if (isUrl) {
    // "While the next two input code points are whitespace, consume the next input code point";
    // a quote after that makes url( an ordinary function whose argument is a string.
    std::size_t i = nameEnd + 1;
    while (isWhitespace(src.at(i)) && isWhitespace(src.at(i + 1))) ++i;
    if (isQuote(src.at(i)) || (isWhitespace(src.at(i)) && isQuote(src.at(i + 1)))) {
      position_ = i;
      if constexpr (decode) token->text = nameText(src, start, nameEnd, needsDecode);
      return TokenKind::Function;
    }
    return scanUrl<decode>(nameEnd + 1, token);
  }
  position_ = nameEnd + 1;
  if constexpr (decode) token->text = nameText(src, start, nameEnd, needsDecode);
  return TokenKind::Function;
}

// "Consume a url token", from right after "url(".
template <bool decode>
TokenKind Tokenizer::scanUrl(std::size_t contentsStart, Token* token) {
  Source src(input_);
  std::size_t i = src.skipWhitespace(contentsStart);
  std::size_t valueStart = i;
  bool needsDecode = false;
  bool bad = false;
  std::size_t valueEnd = i;
  while (true) {
    int c = src.at(i);
    if (c == kEnd) {
      valueEnd = i;
      position_ = i;
      break;
    }
    if (c == ')') {
      valueEnd = i;
      position_ = i + 1;
      break;
    }
    if (isWhitespace(c)) {
      valueEnd = i;
      i = src.skipWhitespace(i);
      if (src.at(i) == ')') {
        position_ = i + 1;
        break;
      }
      if (src.at(i) == kEnd) {
        position_ = i;
        break;
      }
      bad = true;
      break;
    }
    if (isQuote(c) || c == '(' || (c != 0 && isNonPrintable(c))) {
      bad = true;
      break;
    }
    if (c == '\\') {
      if (!src.isValidEscape(i)) {
        bad = true;
        break;
      }
      needsDecode = true;
      i = src.skipEscape(i + 1);
      continue;
    }
    if (c == 0) needsDecode = true;
    ++i;
  }
  if (!bad) {
    if constexpr (decode) {
      token->text = needsDecode ? TokenText(src.decodeName(valueStart, valueEnd))
                                : TokenText(src.view(valueStart, valueEnd));
    }
    return TokenKind::UnquotedUrl;
  }
  // "Consume the remnants of a bad url": up to and including the next ")" that is not escaped.
  while (true) {
    int c = src.at(i);
    if (c == kEnd) {
      position_ = i;
      break;
    }
    if (c == ')') {
      position_ = i + 1;
      break;
    }
    i = src.isValidEscape(i) ? src.skipEscape(i + 1) : i + 1;
  }
  if constexpr (decode) token->text = TokenText(src.view(contentsStart, i));
  return TokenKind::BadUrl;
}

// "Consume a numeric token".
template <bool decode>
TokenKind Tokenizer::scanNumeric(std::size_t start, Token* token) {
  Source src(input_);
  std::size_t i = start;
  bool hasSign = src.at(i) == '+' || src.at(i) == '-';
  if (hasSign) ++i;
  bool isInteger = true;
  while (isDigit(src.at(i))) ++i;
  if (src.at(i) == '.' && isDigit(src.at(i + 1))) {
    isInteger = false;
    i += 2;
    while (isDigit(src.at(i))) ++i;
  }
  int e = src.at(i);
  if (e == 'e' || e == 'E') {
    int next = src.at(i + 1);
    std::size_t digitsAt = (next == '+' || next == '-') ? i + 2 : i + 1;
    if (isDigit(src.at(digitsAt))) {
      isInteger = false;
      i = digitsAt;
      while (isDigit(src.at(i))) ++i;
    }
  }
  if constexpr (decode) {
    token->hasSign = hasSign;
    token->value = parseNumber(src.view(start, i));
    if (isInteger) token->intValue = clampToInt32(token->value);
  }
  if (src.startsIdent(i)) {
    bool needsDecode = false;
    position_ = src.scanName(i, needsDecode);
    if constexpr (decode) token->text = nameText(src, i, position_, needsDecode);
    return TokenKind::Dimension;
  }
  if (src.at(i) == '%') {
    position_ = i + 1;
    return TokenKind::Percentage;
  }
  position_ = i;
  return TokenKind::Number;
}

// "Consume a string token" whose opening quote is at the current position.
template <bool decode>
TokenKind Tokenizer::scanString(char quote, Token* token) {
  Source src(input_);
  std::size_t contentsStart = position_ + 1;
  std::size_t i = contentsStart;
  bool needsDecode = false;
  TokenKind kind = TokenKind::QuotedString;
  std::size_t contentsEnd;
  while (true) {
    int c = src.at(i);
    if (c == quote) {
      contentsEnd = i;
      position_ = i + 1;
      break;
    }
    if (c == kEnd) {
      contentsEnd = i;
      position_ = i;
      break;
    }
    if (isNewline(c)) {
      // A bad string ends before the newline, which is tokenized again as whitespace.
      contentsEnd = i;
      position_ = i;
      kind = TokenKind::BadString;
      break;
    }
    if (c == '\\') {
      needsDecode = true;
      int escaped = src.at(i + 1);
      if (escaped == kEnd) {
        i += 1;
      } else if (isNewline(escaped)) {
        i += (escaped == '\r' && src.at(i + 2) == '\n') ? 3 : 2;
      } else {
        i = src.skipEscape(i + 1);
      }
      continue;
    }
    if (c == 0) needsDecode = true;
    ++i;
  }
  if constexpr (decode) {
    token->text = needsDecode ? TokenText(src.decodeString(contentsStart, contentsEnd))
                              : TokenText(src.view(contentsStart, contentsEnd));
  }
  return kind;
}

}  // namespace parvane::css
