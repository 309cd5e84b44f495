#pragma once

#include <cstdint>
#include <span>

#include "css/declarations.h"
#include "inline/cascade/style_map.h"

namespace parvane {

// Files the declarations of one matched rule segment under an element; the first of them is
// `firstSourceOrder` in source order, the others follow it. A declaration replaces the element's
// current one of the same name unless that one is important and the new one is not, or both are
// equally important and the current one is more specific; so later wins ties. A declaration
// whose entry in `excluded` is non-zero takes no part; an empty `excluded` excludes none.
void applyDeclarations(StyleMap& styles, NodeId element, std::uint32_t specificity,
                       std::uint32_t firstSourceOrder,
                       std::span<const css::Declaration> declarations,
                       std::span<const unsigned char> excluded = {});

}  // namespace parvane
