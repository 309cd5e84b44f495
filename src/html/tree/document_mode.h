#pragma once

#include "html/tokenizer/tokenizer.h"

namespace parvane {

enum class DocumentMode { NoQuirks, LimitedQuirks, Quirks };

// The mode a DOCTYPE token puts the document in.
DocumentMode documentModeFor(const DoctypeToken& doctype);

// Limited-quirks mode changes nothing in tree construction, so the tree builder asks only this.
inline bool doctypeSetsQuirksMode(const DoctypeToken& doctype) {
  return documentModeFor(doctype) == DocumentMode::Quirks;
}

}  // namespace parvane
