#pragma once

#include <optional>

#include "match/element_view.h"
#include "selectors/pseudo_class.h"

namespace parvane {

// The directionality an HTML element has by itself, as the HTML standard defines it: from a dir
// attribute of ltr or rtl; left-to-right for a telephone input without a valid dir; from the first
// strong character for dir=auto and for a bdi without a valid dir (of the value of a text-like
// input or a textarea, else of the text below the element outside bdi, script, style, textarea
// and elements with a valid dir), left-to-right when there is none. None where the element takes
// its parent's, and for every element outside the HTML namespace, whose dir attribute Chromium
// ignores.
std::optional<selectors::Direction> ownDirectionality(const ElementView& element);

}  // namespace parvane
