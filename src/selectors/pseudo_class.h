#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "selectors/parse_error.h"

namespace parvane::selectors {

// The pseudo-classes whose meaning the element decides, beside the tree-structural and logical
// ones the selector engine handles itself.
enum class PseudoClass : std::uint8_t {
  AnyLink,
  Link,
  Visited,
  Active,
  Focus,
  Hover,
  Enabled,
  Disabled,
  Checked,
  Indeterminate,
  Required,
  Optional,
  ReadOnly,
  ReadWrite,
  Default,
  Target,
  Defined,
  PlaceholderShown,
};

// The directionality of an element, which :dir() asks for.
enum class Direction : std::uint8_t { LeftToRight, RightToLeft };

// The pseudo-class a (non-functional) name stands for, matched ASCII case-insensitively, or the
// unsupported-pseudo-class error carrying the name.
std::variant<PseudoClass, SelectorParseError> parsePseudoClass(std::string_view name);

}  // namespace parvane::selectors
