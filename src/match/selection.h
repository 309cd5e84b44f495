#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "html/dom/document.h"
#include "match/ancestor_filter.h"
#include "match/element_index.h"
#include "match/element_view.h"
#include "match/rightmost_key.h"
#include "selectors/match_caches.h"
#include "selectors/selector.h"

namespace parvane {

// What a selection works out of each selector before it visits any element: the key its
// candidates are found by and the names it asks of their ancestors. A compiled stylesheet keeps
// these, as they depend on the selector alone.
struct SelectorPlan {
  RightmostKey key;
  AncestorFilter::Names requiredOfAncestors;
};

SelectorPlan planOf(const selectors::Selector& selector);

// What the selections of one call over one document share: the matcher's caches and memo, the
// element index and the ancestor filter, each built by the first selection that needs it, and the
// storage the selection under way works in, so that a selection allocates nothing once it has
// grown.
struct SelectionCaches {
  // The keys of the call's selectors, set before the first selection: the index then files only
  // these, and a selection whose key is not among them visits every element. With none given it
  // files every id and class.
  std::vector<const IndexKeys*> indexKeys;
  selectors::MatchCaches match;
  std::optional<ElementIndex> index;
  std::optional<AncestorFilter> ancestors;
  std::vector<std::span<const std::uint32_t>> candidateLists;
  std::vector<std::uint32_t> mergedCandidates;
  // The plans of a selection whose list came without them.
  std::vector<SelectorPlan> plans;
  // Once a stop is requested, a selection ends early as if it had no more candidates; the caller
  // tells the two apart by asking the token.
  std::stop_token stop;
};

// The elements of a document that a compiled selector list matches, in the order of the
// document's element list, each at most once. Only the elements that the rightmost compound of
// some selector could match are visited: the root elements for a `:root`, else those with its
// id, else one of its classes, else its local name; a selector with none of these visits every
// element. A candidate whose ancestors lack a name the selector asks of them is turned down
// before matching, and when every selector is `:root` or one id, class or type selector that its
// index list decides, the candidates are yielded without looking at them. One selection at a
// time may use a set of caches.
class Selection {
 public:
  // Borrows a list whose chain memo rows are assigned (`memoRows` of them, as assignMemoSlots
  // numbers them); the list must outlive the selection.
  Selection(const Document& document, const selectors::SelectorList& selectors,
            std::uint32_t memoRows, SelectionCaches& caches);
  // The same with each selector's plan worked out already, one per selector in list order.
  Selection(const Document& document, const selectors::SelectorList& selectors,
            std::span<const SelectorPlan> plans, std::uint32_t memoRows, SelectionCaches& caches);
  // Takes a list just compiled and assigns its rows.
  Selection(const Document& document, selectors::SelectorList selectors, SelectionCaches& caches);
  // The selectors may be held by the selection itself.
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  // The specificity of the first selector of the list, used for every element yielded, even one
  // that only a later selector matches.
  std::uint32_t specificity() const { return selectors_->front().specificity.encoded(); }

  // The next matching element, or none once the candidates are exhausted.
  std::optional<ElementView> next();
  // The same, as the element's node id. Decided candidates are yielded here, inline, so that the
  // id is returned in registers rather than through the frame of the matching loop.
  std::optional<NodeId> nextId() {
    if (!decided_) return nextMatching();
    if (cursor_ == candidates_.size()) return std::nullopt;
    return document_->elements()[candidates_[cursor_++]];
  }

 private:
  void begin(std::uint32_t memoRows, std::span<const SelectorPlan> plans);
  void chooseCandidates(const ElementIndex& index, std::span<const SelectorPlan> plans);
  std::optional<NodeId> nextMatching();

  const Document* document_;
  // Empty when the list is borrowed.
  selectors::SelectorList owned_;
  const selectors::SelectorList* selectors_;
  SelectionCaches* caches_;
  // Positions in the element list; when `visitAll_` is set, every position is a candidate.
  bool visitAll_ = false;
  // Every candidate matches.
  bool decided_ = false;
  std::span<const std::uint32_t> candidates_;
  // Per selector, its key and what it asks of the ancestors of the element it matches.
  std::span<const SelectorPlan> plans_;
  std::size_t cursor_ = 0;
  selectors::CaseSensitivity classAndIdCase_ = selectors::CaseSensitivity::CaseSensitive;
};

// The list must hold at least one selector.
Selection select(const Document& document, selectors::SelectorList selectors,
                 SelectionCaches& caches);

}  // namespace parvane
