#pragma once

#include <string>

#include "css/token.h"
#include "css/tokenizer.h"

namespace parvane::css {

// Moves over one top-level at-rule whose at-keyword has just been read: its prelude, then its
// ";" or its whole {} block. When keptText is given and the rule has a block, the rule is
// appended to it as "@", the name (escapes resolved, case as written), the raw prelude, "{",
// the raw block contents, "}" and one space. Statement at-rules are never kept.
void consumeTopLevelAtRule(Tokenizer& tokens, const Token& atKeyword, std::string* keptText);

}  // namespace parvane::css
