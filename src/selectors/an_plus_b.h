#pragma once

#include <cstdint>
#include <optional>

#include "css/tokenizer.h"

namespace parvane::selectors {

// The An+B notation of the nth pseudo-classes: it represents the elements whose 1-based index is
// A*n + B for some integer n >= 0.
struct AnPlusB {
  std::int32_t a = 0;
  std::int32_t b = 0;

  bool matches(std::int64_t index) const {
    std::int64_t offset = index - b;
    if (a == 0) return offset == 0;
    return offset % a == 0 && offset / a >= 0;
  }

  friend bool operator==(const AnPlusB&, const AnPlusB&) = default;
};

// Parses An+B (CSS Syntax Level 3 "the An+B microsyntax") from the tokenizer's position, skipping
// leading whitespace and comments and those after it. On success the tokenizer stands after the
// value and the whitespace that follows; on failure its position is unspecified.
std::optional<AnPlusB> parseAnPlusB(css::Tokenizer& tokens);

}  // namespace parvane::selectors
