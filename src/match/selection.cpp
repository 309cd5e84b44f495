#include "match/selection.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "match/rightmost_key.h"
#include "selectors/matcher.h"

namespace parvane {

namespace {

// About 8 million entries, at up to eight bytes each, of what the matcher files per :has() or
// `of S` argument before it starts over: far more than the few arguments of a real stylesheet
// need, even on a large document.
constexpr std::size_t kMaxArgumentCacheEntries = std::size_t{1} << 23;

// Adds the index lists that hold every element the selector's rightmost compound can match;
// false when the compound holds no `:root` and names no id, class or local name, or its key was
// not filed. A local name may be carried as written or lowercased.
bool addCandidateLists(const RightmostKey& key, const ElementIndex& index,
                       std::vector<std::span<const std::uint32_t>>& lists) {
  std::optional<std::span<const std::uint32_t>> list;
  switch (key.kind) {
    case RightmostKey::Kind::None:
      return false;
    case RightmostKey::Kind::Root:
      lists.push_back(index.roots());
      return true;
    case RightmostKey::Kind::Id:
      list = index.withId({key.text, key.hash});
      break;
    case RightmostKey::Kind::Class:
      list = index.withClass({key.text, key.hash});
      break;
    case RightmostKey::Kind::LocalName:
      lists.push_back(index.withLocalName(key.type->lowerName));
      if (key.type->name != key.type->lowerName) {
        lists.push_back(index.withLocalName(key.type->name));
      }
      return true;
  }
  if (!list) return false;
  lists.push_back(*list);
  return true;
}

}  // namespace

SelectorPlan planOf(const selectors::Selector& selector) {
  return SelectorPlan{rightmostKey(selector), AncestorFilter::requiredOfAncestors(selector)};
}

Selection::Selection(const Document& document, const selectors::SelectorList& selectors,
                     std::uint32_t memoRows, SelectionCaches& caches)
    : document_(&document), selectors_(&selectors), caches_(&caches) {
  begin(memoRows, {});
}

Selection::Selection(const Document& document, const selectors::SelectorList& selectors,
                     std::span<const SelectorPlan> plans, std::uint32_t memoRows,
                     SelectionCaches& caches)
    : document_(&document), selectors_(&selectors), caches_(&caches) {
  assert(plans.size() == selectors.size() && "one plan per selector");
  begin(memoRows, plans);
}

Selection::Selection(const Document& document, selectors::SelectorList selectors,
                     SelectionCaches& caches)
    : document_(&document), owned_(std::move(selectors)), selectors_(&owned_), caches_(&caches) {
  begin(selectors::assignMemoSlots(owned_), {});
}

void Selection::begin(std::uint32_t memoRows, std::span<const SelectorPlan> plans) {
  assert(!selectors_->empty() && "A selection needs at least one selector");
  SelectionCaches& caches = *caches_;
  selectors::ChainMemo& chains = caches.match.chains();
  if (!caches.index) {
    if (caches.indexKeys.empty()) {
      caches.index.emplace(*document_);
    } else {
      bool asksOfAncestors =
          std::any_of(caches.indexKeys.begin(), caches.indexKeys.end(),
                      [](const IndexKeys* keys) { return keys->asksOfAncestors; });
      if (asksOfAncestors) caches.ancestors.emplace(*document_);
      caches.index.emplace(*document_, caches.indexKeys,
                           asksOfAncestors ? &*caches.ancestors : nullptr);
    }
    chains.reserveElements(document_->nodeCount());
  }
  chains.beginGeneration(memoRows);
  caches.match.limitArgumentCaches(document_->nodeCount(), kMaxArgumentCacheEntries);
  // Quirks mode makes class and id tests ASCII case-insensitive.
  if (document_->quirksMode()) classAndIdCase_ = selectors::CaseSensitivity::AsciiCaseInsensitive;
  if (plans.empty()) {
    caches.plans.clear();
    for (const selectors::Selector& selector : *selectors_)
      caches.plans.push_back(planOf(selector));
    plans = caches.plans;
  }
  plans_ = plans;
  chooseCandidates(*caches.index, plans);
  if (decided_) return;
  for (const SelectorPlan& plan : plans) {
    if (!caches.ancestors && !plan.requiredOfAncestors.empty()) {
      caches.ancestors.emplace(*document_);
    }
  }
}

void Selection::chooseCandidates(const ElementIndex& index, std::span<const SelectorPlan> plans) {
  std::vector<std::span<const std::uint32_t>>& lists = caches_->candidateLists;
  lists.clear();
  bool decided = true;
  for (const SelectorPlan& plan : plans) {
    const RightmostKey& key = plan.key;
    if (!addCandidateLists(key, index, lists)) {
      visitAll_ = true;
      return;
    }
    decided = decided && key.decidesMatch;
  }
  decided_ = decided;
  if (lists.size() == 1) {
    candidates_ = lists.front();
    return;
  }
  std::vector<std::uint32_t>& merged = caches_->mergedCandidates;
  merged.clear();
  for (std::span<const std::uint32_t> list : lists)
    merged.insert(merged.end(), list.begin(), list.end());
  std::sort(merged.begin(), merged.end());
  merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  candidates_ = merged;
}

std::optional<NodeId> Selection::nextMatching() {
  const std::vector<NodeId>& elements = document_->elements();
  std::size_t end = visitAll_ ? elements.size() : candidates_.size();
  // On a large document the candidates' node records are seldom in the cache: each is asked for
  // a few candidates ahead, so that its load overlaps the matching of the ones before it.
  constexpr std::size_t kPrefetchDistance = 8;
  // A candidate may cost a walk of its subtree (:has()), so the stop is asked often.
  constexpr std::size_t kStopCheckInterval = 64;
  while (cursor_ < end) {
    if (cursor_ % kStopCheckInterval == 0 && caches_->stop.stop_requested()) return std::nullopt;
    if (std::size_t ahead = cursor_ + kPrefetchDistance; ahead < end) {
      __builtin_prefetch(&document_->node(elements[visitAll_ ? ahead : candidates_[ahead]]));
    }
    std::size_t position = visitAll_ ? cursor_ : candidates_[cursor_];
    ++cursor_;
    NodeId id = elements[position];
    const ElementNodeData* data = document_->node(id).asElement();
    assert(data && "Element ids always point to element nodes");
    ElementView element(*document_, id, data->element);
    for (std::size_t i = 0; i < selectors_->size(); ++i) {
      const AncestorFilter::Names& required = plans_[i].requiredOfAncestors;
      if (!required.empty() && !caches_->ancestors->ancestorsMayHold(id, required)) continue;
      // A fresh context per element and selector: no scoping element, links unvisited; only the
      // caches carry over.
      selectors::MatchingContext context{caches_->match, classAndIdCase_};
      if (selectors::matchesSelector((*selectors_)[i], element, context)) return id;
    }
  }
  return std::nullopt;
}

std::optional<ElementView> Selection::next() {
  std::optional<NodeId> id = nextId();
  if (!id) return std::nullopt;
  return elementView(*document_, *id);
}

Selection select(const Document& document, selectors::SelectorList selectors,
                 SelectionCaches& caches) {
  return Selection(document, std::move(selectors), caches);
}

}  // namespace parvane
