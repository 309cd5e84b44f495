/*
 * Numbers the descendant and subsequent-sibling combinators of a selector list, those in nested
 * lists included, with one running count passed along the recursion.
 */
#include "selectors/matcher.h"

namespace parvane::selectors {
namespace {

std::uint32_t assignSlots(Selector& selector, std::uint32_t used) {
  for (Component& component : selector.components) {
    if (auto* combinator = std::get_if<CombinatorComponent>(&component)) {
      if (combinator->combinator == Combinator::Descendant ||
          combinator->combinator == Combinator::SubsequentSibling) {
        // Incrementing first keeps slots 1-based, like the rows of ChainMemo, which reads
        // rows_[slot - 1].
        combinator->memoSlot = ++used;
      }
    } else if (auto* logical = std::get_if<LogicalSelector>(&component)) {
      used = assignMemoSlots(logical->arguments, used);
    } else if (auto* nth = std::get_if<NthSelector>(&component)) {
      used = assignMemoSlots(nth->of, used);
    } else if (auto* has = std::get_if<HasSelector>(&component)) {
      for (RelativeSelector& relative : has->arguments) used = assignSlots(relative.selector, used);
    }
  }
  return used;
}

}  // namespace

// Returns the last slot given out, which callers pass on as the next `used`.
std::uint32_t assignMemoSlots(SelectorList& list, std::uint32_t used) {
  for (Selector& selector : list) used = assignSlots(selector, used);
  return used;
}

}  // namespace parvane::selectors
