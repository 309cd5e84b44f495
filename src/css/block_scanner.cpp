#include "css/block_scanner.h"

#include <array>
#include <string_view>

#include "base/ascii_case.h"

namespace parvane::css {
namespace {

// What a byte means to the scan. Only brackets, ";" and the bytes that start strings, comments,
// escapes and "<!--" need a closer look; everything else is skipped in runs.
enum ByteClass : unsigned char {
  kOther,     // white space and punctuation that never opens, closes or stops anything
  kNameByte,  // identifier characters: letters, digits, "-", "_", non-ASCII bytes and NUL
  kSpecial,
};

constexpr std::array<ByteClass, 256> makeByteClasses() {
  std::array<ByteClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    bool name = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '_' || c >= 0x80 || c == 0;
    classes[c] = name ? kNameByte : kOther;
  }
  for (char c : std::string_view("()[]{};\"'/\\<"))
    classes[static_cast<unsigned char>(c)] = kSpecial;
  return classes;
}

constexpr std::array<ByteClass, 256> kByteClasses = makeByteClasses();

bool isNewline(char c) {
  return c == '\n' || c == '\r' || c == '\f';
}
bool isWhitespace(char c) {
  return c == ' ' || c == '\t' || isNewline(c);
}
bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

ByteClass classOf(char c) {
  return kByteClasses[static_cast<unsigned char>(c)];
}

// The position of the first special byte at or after i (or the end), four bytes a step.
std::size_t skipOrdinaryBytes(std::string_view s, std::size_t i) {
  std::size_t n = s.size();
  while (i + 4 <= n) {
    if (classOf(s[i]) == kSpecial) return i;
    if (classOf(s[i + 1]) == kSpecial) return i + 1;
    if (classOf(s[i + 2]) == kSpecial) return i + 2;
    if (classOf(s[i + 3]) == kSpecial) return i + 3;
    i += 4;
  }
  while (i < n && classOf(s[i]) != kSpecial) ++i;
  return i;
}

// The end of the escape whose backslash is at i - 1 (a valid escape: not followed by a newline).
std::size_t skipEscape(std::string_view s, std::size_t i) {
  if (i >= s.size()) return i;
  if (isHexDigit(s[i])) {
    std::size_t j = i;
    while (j < s.size() && j - i < 6 && isHexDigit(s[j])) ++j;
    if (j + 1 < s.size() && s[j] == '\r' && s[j + 1] == '\n') return j + 2;
    if (j < s.size() && isWhitespace(s[j])) return j + 1;
    return j;
  }
  return i + 1;  // the rest of a multi-byte character consists of name bytes
}

// The end of a quoted string whose opening quote is at i - 1. A bad string ends before its
// newline.
std::size_t skipString(std::string_view s, std::size_t i, char quote) {
  while (i < s.size()) {
    char c = s[i];
    if (c == quote) return i + 1;
    if (isNewline(c)) return i;
    if (c == '\\') {
      // An escaped newline continues the string; a hex escape takes one white space with it,
      // which may be a newline too.
      if (i + 2 < s.size() && s[i + 1] == '\r' && s[i + 2] == '\n') {
        i += 3;
      } else if (i + 1 < s.size() && isNewline(s[i + 1])) {
        i += 2;
      } else {
        i = skipEscape(s, i + 1);
      }
      continue;
    }
    ++i;
  }
  return s.size();
}

}  // namespace

