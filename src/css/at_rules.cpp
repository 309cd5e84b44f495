#include "css/at_rules.h"

#include "css/block_scanner.h"

namespace parvane::css {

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
  if (!keptText) return;
  // A block that is never closed keeps the rest of the text as its contents and gets its "}".
  keptText->push_back('@');
  keptText->append(atKeyword.text.view());
  keptText->append(tokens.slice(preludeStart, preludeEnd));
  keptText->push_back('{');
  keptText->append(tokens.slice(contentsStart, contentsEnd));
  keptText->append("} ");
}

}  // namespace parvane::css
