#pragma once

#include "html/tokenizer.h"

namespace parvane {

// Whether a DOCTYPE token puts the document in quirks mode (limited-quirks mode changes nothing
// in tree construction, so it is not told apart).
bool doctypeSetsQuirksMode(const DoctypeToken& doctype);

}  // namespace parvane
