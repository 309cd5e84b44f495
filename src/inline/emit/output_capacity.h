#pragma once

#include <cstddef>

#include "inline/cascade/style_map.h"

namespace parvane {

// The room to reserve for the output of a document of `inputLength` bytes whose elements receive
// `styles`, with `keptTextLength` bytes of kept CSS written into its head: the input itself, each
// styled element's style attribute written out, and a margin for what escapes, fallbacks and mail
// attributes add, so that the output of a normal document is written without ever moving.
std::size_t outputCapacity(std::size_t inputLength, const StyleMap& styles,
                           std::size_t keptTextLength);

}  // namespace parvane
