#pragma once

#include <string_view>

#include "base/atoms.h"
#include "selectors/parse_error.h"
#include "selectors/selector.h"

namespace parvane::selectors {

// Compiles a Selectors Level 4 selector list (one comma-free segment of a rule's selector text,
// or a whole list) for matching against the elements of one document. Element and attribute
// names become atoms of that document's table; a name no element or attribute carries compiles to
// the null atom, which never matches. Whitespace around the list is allowed; anything the program
// does not support fails the whole text, and the caller skips it.
SelectorParseResult<SelectorList> parseSelectorList(std::string_view text, const AtomTable& atoms);

}  // namespace parvane::selectors
