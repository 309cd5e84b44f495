#pragma once

#include "css/generated_content.h"
#include "inline/cascade/style_map.h"

namespace parvane {

// The declarations won by each element's ::before and ::after, filed like an element's own.
struct PseudoElementStyles {
  StyleMap before;
  StyleMap after;

  StyleMap& of(css::GeneratedPseudo pseudo) {
    return pseudo == css::GeneratedPseudo::Before ? before : after;
  }
};

}  // namespace parvane
