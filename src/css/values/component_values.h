#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "css/token.h"

namespace parvane::css::values {

// A value's significant tokens in order, each block and function followed by its contents and
// then its closing token, with the links a grammar match walks by. Kept per thread and refilled
// for each value, so that checking allocates nothing once it has held the longest value.
struct ComponentValues {
  std::vector<Token> tokens;
  // Per token: the index after it, past its contents and closing token for a block or function.
  std::vector<std::uint32_t> next;
  // Per block or function: the index of its closing token, or of the end when it is unclosed.
  std::vector<std::uint32_t> innerEnd;
  // Per token: whether white space or a comment stands right before it.
  std::vector<bool> spaceBefore;

  std::uint32_t size() const { return static_cast<std::uint32_t>(tokens.size()); }
  // Reads `value`; false when it nests deeper than a check follows.
  bool read(std::string_view value);
};

}  // namespace parvane::css::values
