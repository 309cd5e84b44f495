#pragma once

#include "selectors/parse_error.h"

namespace parvane::selectors {

// Whether a browser, failing to read one selector of a list for this reason, drops the whole
// list, as it does for a syntax error or a pseudo-class no standard defines. A pseudo-class or
// pseudo-element that browsers know but this program cannot decide from the document, a
// vendor-prefixed one, and a selector merely too deep to match here leave the other selectors
// of the list to apply.
bool dropsTheWholeList(const SelectorParseError& error);

}  // namespace parvane::selectors
