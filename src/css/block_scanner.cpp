#include "css/block_scanner.h"

#include <array>
#include <string_view>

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

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lowercase) {
  if (text.size() != lowercase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] | 0x20) != lowercase[i]) return false;
  }
  return true;
}

}  // namespace

// The scan works on bytes rather than tokens, which is several times faster. It agrees with the
// tokenizer on everything that matters here: strings, comments and escapes are skipped whole,
// so brackets and ";" inside them count for nothing, and a url( whose name is the identifier
// "url" is handed to the tokenizer, since an unquoted url token may hold brackets and ";".
// Function tokens need no care: their "(" opens a block like any other.
ScanStop scanToStop(Tokenizer& tokens, ScanStops stops) {
  std::string_view s = tokens.input();
  std::size_t n = s.size();
  std::size_t i = tokens.position();
  BracketStack open;
  // The current run of name bytes and escapes, which is one identifier-like token (or the tail
  // of a number, hash or at-keyword token) when a "(" follows it.
  constexpr std::size_t kNoRun = std::string_view::npos;
  std::size_t runStart = kNoRun;
  bool runHasEscape = false;
  auto stopAt = [&](std::size_t at, ScanStop stop) {
    tokens.seek(at);
    return stop;
  };
  // Whether the run before a "(" may be the name of a url token: the plain name "url", or a
  // name with escapes, which only the tokenizer can decode. A run right after "#" or "@" is
  // the name of a hash or at-keyword token instead.
  auto mayNameUrl = [&](std::size_t runEnd) {
    if (runStart > 0 && (s[runStart - 1] == '#' || s[runStart - 1] == '@')) return false;
    return runHasEscape || equalsIgnoringAsciiCase(s.substr(runStart, runEnd - runStart), "url");
  };

  while (i < n) {
    char c = s[i];
    ByteClass byteClass = classOf(c);
    if (byteClass == kOther) {
      runStart = kNoRun;
      do ++i;
      while (i < n && classOf(s[i]) == kOther);
      continue;
    }
    if (byteClass == kNameByte) {
      if (runStart == kNoRun) {
        runStart = i;
        runHasEscape = false;
      }
      do ++i;
      while (i < n && classOf(s[i]) == kNameByte);
      continue;
    }
    switch (c) {
      case '\\':
        if (i + 1 < n && isNewline(s[i + 1])) {
          runStart = kNoRun;  // a lone backslash, not an escape
          ++i;
        } else {
          if (runStart == kNoRun) runStart = i;
          runHasEscape = true;
          i = skipEscape(s, i + 1);
        }
        continue;
      case '(':
        if (runStart != kNoRun && mayNameUrl(i)) {
          // Let the tokenizer read the token: a url token (which may hold brackets and ";"),
          // or a function (url( followed by a quote, or another escaped name).
          tokens.seek(runStart);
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
        // "<!--" is one token; its hyphens must not join a name that follows.
        i += s.substr(i, 4) == "<!--" ? 4 : 1;
        break;
    }
    runStart = kNoRun;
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

}  // namespace parvane::css
