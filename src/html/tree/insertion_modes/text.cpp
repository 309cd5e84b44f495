// The "text" insertion mode, which holds the content of raw text and RCDATA elements.
#include "html/tree/document_sink.h"
#include "html/tree/tree_builder.h"

namespace parvane {

// "Generic raw text / RCDATA element parsing algorithm".
void TreeBuilder::parseGenericText(TreeToken& token, TokenizerState state) {
  insertHtmlElement(token);
  tokenizer_.setState(state);
  originalMode_ = mode_;
  mode_ = InsertionMode::Text;
}

void TreeBuilder::text(TreeToken& token) {
  switch (token.type) {
    case TokenType::Characters:
      insertCharacters(token.text);
      return;
    case TokenType::EndOfFile:
      popOpenElement();
      mode_ = originalMode_;
      return processToken(token);
    case TokenType::EndTag:
      popOpenElement();
      mode_ = originalMode_;
      return;
    default:
      return;
  }
}

}  // namespace parvane
