/*
 * Reads a value in one pass into parallel arrays of its significant tokens, keeping a stack of
 * open blocks so that each opening token's links are patched when its closing token, or the end,
 * is reached.
 */
#include "css/values/component_values.h"

#include <array>

#include "css/tokenizer.h"

namespace parvane::css::values {
namespace {
constexpr std::size_t kMaxDepth = 64;
}

bool ComponentValues::read(std::string_view value) {
  tokens.clear();
  next.clear();
  innerEnd.clear();
  spaceBefore.clear();
  std::array<std::uint32_t, kMaxDepth> open{};
  std::size_t depth = 0;
  bool space = false;
  Tokenizer tokenizer(value);
  while (std::optional<Token> token = tokenizer.next()) {
    if (token->isWhitespaceOrComment()) {
      space = true;
      continue;
    }
    std::uint32_t index = size();
    tokens.push_back(std::move(*token));
    next.push_back(index + 1);
    innerEnd.push_back(index + 1);
    spaceBefore.push_back(space);
    space = false;
    TokenKind kind = tokens.back().kind;
    if (opensBlock(kind)) {
      if (depth == kMaxDepth) return false;
      open[depth++] = index;
    } else if (depth > 0 && kind == closingKindOf(tokens[open[depth - 1]].kind)) {
      // A closing token that does not fit the innermost open block never gets here and stays an
      // ordinary token.
      std::uint32_t opening = open[--depth];
      innerEnd[opening] = index;
      next[opening] = index + 1;
    }
  }
  while (depth > 0) {
    // In "f(a" the end is index 2, so both links of "f(" become 2.
    std::uint32_t opening = open[--depth];
    innerEnd[opening] = size();
    next[opening] = size();
  }
  return true;
}

}  // namespace parvane::css::values
