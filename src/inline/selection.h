#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "html/document.h"
#include "inline/element_view.h"
#include "selectors/match_caches.h"
#include "selectors/selector.h"

namespace parvane {

// The elements of a document that a compiled selector list matches, in the order of the
// document's element list, each at most once.
class Selection {
 public:
  Selection(const Document& document, selectors::SelectorList selectors,
            selectors::MatchCaches& caches);

  // The specificity of the first selector of the list, used for every element yielded, even one
  // that only a later selector matches.
  std::uint32_t specificity() const { return selectors_.front().specificity.encoded(); }

  // The next matching element, or none once the element list is exhausted.
  std::optional<ElementView> next();

 private:
  const Document* document_;
  std::size_t cursor_ = 0;
  selectors::SelectorList selectors_;
  selectors::MatchCaches* caches_;
};

// The list must hold at least one selector.
Selection select(const Document& document, selectors::SelectorList selectors,
                 selectors::MatchCaches& caches);

}  // namespace parvane
