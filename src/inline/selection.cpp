/*
 * Yields, one call at a time, the elements of a document that at least one selector of a list
 * matches. Construction does the preparation: begin() starts a memo generation, narrows the walk
 * to positions from the element index where it can, and records the names each selector needs
 * among ancestors. next() then moves a cursor over the candidates, or over the whole element list,
 * and runs the full matcher on what the ancestor filter lets through. The index, the filter and
 * the merged candidates live in the caller's SelectionCaches, so starting another selection on the
 * same caches overwrites what an unfinished one still reads.
 */
#include "inline/selection.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <variant>

#include "selectors/matcher.h"

namespace parvane {

namespace {

// The index lists that hold every element the selector's rightmost compound can match, or none
// when the compound names no id, class or local name. The most selective key wins: an id, then a
// class, then a local name, which an element may carry as written or lowercased.
bool rightmostCandidates(const selectors::Selector& selector, ElementIndex& index,
                         std::vector<std::span<const std::uint32_t>>& lists) {
  const selectors::ClassSelector* firstClass = nullptr;
  const selectors::LocalNameSelector* type = nullptr;
  for (const selectors::Component& component : selector.components) {
    // Components start with the rightmost compound, so the first combinator ends it: for "ul >
    // li.item" only "li" and "item" are looked at.
    if (std::holds_alternative<selectors::CombinatorComponent>(component)) break;
    if (const auto* id = std::get_if<selectors::IdSelector>(&component)) {
      lists.push_back(index.withId(id->name));
      return true;
    }
    if (const auto* name = std::get_if<selectors::ClassSelector>(&component)) {
      // An element must carry every class of the compound, so the list of any one of them holds
      // all matches; the first is taken.
      if (!firstClass) firstClass = name;
    } else if (const auto* local = std::get_if<selectors::LocalNameSelector>(&component)) {
      type = local;
    }
  }
  if (firstClass) {
    lists.push_back(index.withClass(firstClass->name));
    return true;
  }
  if (type) {
    lists.push_back(index.withLocalName(type->lowerName));
    // For "linearGradient" both the "lineargradient" and the "linearGradient" lists are needed;
    // one alone would miss elements stored under the other spelling.
    if (type->name != type->lowerName) lists.push_back(index.withLocalName(type->name));
    return true;
  }
  return false;
}

}  // namespace

// The selectors are pointed to, not copied, so the caller's list must outlive the selection, and
// `memoRows` must be the row count its memo slots were assigned with.
Selection::Selection(const Document& document, const selectors::SelectorList& selectors,
                     std::uint32_t memoRows, SelectionCaches& caches)
    : document_(&document), selectors_(&selectors), caches_(&caches) {
  begin(memoRows);
}

Selection::Selection(const Document& document, selectors::SelectorList selectors,
                     SelectionCaches& caches)
    : document_(&document), owned_(std::move(selectors)), selectors_(&owned_), caches_(&caches) {
  begin(selectors::assignMemoSlots(owned_));
}

void Selection::begin(std::uint32_t memoRows) {
  assert(!selectors_->empty() && "A selection needs at least one selector");
  SelectionCaches& caches = *caches_;
  selectors::ChainMemo& chains = caches.match.chains();
  // Built by the first selection and reused by later ones, which ties a SelectionCaches to a
  // single document.
  if (!caches.index) {
    caches.index.emplace(*document_);
    chains.reserveElements(document_->nodeCount());
  }
  chains.beginGeneration(memoRows);
  chooseCandidates(*caches.index);
  std::vector<AncestorFilter::Names>& required = caches.requiredOfAncestors;
  required.clear();
  // One entry per selector, in list order, because next() pairs them by position. The ancestor
  // filter is built only once some selector asks for names.
  for (const selectors::Selector& selector : *selectors_) {
    required.push_back(AncestorFilter::requiredOfAncestors(selector));
    if (!caches.ancestors && !required.back().empty()) caches.ancestors.emplace(*document_);
  }
  requiredOfAncestors_ = required;
}

void Selection::chooseCandidates(ElementIndex& index) {
  std::vector<std::span<const std::uint32_t>>& lists = caches_->candidateLists;
  lists.clear();
  for (const selectors::Selector& selector : *selectors_) {
    if (!rightmostCandidates(selector, index, lists)) {
      // A selector without a key, such as "*", could match any element, so the lists gathered so
      // far are of no use and the whole document is walked.
      visitAll_ = true;
      return;
    }
  }
  if (lists.size() == 1) {
    candidates_ = lists.front();
    return;
  }
  std::vector<std::uint32_t>& merged = caches_->mergedCandidates;
  merged.clear();
  for (std::span<const std::uint32_t> list : lists)
    merged.insert(merged.end(), list.begin(), list.end());
  // Lists may overlap and follow one another unsorted: {2, 5} and {1, 5} are joined as 2, 5, 1, 5
  // and become 1, 2, 5, which restores element order and yields no element twice.
  std::sort(merged.begin(), merged.end());
  merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  candidates_ = merged;
}

std::optional<ElementView> Selection::next() {
  const std::vector<NodeId>& elements = document_->elements();
  std::size_t end = visitAll_ ? elements.size() : candidates_.size();
  while (cursor_ < end) {
    std::size_t position = visitAll_ ? cursor_ : candidates_[cursor_];
    // Advanced before the tests, so that a call after a match resumes with the following element.
    ++cursor_;
    NodeId id = elements[position];
    const ElementNodeData* data = document_->node(id).asElement();
    assert(data && "Element ids always point to element nodes");
    ElementView element(*document_, id, data->element);
    for (std::size_t i = 0; i < selectors_->size(); ++i) {
      const AncestorFilter::Names& required = requiredOfAncestors_[i];
      // The filter can only rule an element out; when the names may be present, the matcher still
      // decides.
      if (!required.empty() && !caches_->ancestors->ancestorsMayHold(id, required)) continue;
      // A fresh context per element and selector: no scoping element, links unvisited; only the
      // caches carry over. Quirks mode makes class and id tests ASCII case-insensitive.
      selectors::MatchingContext context{caches_->match};
      if (document_->quirksMode()) {
        context.classAndIdCase = selectors::CaseSensitivity::AsciiCaseInsensitive;
      }
      if (selectors::matchesSelector((*selectors_)[i], element, context)) return element;
    }
  }
  return std::nullopt;
}

Selection select(const Document& document, selectors::SelectorList selectors,
                 SelectionCaches& caches) {
  // Returned as a prvalue, so the selection is built in place in the caller's object and
  // `selectors_` keeps pointing at its own `owned_`.
  return Selection(document, std::move(selectors), caches);
}

}  // namespace parvane
