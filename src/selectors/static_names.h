#pragma once

#include "selectors/selector.h"

namespace parvane::selectors {

// Whether every element and attribute name of a list compiled to a static atom. Such a list,
// compiled against any one atom table, is what compiling its text against every other table
// gives, so one compilation serves every document; a name that is not static compiles to the
// atom of the table at hand, or to the null atom where the table lacks it.
bool namesAreStatic(const SelectorList& list);

}  // namespace parvane::selectors
