#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "css/tokenizer.h"

namespace parvane::css {

// The open blocks of a scan, as the closing kinds they wait for. The first levels live inline so
// that ordinary nesting allocates nothing; deeper nesting spills into a vector, so any depth is
// handled without recursion.
class BracketStack {
 public:
  bool empty() const { return size_ == 0; }
  void push(TokenKind closer) {
    if (size_ < inline_.size()) {
      inline_[size_] = closer;
    } else {
      overflow_.push_back(closer);
    }
    ++size_;
  }
  TokenKind top() const { return size_ <= inline_.size() ? inline_[size_ - 1] : overflow_.back(); }
  void pop() {
    if (size_ > inline_.size()) overflow_.pop_back();
    --size_;
  }

 private:
  // Only the first size_ entries are ever read.
  std::array<TokenKind, 64> inline_;
  std::vector<TokenKind> overflow_;
  std::size_t size_ = 0;
};

// The tokens that end a scan when met outside any nested block.
struct ScanStops {
  bool semicolon = false;
  bool openCurly = false;
  // The "}" that closes the block being read. Outside a block a "}" is an ordinary token.
  bool closeCurly = false;
};

enum class ScanStop { Semicolon, OpenCurly, CloseCurly, End };

// Moves over component values (nested blocks as wholes, whose contents never stop the scan) up
// to the first stop token at depth zero, and leaves the tokenizer before it. As in CSS Syntax
// Level 3, a block ends only at its own closing token; other closing tokens inside it are
// ordinary tokens.
ScanStop scanToStop(Tokenizer& tokens, ScanStops stops);

// Moves over the contents of a {} block whose "{" has been consumed, and over its "}"; returns
// where the contents end (the end of the input when the block is never closed).
std::size_t consumeBlockContents(Tokenizer& tokens);

// Moves over white space, comments and the HTML comment markers "<!--" and "-->", which CSS
// ignores between top-level rules.
void skipBetweenRules(Tokenizer& tokens);

// Consumes the stop token that a scan stopped before (each is a single byte).
inline void consumeStop(Tokenizer& tokens) {
  tokens.seek(tokens.position() + 1);
}

}  // namespace parvane::css
