// The "text" insertion mode, which holds the content of raw text and RCDATA elements.
#include "html/parser.h"
#include "html/tree/tree_builder.h"

namespace parvane {

// "Generic raw text / RCDATA element parsing algorithm".
template <class Sink>
void TreeBuilder<Sink>::parseGenericText(TreeToken& token, TokenizerState state) {
  insertHtmlElement(token);
  tokenizer_.setState(state);
  originalMode_ = mode_;
  mode_ = InsertionMode::Text;
}

template <class Sink>
void TreeBuilder<Sink>::text(TreeToken& token) {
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

template void TreeBuilder<DocumentSink>::parseGenericText(TreeToken&, TokenizerState);
template void TreeBuilder<DocumentSink>::text(TreeToken&);

}  // namespace parvane
