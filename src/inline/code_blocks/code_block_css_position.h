#pragma once

#include <string_view>
#include <vector>

#include "inline/code_blocks/code_block_placeholders.h"

namespace parvane {

// Follows CSS text character by character, far enough to tell which placeholder form a code
// block needs where it stands: a token inside a value, a string or a comment; a declaration
// where a declaration would stand; a comment between rules, where a token would become part of
// the next rule's selector.
class CssPosition {
 public:
  enum class Start { Stylesheet, DeclarationList };
  explicit CssPosition(Start start) : rootHoldsDeclarations_(start == Start::DeclarationList) {}

  void observe(char c);
  // A code block written in `form` stood here.
  void observeBlock(PlaceholderForm form);
  // The form for a block that stands here, followed by `following`.
  PlaceholderForm formFor(std::string_view following) const;

 private:
  bool holdsDeclarations() const;

  bool rootHoldsDeclarations_;
  // The open `{` blocks, innermost last: true for a style rule's declarations (nested rules
  // included), false for an at-rule's block.
  std::vector<bool> blocks_;
  bool inValue_ = false;
  bool preludeStarted_ = false;
  bool preludeIsAtRule_ = false;
  bool inComment_ = false;
  bool escaped_ = false;
  bool afterNameCharacter_ = false;
  char quote_ = 0;
  char previous_ = 0;
};

}  // namespace parvane
