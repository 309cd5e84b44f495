/*
 * Splits a selector list on tokens rather than characters, so a comma inside a string or comment
 * never appears as a separator. The returned views point into the caller's text, which must
 * outlive them.
 */
#include "css/selector_list_split.h"

#include "css/tokenizer.h"
#include "css/white_space.h"

namespace parvane::css {

std::vector<std::string_view> splitSelectorList(std::string_view text) {
  std::vector<std::string_view> selectors;
  Tokenizer tokens(text);
  std::size_t start = 0;
  int depth = 0;
  while (std::optional<Token> token = tokens.next()) {
    if (opensBlock(token->kind)) {
      ++depth;
    } else if (token->kind == TokenKind::CloseParenthesis ||
               token->kind == TokenKind::CloseSquareBracket ||
               token->kind == TokenKind::CloseCurlyBracket) {
      // A stray closing bracket is ignored, so later commas still split at depth zero.
      if (depth > 0) --depth;
    } else if (token->kind == TokenKind::Comma && depth == 0) {
      selectors.push_back(trimWhiteSpace(text.substr(start, token->start - start)));
      start = token->end;
    }
  }
  selectors.push_back(trimWhiteSpace(text.substr(start)));
  return selectors;
}

}  // namespace parvane::css
