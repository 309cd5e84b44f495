#include "css/block_scanner.h"

namespace parvane::css {

ScanStop scanToStop(Tokenizer& tokens, ScanStops stops) {
  BracketStack open;
  while (true) {
    std::size_t before = tokens.position();
    std::optional<TokenKind> kind = tokens.skipToken();
    if (!kind) return ScanStop::End;
    if (open.empty()) {
      ScanStop stop = ScanStop::End;
      if (*kind == TokenKind::Semicolon && stops.semicolon) {
        stop = ScanStop::Semicolon;
      } else if (*kind == TokenKind::CurlyBracketBlock && stops.openCurly) {
        stop = ScanStop::OpenCurly;
      } else if (*kind == TokenKind::CloseCurlyBracket && stops.closeCurly) {
        stop = ScanStop::CloseCurly;
      }
      if (stop != ScanStop::End) {
        tokens.seek(before);
        return stop;
      }
    }
    if (opensBlock(*kind)) {
      open.push(closingKindOf(*kind));
    } else if (!open.empty() && open.top() == *kind) {
      open.pop();
    }
  }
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
