#pragma once

#include <string_view>

#include "match/element_view.h"
#include "selectors/pseudo_class.h"

namespace parvane {

// The input's type keyword, lower case; a missing or unknown type is the Text state.
std::string_view inputType(const ElementView& input);

// Whether an element matches a form-state pseudo-class (:enabled, :disabled, :checked,
// :default, :required, :optional, :read-only, :read-write, :placeholder-shown) as the HTML standard
// defines them for a document as parsed: from its attributes and its structure alone, since no
// script or user ever changed a control's state. False for every other pseudo-class.
bool matchesFormState(const ElementView& element, selectors::PseudoClass pseudoClass);

}  // namespace parvane
