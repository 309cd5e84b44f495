#include "css/value_closing.h"

#include <vector>

#include "css/tokenizer.h"

namespace parvane::css {
namespace {

// Where the run of "\" that the text ends with starts.
std::size_t trailingBackslashesStart(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && text[start - 1] == '\\') --start;
  return start;
}

bool endsWithLoneBackslash(std::string_view text) {
  return (text.size() - trailingBackslashesStart(text)) % 2 == 1;
}

// Whether a string token (its quote included) runs to the end of the input unclosed.
bool stringIsOpen(std::string_view token) {
  if (token.size() < 2 || token.back() != token.front()) return true;
  // The final quote is escaped when an odd run of "\" stands before it.
  return endsWithLoneBackslash(token.substr(0, token.size() - 1));
}

// Whether one pass over the bytes shows the value closed: its strings end on their line and its
// brackets all close, as the tokens would show, for a value with no escape, no comment and no
// url( (which may be a url token, whose brackets and quotes count for nothing); a value with
// any of those, or nested deeper than the pass follows, is left to the tokens. Quotes, function
// names and fonts' strings are what most values hold, so most are decided here.
bool closedByBytes(std::string_view value) {
  constexpr std::size_t kDepth = 16;
  char closers[kDepth];
  std::size_t depth = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    switch (c) {
      case '\\':
      case '/':
        return false;
      case '\'':
      case '"': {
        std::size_t end = i + 1;
        while (end < value.size() && value[end] != c && value[end] != '\\' && value[end] != '\n' &&
               value[end] != '\r' && value[end] != '\f') {
          ++end;
        }
        if (end == value.size() || value[end] != c) return false;
        i = end;
        break;
      }
      case '(':
        if (i >= 3 && (value[i - 1] | 0x20) == 'l' && (value[i - 2] | 0x20) == 'r' &&
            (value[i - 3] | 0x20) == 'u') {
          return false;
        }
        [[fallthrough]];
      case '[':
      case '{':
        if (depth == kDepth) return false;
        closers[depth++] = c == '(' ? ')' : c == '[' ? ']' : '}';
        break;
      case ')':
      case ']':
      case '}':
        if (depth > 0 && closers[depth - 1] == c) --depth;
        break;
      default:
        break;
    }
  }
  return depth == 0;
}

}  // namespace

bool closeOpenValue(std::string_view value, std::string& closed) {
  if (closedByBytes(value)) return false;
  std::vector<char> closers;
  Tokenizer tokens(value);
  std::size_t lastStart = 0;
  std::optional<TokenKind> last;
  while (!tokens.atEnd()) {
    lastStart = tokens.position();
    last = tokens.skipToken();
    switch (*last) {
      case TokenKind::Function:
      case TokenKind::ParenthesisBlock:
        closers.push_back(')');
        break;
      case TokenKind::SquareBracketBlock:
        closers.push_back(']');
        break;
      case TokenKind::CurlyBracketBlock:
        closers.push_back('}');
        break;
      case TokenKind::CloseParenthesis:
      case TokenKind::CloseSquareBracket:
      case TokenKind::CloseCurlyBracket: {
        char closer = *last == TokenKind::CloseParenthesis     ? ')'
                      : *last == TokenKind::CloseSquareBracket ? ']'
                                                               : '}';
        if (!closers.empty() && closers.back() == closer) closers.pop_back();
        break;
      }
      default:
        break;
    }
  }
  std::string_view lastToken = value.substr(lastStart);
  std::string_view kept = value;
  std::string_view tokenCloser;
  bool backslashAsReplacement = false;
  if (last == TokenKind::QuotedString || last == TokenKind::BadString) {
    if (last == TokenKind::QuotedString && stringIsOpen(lastToken)) {
      if (endsWithLoneBackslash(kept)) kept.remove_suffix(1);
      tokenCloser = lastToken.substr(0, 1);
    }
  } else if (last == TokenKind::Comment) {
    if (lastToken.size() < 4 || !lastToken.ends_with("*/")) tokenCloser = "*/";
  } else if (last == TokenKind::UnquotedUrl || last == TokenKind::BadUrl) {
    if (!lastToken.ends_with(')') ||
        endsWithLoneBackslash(lastToken.substr(0, lastToken.size() - 1))) {
      backslashAsReplacement = endsWithLoneBackslash(kept);
      tokenCloser = ")";
    }
  } else {
    backslashAsReplacement = endsWithLoneBackslash(kept);
  }
  if (tokenCloser.empty() && closers.empty() && !backslashAsReplacement) return false;
  if (backslashAsReplacement) kept.remove_suffix(1);
  closed.assign(kept);
  if (backslashAsReplacement) closed.append("\xEF\xBF\xBD");
  closed.append(tokenCloser);
  closed.append(closers.rbegin(), closers.rend());
  return true;
}

}  // namespace parvane::css