// The scan works on bytes rather than tokens, which is several times faster. It agrees with the
// tokenizer on everything that matters here: strings, comments and escapes are skipped whole,
// so brackets and ";" inside them count for nothing, and a url( whose name is the identifier
// "url" is handed to the tokenizer, since an unquoted url token may hold brackets and ";".
// Function tokens need no care: their "(" opens a block like any other.
//
// Names are not followed byte by byte: at a "(" the name before it is found by walking back over
// name bytes. Escapes are the only part of a name that is not made of name bytes, so the scan
// remembers where the last escape ended and which name it belonged to.
ScanStop scanToStop(Tokenizer& tokens, ScanStops stops) {
  std::string_view s = tokens.input();
  std::size_t n = s.size();
  std::size_t i = tokens.position();
  BracketStack open;
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t lastEscapeEnd = kNone;
  std::size_t lastEscapeNameStart = kNone;
  // Where a name may start at the earliest: after "<!--", whose hyphens are not part of one.
  std::size_t nameFloor = 0;

  auto stopAt = [&](std::size_t at, ScanStop stop) {
    tokens.seek(at);
    return stop;
  };
  // The start of the name (name bytes and escapes) that ends at end, and whether it holds an
  // escape; the start equals end when there is none.
  auto nameBefore = [&](std::size_t end, bool& hasEscape) {
    // The hex digits of the last escape are name bytes too: the walk must not pass its end.
    std::size_t floor = nameFloor;
    if (lastEscapeEnd != kNone && lastEscapeEnd <= end && lastEscapeEnd > floor) {
      floor = lastEscapeEnd;
    }
    std::size_t j = end;
    while (j > floor && classOf(s[j - 1]) == kNameByte) --j;
    hasEscape = j == lastEscapeEnd;
    return hasEscape ? lastEscapeNameStart : j;
  };
  // Whether the name before a "(" may be that of a url token: the plain name "url", or a name
  // with escapes, which only the tokenizer can decode. A name right after "#" or "@" belongs to
  // a hash or at-keyword token instead.
  auto mayNameUrl = [&](std::size_t nameStart, std::size_t nameEnd, bool hasEscape) {
    if (nameStart == nameEnd) return false;
    if (nameStart > 0 && (s[nameStart - 1] == '#' || s[nameStart - 1] == '@')) return false;
    return hasEscape || equalsIgnoringAsciiCase(s.substr(nameStart, nameEnd - nameStart), "url");
  };

  while (true) {
    i = skipOrdinaryBytes(s, i);
    if (i >= n) break;
    char c = s[i];
    switch (c) {
      case '\\':
        if (i + 1 < n && isNewline(s[i + 1])) {
          ++i;  // a lone backslash, not an escape
        } else {
          bool hasEscape;
          std::size_t nameStart = nameBefore(i, hasEscape);
          i = skipEscape(s, i + 1);
          lastEscapeEnd = i;
          lastEscapeNameStart = nameStart;
        }
        break;
      case '(': {
        bool hasEscape;
        std::size_t nameStart = nameBefore(i, hasEscape);
        if (mayNameUrl(nameStart, i, hasEscape)) {
          // Let the tokenizer read the token: a url token (which may hold brackets and ";"),
          // or a function (url( followed by a quote, or another escaped name).
          tokens.seek(nameStart);
          std::optional<TokenKind> kind = tokens.skipToken();
          if (kind == TokenKind::UnquotedUrl || kind == TokenKind::BadUrl) {
            i = tokens.position();
            break;
          }
          if (kind == TokenKind::Function) {
            open.push(TokenKind::CloseParenthesis);
            i = tokens.position();
            break;
          }
        }
        open.push(TokenKind::CloseParenthesis);
        ++i;
        break;
      }
      case '[':
        open.push(TokenKind::CloseSquareBracket);
        ++i;
        break;
      case '{':
        if (open.empty() && stops.openCurly) return stopAt(i, ScanStop::OpenCurly);
        open.push(TokenKind::CloseCurlyBracket);
        ++i;
        break;
      case ')':
      case ']':
      case '}': {
        if (c == '}' && open.empty() && stops.closeCurly) return stopAt(i, ScanStop::CloseCurly);
        TokenKind closer = c == ')'   ? TokenKind::CloseParenthesis
                           : c == ']' ? TokenKind::CloseSquareBracket
                                      : TokenKind::CloseCurlyBracket;
        if (!open.empty() && open.top() == closer) open.pop();
        ++i;
        break;
      }
      case ';':
        if (open.empty() && stops.semicolon) return stopAt(i, ScanStop::Semicolon);
        ++i;
        break;
      case '"':
      case '\'':
        i = skipString(s, i + 1, c);
        break;
      case '/':
        if (i + 1 < n && s[i + 1] == '*') {
          std::size_t close = s.find("*/", i + 2);
          i = close == std::string_view::npos ? n : close + 2;
        } else {
          ++i;
        }
        break;
      case '<':
        if (s.substr(i, 4) == "<!--") {
          i += 4;
          nameFloor = i;
        } else {
          ++i;
        }
        break;
    }
  }
  tokens.seek(n);
  return ScanStop::End;
}

std::size_t consumeBlockContents(Tokenizer& tokens) {
  if (scanToStop(tokens, ScanStops{.closeCurly = true}) == ScanStop::End) {
    return tokens.position();
  }
  std::size_t contentsEnd = tokens.position();
  consumeStop(tokens);
  return contentsEnd;
}

void skipBetweenRules(Tokenizer& tokens) {
  std::string_view text = tokens.input();
  while (true) {
    tokens.skipWhitespaceAndComments();
    std::string_view rest = text.substr(tokens.position());
    if (rest.starts_with("<!--")) {
      tokens.seek(tokens.position() + 4);
    } else if (rest.starts_with("-->")) {
      tokens.seek(tokens.position() + 3);
    } else {
      return;
    }
  }
}

}  // namespace parvane::css
