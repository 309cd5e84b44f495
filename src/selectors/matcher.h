#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

#include "selectors/element_concept.h"
#include "selectors/match_caches.h"
#include "selectors/selector.h"

namespace parvane::selectors {

// The settings of one match. Cheap to build for every element and selector; everything costly
// lives in the caches.
struct MatchingContext {
  MatchCaches& caches;
  // ASCII case-insensitive in quirks-mode documents.
  CaseSensitivity classAndIdCase = CaseSensitivity::CaseSensitive;
  // The element whose :has() argument is being matched; 0 outside :has().
  std::size_t hasAnchor = 0;
};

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

// The 1-based position of `element` among its siblings that `counts` accepts (the element itself
// must be one of them), from the start or from the end. The walk stops at the nearest counted
// sibling whose position is cached, and caches the position of every counted sibling it passes,
// so walking the elements of a list in order costs each sibling a constant number of visits.
template <SelectorElement E, class Counts>
std::uint32_t siblingIndex(const E& element, bool fromEnd, ElementIndexCache& cache,
                           Counts counts) {
  if (std::uint32_t known = cache.get(element.id())) return known;
  auto away = [fromEnd](const E& e) {
    return fromEnd ? e.nextSiblingElement() : e.previousSiblingElement();
  };
  auto back = [fromEnd](const E& e) {
    return fromEnd ? e.previousSiblingElement() : e.nextSiblingElement();
  };
  std::uint32_t index = 0;
  E furthest = element;
  for (std::optional<E> sibling = away(element); sibling; sibling = away(*sibling)) {
    if (counts(*sibling)) {
      if (std::uint32_t known = cache.get(sibling->id())) {
        index = known;
        break;
      }
    }
    furthest = *sibling;
  }
  for (E current = furthest;; current = *back(current)) {
    if (counts(current)) cache.set(current.id(), ++index);
    if (current.id() == element.id()) return index;
  }
}

template <SelectorElement E>
bool matchesNth(const NthSelector& nth, const E& element, MatchingContext& context) {
  bool fromEnd = nth.kind == NthKind::LastChild || nth.kind == NthKind::LastOfType;
  if (!nth.of.empty()) {
    if (!matchesAnySelector(nth.of, element, context)) return false;
    ElementIndexCache& cache = context.caches.nthOfIndices(nth.ofKey, fromEnd);
    return nth.step.matches(siblingIndex(element, fromEnd, cache, [&](const E& sibling) {
      return matchesAnySelector(nth.of, sibling, context);
    }));
  }
  ElementIndexCache& cache = context.caches.nthIndices(nth.kind);
  if (nth.kind == NthKind::Child || nth.kind == NthKind::LastChild) {
    return nth.step.matches(siblingIndex(element, fromEnd, cache, [](const E&) { return true; }));
  }
  return nth.step.matches(siblingIndex(
      element, fromEnd, cache, [&](const E& sibling) { return sibling.isSameType(element); }));
}

template <SelectorElement E>
bool matchesStructural(StructuralKind kind, const E& element, MatchingContext& context) {
  switch (kind) {
    case StructuralKind::Root:
    // With no scoping element, :scope is the root element.
    case StructuralKind::Scope:
      return element.isRoot();
    case StructuralKind::Empty:
      return element.isEmpty();
    case StructuralKind::OnlyChild:
      return !element.previousSiblingElement() && !element.nextSiblingElement();
    case StructuralKind::OnlyOfType: {
      auto sameType = [&](const E& sibling) { return sibling.isSameType(element); };
      return siblingIndex(element, false, context.caches.nthIndices(NthKind::OfType), sameType) ==
                 1 &&
             siblingIndex(element, true, context.caches.nthIndices(NthKind::LastOfType),
                          sameType) == 1;
    }
  }
  return false;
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

// Looks for an element that the relative selector matches with `anchor` as its :has() element.
// The candidates are a superset of the possible matches; the anchor component at the end of the
// selector checks the actual relation.
template <SelectorElement E>
bool hasRelativeMatch(const RelativeSelector& relative, const E& anchor, MatchingContext& context) {
  auto matches = [&](const E& candidate) {
    return matchesSelector(relative.selector, candidate, context);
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
bool matchesHas(const HasSelector& has, const E& element, MatchingContext& context) {
  ElementIndexCache& results = context.caches.hasResults(has.key);
  if (std::uint32_t known = results.get(element.id())) return known == 1;
  std::size_t outerAnchor = context.hasAnchor;
  context.hasAnchor = element.id();
  bool found = false;
  for (const RelativeSelector& relative : has.arguments) {
    if (hasRelativeMatch(relative, element, context)) {
      found = true;
      break;
    }
  }
  context.hasAnchor = outerAnchor;
  results.set(element.id(), found ? 1 : 2);
  return found;
}

template <SelectorElement E>
bool matchesPart(const LocalNameSelector& type, const E& element, MatchingContext&) {
  return element.hasLocalName(element.isHtmlElementInHtmlDocument() ? type.lowerName : type.name);
}

template <SelectorElement E>
bool matchesPart(const NamespaceSelector& ns, const E& element, MatchingContext&) {
  return element.hasNamespace(ns.url);
}

template <SelectorElement E>
bool matchesPart(const IdSelector& id, const E& element, MatchingContext& context) {
  return element.hasId(id.name, context.classAndIdCase);
}

template <SelectorElement E>
bool matchesPart(const ClassSelector& name, const E& element, MatchingContext& context) {
  return element.hasClass(name.name, context.classAndIdCase);
}

template <SelectorElement E>
bool matchesPart(const AttributeSelector& attribute, const E& element, MatchingContext&) {
  bool html = element.isHtmlElementInHtmlDocument();
  bool insensitive = attribute.valueCase == AttributeCase::AsciiCaseInsensitive ||
                     (attribute.valueCase == AttributeCase::HtmlLegacy && html);
  AttributeTest test{
      attribute.op, attribute.value,
      insensitive ? CaseSensitivity::AsciiCaseInsensitive : CaseSensitivity::CaseSensitive};
  return element.attributeMatches(attribute.ns, html ? attribute.lowerName : attribute.name, test);
}

template <SelectorElement E>
bool matchesPart(const PseudoClassSelector& pseudo, const E& element, MatchingContext&) {
  return element.matchPseudoClass(pseudo.pseudoClass);
}

template <SelectorElement E>
bool matchesPart(const StructuralSelector& structural, const E& element, MatchingContext& context) {
  return matchesStructural(structural.kind, element, context);
}

template <SelectorElement E>
bool matchesPart(const NthSelector& nth, const E& element, MatchingContext& context) {
  return matchesNth(nth, element, context);
}

template <SelectorElement E>
bool matchesPart(const LogicalSelector& logical, const E& element, MatchingContext& context) {
  bool any = matchesAnySelector(logical.arguments, element, context);
  return logical.kind == LogicalKind::Not ? !any : any;
}

template <SelectorElement E>
bool matchesPart(const HasSelector& has, const E& element, MatchingContext& context) {
  return matchesHas(has, element, context);
}

template <SelectorElement E>
bool matchesPart(const RelativeAnchorComponent&, const E& element, MatchingContext& context) {
  return element.id() == context.hasAnchor;
}

// Combinators separate compounds and are handled by matchFrom, never matched as a part.
template <SelectorElement E>
bool matchesPart(const CombinatorComponent&, const E&, MatchingContext&) {
  return false;
}

// The position of a type among the alternatives of Component.
template <class T, class Variant = Component>
struct ComponentIndex;
template <class T, class... Alternatives>
struct ComponentIndex<T, std::variant<Alternatives...>> {
  static constexpr std::size_t value = [] {
    constexpr bool same[] = {std::is_same_v<T, Alternatives>...};
    std::size_t index = 0;
    while (!same[index]) ++index;
    return index;
  }();
};

// A switch rather than std::visit, so that the simple selectors are matched inline instead of
// through a table of function pointers.
template <SelectorElement E>
bool matchesComponent(const Component& component, const E& element, MatchingContext& context) {
#define PARVANE_MATCH_CASE(Type)    \
  case ComponentIndex<Type>::value: \
    return matchesPart(*std::get_if<Type>(&component), element, context);
  switch (component.index()) {
    PARVANE_MATCH_CASE(LocalNameSelector)
    PARVANE_MATCH_CASE(ClassSelector)
    PARVANE_MATCH_CASE(IdSelector)
    PARVANE_MATCH_CASE(NamespaceSelector)
    PARVANE_MATCH_CASE(AttributeSelector)
    PARVANE_MATCH_CASE(PseudoClassSelector)
    PARVANE_MATCH_CASE(StructuralSelector)
    PARVANE_MATCH_CASE(NthSelector)
    PARVANE_MATCH_CASE(LogicalSelector)
    PARVANE_MATCH_CASE(HasSelector)
    PARVANE_MATCH_CASE(RelativeAnchorComponent)
    PARVANE_MATCH_CASE(CombinatorComponent)
  }
#undef PARVANE_MATCH_CASE
  return false;
}

template <SelectorElement E>
MatchResult matchFrom(const Selector& selector, std::size_t position, const E& element,
                      MatchingContext& context) {
  const std::vector<Component>& components = selector.components;
  std::size_t end = position;
  for (; end < components.size(); ++end) {
    if (std::holds_alternative<CombinatorComponent>(components[end])) break;
    if (!matchesComponent(components[end], element, context)) {
      return MatchResult::RestartFromClosestLaterSibling;
    }
  }
  if (end == components.size()) return MatchResult::Matched;

  Combinator combinator = std::get<CombinatorComponent>(components[end]).combinator;
  bool siblingCombinator =
      combinator == Combinator::NextSibling || combinator == Combinator::SubsequentSibling;
  for (std::optional<E> candidate = stepForCombinator(element, combinator); candidate;
       candidate = stepForCombinator(*candidate, combinator)) {
    MatchResult result = matchFrom(selector, end + 1, *candidate, context);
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
  return detail::matchFrom(selector, 0, element, context) == detail::MatchResult::Matched;
}

}  // namespace parvane::selectors
