#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "selectors/compound_matching.h"

// The straightforward matcher: each element walks its ancestors, siblings or subtree again, and
// nothing is remembered between elements beyond sibling indices and :has() results. It is the
// reference the memoising matcher (matcher.h) is compared with in tests and fuzz targets; its
// cost can grow with the square of the document.
namespace parvane::selectors::reference {

template <SelectorElement E>
bool matchesSelector(const Selector& selector, const E& element, MatchingContext& context);

template <SelectorElement E>
bool matchesAnySelector(const SelectorList& list, const E& element, MatchingContext& context) {
  for (const Selector& selector : list) {
    if (matchesSelector(selector, element, context)) return true;
  }
  return false;
}

namespace detail {

using selectors::detail::matchCompound;

// How a failed match constrains the candidates still worth trying, so that descendant and
// subsequent-sibling combinators never retry what cannot succeed: matching stays linear in the
// number of ancestors and siblings instead of exponential in the number of combinators.
enum class MatchResult : std::uint8_t {
  Matched,
  RestartFromClosestLaterSibling,
  RestartFromClosestDescendant,
  NotMatchedGlobally,
};

template <SelectorElement E>
std::optional<E> stepForCombinator(const E& element, Combinator combinator) {
  switch (combinator) {
    case Combinator::Descendant:
    case Combinator::Child:
      return element.parentElement();
    case Combinator::NextSibling:
    case Combinator::SubsequentSibling:
      return element.previousSiblingElement();
  }
  return std::nullopt;
}

// Whether some element below `root` passes the test, in tree order, without allocating.
template <SelectorElement E, class Test>
bool anyDescendant(const E& root, Test test) {
  std::optional<E> next = root.firstElementChild();
  while (next) {
    E current = *next;
    if (test(current)) return true;
    next = current.firstElementChild();
    while (!next) {
      if ((next = current.nextSiblingElement())) break;
      std::optional<E> parent = current.parentElement();
      if (!parent || parent->id() == root.id()) return false;
      current = *parent;
    }
  }
  return false;
}

template <SelectorElement E>
class ReferenceEngine {
 public:
  explicit ReferenceEngine(MatchingContext& context) : context_(context) {}

  MatchingContext& context() { return context_; }
  bool matchesAny(const SelectorList& list, const E& element) {
    return matchesAnySelector(list, element, context_);
  }
  bool matchesHas(const HasSelector& has, const E& element);

  MatchResult matchFrom(const Selector& selector, std::size_t position, const E& element);

 private:
  bool hasRelativeMatch(const RelativeSelector& relative, const E& anchor);

  MatchingContext& context_;
};

// Looks for an element that the relative selector matches with `anchor` as its :has() element.
// The candidates are a superset of the possible matches; the anchor component at the end of the
// selector checks the actual relation.
template <SelectorElement E>
bool ReferenceEngine<E>::hasRelativeMatch(const RelativeSelector& relative, const E& anchor) {
  auto matches = [&](const E& candidate) {
    return matchesSelector(relative.selector, candidate, context_);
  };
  switch (relative.leading) {
    case Combinator::Child:
      if (!relative.reachesDescendants) {
        for (std::optional<E> child = anchor.firstElementChild(); child;
             child = child->nextSiblingElement()) {
          if (matches(*child)) return true;
        }
        return false;
      }
      return anyDescendant(anchor, matches);
    case Combinator::Descendant:
      return anyDescendant(anchor, matches);
    case Combinator::NextSibling:
    case Combinator::SubsequentSibling:
      for (std::optional<E> sibling = anchor.nextSiblingElement(); sibling;
           sibling = sibling->nextSiblingElement()) {
        if (matches(*sibling)) return true;
        if (relative.reachesDescendants && anyDescendant(*sibling, matches)) return true;
        if (relative.leading == Combinator::NextSibling && !relative.reachesLaterSiblings) {
          return false;
        }
      }
      return false;
  }
  return false;
}

template <SelectorElement E>
bool ReferenceEngine<E>::matchesHas(const HasSelector& has, const E& element) {
  ElementIndexCache& results = context_.caches.hasResults(has.key);
  if (std::uint32_t known = results.get(element.id())) return known == 1;
  std::size_t outerAnchor = context_.hasAnchor;
  context_.hasAnchor = element.id();
  bool found = false;
  for (const RelativeSelector& relative : has.arguments) {
    if (hasRelativeMatch(relative, element)) {
      found = true;
      break;
    }
  }
  context_.hasAnchor = outerAnchor;
  results.set(element.id(), found ? 1 : 2);
  return found;
}

template <SelectorElement E>
MatchResult ReferenceEngine<E>::matchFrom(const Selector& selector, std::size_t position,
                                          const E& element) {
  const std::vector<Component>& components = selector.components;
  std::optional<std::size_t> end = matchCompound(selector, position, element, *this);
  if (!end) return MatchResult::RestartFromClosestLaterSibling;
  if (*end == components.size()) return MatchResult::Matched;

  Combinator combinator = std::get<CombinatorComponent>(components[*end]).combinator;
  bool siblingCombinator =
      combinator == Combinator::NextSibling || combinator == Combinator::SubsequentSibling;
  for (std::optional<E> candidate = stepForCombinator(element, combinator); candidate;
       candidate = stepForCombinator(*candidate, combinator)) {
    MatchResult result = matchFrom(selector, *end + 1, *candidate);
    if (result == MatchResult::Matched || result == MatchResult::NotMatchedGlobally) return result;
    switch (combinator) {
      case Combinator::NextSibling:
        return result;
      case Combinator::Child:
        return MatchResult::RestartFromClosestDescendant;
      case Combinator::SubsequentSibling:
        // The left part failed for a reason no earlier sibling can change.
        if (result == MatchResult::RestartFromClosestDescendant) return result;
        break;
      case Combinator::Descendant:
        break;
    }
  }
  // No candidate left: a sibling combinator may still succeed from another ancestor, but past an
  // exhausted ancestor chain nothing can.
  return siblingCombinator ? MatchResult::RestartFromClosestDescendant
                           : MatchResult::NotMatchedGlobally;
}

}  // namespace detail

template <SelectorElement E>
bool matchesSelector(const Selector& selector, const E& element, MatchingContext& context) {
  detail::ReferenceEngine<E> engine(context);
  return engine.matchFrom(selector, 0, element) == detail::MatchResult::Matched;
}

}  // namespace parvane::selectors::reference
