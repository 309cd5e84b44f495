#pragma once

#include <cstdint>
#include <string_view>

namespace parvane {

// The direction a character sets for bidirectional text: its own, when its bidirectional type is
// strong (L, or R and AL), none for every other type (digits, punctuation, marks, space).
enum class StrongDirection : std::uint8_t { None, LeftToRight, RightToLeft };

StrongDirection strongDirectionOf(char32_t codePoint);

// The direction of the first strong character of UTF-8 text; an ill-formed sequence is a
// replacement character, which has none.
StrongDirection firstStrongDirection(std::string_view text);

}  // namespace parvane
