#include "css/at_rules.h"

#include <string_view>

#include "css/block_scanner.h"

namespace parvane::css {
namespace {

// What ends the string, comment and blocks left open at the end of a block's contents that ran to
// the end of their text, innermost first, so that kept text after it starts at the top level.
// Only reached for a block that is never closed, where a plain byte walk is close enough.
std::string closingTextAtEnd(std::string_view contents) {
  std::string closers;
  char quote = 0;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    char c = contents[i];
    if (quote) {
      if (c == '\\') {
        ++i;
      } else if (c == quote || c == '\n') {
        quote = 0;
      }
      continue;
    }
    switch (c) {
      case '\\':
        ++i;
        break;
      case '"':
      case '\'':
        quote = c;
        break;
      case '/':
        if (i + 1 < contents.size() && contents[i + 1] == '*') {
          std::size_t close = contents.find("*/", i + 2);
          if (close == std::string_view::npos)
            return "*/" + std::string(closers.rbegin(), closers.rend());
          i = close + 1;
        }
        break;
      case '(':
        closers.push_back(')');
        break;
      case '[':
        closers.push_back(']');
        break;
      case '{':
        closers.push_back('}');
        break;
      case ')':
      case ']':
      case '}':
        if (!closers.empty() && closers.back() == c) closers.pop_back();
        break;
      default:
        break;
    }
  }
  std::string text;
  // A trailing backslash would escape the first closer; a newline after it makes it a lone one.
  if (!contents.empty() && contents.back() == '\\') text.push_back('\n');
  if (quote) text.push_back(quote);
  text.append(closers.rbegin(), closers.rend());
  return text;
}

}  // namespace

void consumeTopLevelAtRule(Tokenizer& tokens, const Token& atKeyword, std::string* keptText) {
  std::size_t preludeStart = tokens.position();
  ScanStop stop = scanToStop(tokens, ScanStops{.semicolon = true, .openCurly = true});
  if (stop == ScanStop::Semicolon) {
    consumeStop(tokens);
    return;
  }
  if (stop != ScanStop::OpenCurly) return;
  std::size_t preludeEnd = tokens.position();
  consumeStop(tokens);
  std::size_t contentsStart = tokens.position();
  std::size_t contentsEnd = consumeBlockContents(tokens);
  bool closed = tokens.position() != contentsEnd;
  if (!keptText) return;
  // A block that is never closed keeps the rest of the text as its contents, and gets what closes
  // whatever it left open, then its "}": the text kept after it must not fall inside it.
  std::string_view contents = tokens.slice(contentsStart, contentsEnd);
  keptText->push_back('@');
  keptText->append(atKeyword.text.view());
  keptText->append(tokens.slice(preludeStart, preludeEnd));
  keptText->push_back('{');
  keptText->append(contents);
  if (!closed) keptText->append(closingTextAtEnd(contents));
  keptText->append("} ");
}

}  // namespace parvane::css
