#include "inline/selection.h"

#include <cassert>
#include <utility>

#include "selectors/matcher.h"

namespace parvane {

Selection::Selection(const Document& document, selectors::SelectorList selectors,
                     selectors::MatchCaches& caches)
    : document_(&document), selectors_(std::move(selectors)), caches_(&caches) {
  assert(!selectors_.empty() && "A selection needs at least one selector");
}

std::optional<ElementView> Selection::next() {
  const std::vector<NodeId>& elements = document_->elements();
  while (cursor_ < elements.size()) {
    NodeId id = elements[cursor_++];
    const ElementNodeData* data = document_->node(id).asElement();
    assert(data && "Element ids always point to element nodes");
    ElementView element(*document_, id, data->element);
    for (const selectors::Selector& selector : selectors_) {
      // A fresh context per element and selector: no scoping element, links unvisited; only the
      // caches carry over. Quirks mode makes class and id tests ASCII case-insensitive.
      selectors::MatchingContext context{*caches_};
      if (document_->quirksMode()) {
        context.classAndIdCase = selectors::CaseSensitivity::AsciiCaseInsensitive;
      }
      if (selectors::matchesSelector(selector, element, context)) return element;
    }
  }
  return std::nullopt;
}

Selection select(const Document& document, selectors::SelectorList selectors,
                 selectors::MatchCaches& caches) {
  return Selection(document, std::move(selectors), caches);
}

}  // namespace parvane
