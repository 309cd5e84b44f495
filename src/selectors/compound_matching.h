#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "selectors/element_concept.h"
#include "selectors/language_range.h"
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

// The matching of one compound, shared by the matchers. An engine decides how the selector
// lists inside a compound (:is(), :not(), `of S`) and :has() are matched:
//   MatchingContext& context();
//   bool matchesAny(const SelectorList&, const E&);
//   bool matchesHas(const HasSelector&, const E&);
namespace detail {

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

template <SelectorElement E, class Engine>
bool matchesNth(const NthSelector& nth, const E& element, Engine& engine) {
  MatchCaches& caches = engine.context().caches;
  bool fromEnd = nth.kind == NthKind::LastChild || nth.kind == NthKind::LastOfType;
  if (!nth.of.empty()) {
    if (!engine.matchesAny(nth.of, element)) return false;
    ElementIndexCache& cache = caches.nthOfIndices(nth.ofKey, fromEnd);
    return nth.step.matches(siblingIndex(element, fromEnd, cache, [&](const E& sibling) {
      return engine.matchesAny(nth.of, sibling);
    }));
  }
  ElementIndexCache& cache = caches.nthIndices(nth.kind);
  if (nth.kind == NthKind::Child || nth.kind == NthKind::LastChild) {
    return nth.step.matches(siblingIndex(element, fromEnd, cache, [](const E&) { return true; }));
  }
  return nth.step.matches(siblingIndex(
      element, fromEnd, cache, [&](const E& sibling) { return sibling.isSameType(element); }));
}

template <SelectorElement E>
bool matchesStructural(StructuralKind kind, const E& element, MatchCaches& caches) {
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
      return siblingIndex(element, false, caches.nthIndices(NthKind::OfType), sameType) == 1 &&
             siblingIndex(element, true, caches.nthIndices(NthKind::LastOfType), sameType) == 1;
    }
  }
  return false;
}

// The entry of an inherited state at the element: that of the nearest of it and its ancestors
// that has one filed or states one by itself (`own` gives 0 where it states none), else `top()`.
// The entry is filed for every element the walk passed, so each element is walked once.
template <SelectorElement E, class Own, class Top>
std::uint32_t inheritedEntry(const E& element, ElementIndexCache& cache, Own own, Top top) {
  std::uint32_t entry = 0;
  std::optional<E> stop;
  for (std::optional<E> at = element; at; at = at->parentElement()) {
    if ((entry = cache.get(at->id()))) {
      stop = at;
      break;
    }
    if ((entry = own(*at))) {
      cache.set(at->id(), entry);
      stop = at;
      break;
    }
  }
  if (!entry) entry = top();
  for (std::optional<E> at = element; at && !(stop && at->id() == stop->id());
       at = at->parentElement()) {
    cache.set(at->id(), entry);
  }
  return entry;
}

// The element's language: its own, else its nearest ancestor's that states one, else the
// document's.
template <SelectorElement E>
std::optional<std::string_view> languageOf(const E& element, InheritedStates& states) {
  auto entryFor = [&](std::optional<std::string_view> language) -> std::uint32_t {
    if (!language) return 1;
    states.languages.push_back(*language);
    return static_cast<std::uint32_t>(states.languages.size() + 1);
  };
  auto own = [&](const E& at) -> std::uint32_t {
    std::optional<std::string_view> language = at.ownLanguage();
    return language ? entryFor(language) : 0;
  };
  auto top = [&] {
    if (!states.documentLanguage) states.documentLanguage = entryFor(element.documentLanguage());
    return states.documentLanguage;
  };
  std::uint32_t entry = inheritedEntry(element, states.language, own, top);
  if (entry == 1) return std::nullopt;
  return states.languages[entry - 2];
}

// The element's directionality: its own, else its nearest ancestor's that has one, else
// left-to-right.
template <SelectorElement E>
Direction directionOf(const E& element, InheritedStates& states) {
  auto entryFor = [](Direction direction) -> std::uint32_t {
    return direction == Direction::LeftToRight ? 1 : 2;
  };
  auto own = [&](const E& at) -> std::uint32_t {
    std::optional<Direction> direction = at.ownDirection();
    return direction ? entryFor(*direction) : 0;
  };
  auto top = [&] { return entryFor(Direction::LeftToRight); };
  return inheritedEntry(element, states.direction, own, top) == 1 ? Direction::LeftToRight
                                                                  : Direction::RightToLeft;
}

template <SelectorElement E, class Engine>
bool matchesPart(const LocalNameSelector& type, const E& element, Engine&) {
  return element.hasLocalName(element.isHtmlElementInHtmlDocument() ? type.lowerName : type.name);
}

template <SelectorElement E, class Engine>
bool matchesPart(const NamespaceSelector& ns, const E& element, Engine&) {
  return element.hasNamespace(ns.url);
}

template <SelectorElement E, class Engine>
bool matchesPart(const IdSelector& id, const E& element, Engine& engine) {
  return element.hasId(id.name, engine.context().classAndIdCase);
}

template <SelectorElement E, class Engine>
bool matchesPart(const ClassSelector& name, const E& element, Engine& engine) {
  return element.hasClass(name.name, engine.context().classAndIdCase);
}

template <SelectorElement E, class Engine>
bool matchesPart(const AttributeSelector& attribute, const E& element, Engine&) {
  bool html = element.isHtmlElementInHtmlDocument();
  bool insensitive = attribute.valueCase == AttributeCase::AsciiCaseInsensitive ||
                     (attribute.valueCase == AttributeCase::HtmlLegacy && html);
  AttributeTest test{
      attribute.op, attribute.value,
      insensitive ? CaseSensitivity::AsciiCaseInsensitive : CaseSensitivity::CaseSensitive};
  return element.attributeMatches(attribute.ns, html ? attribute.lowerName : attribute.name, test);
}

template <SelectorElement E, class Engine>
bool matchesPart(const PseudoClassSelector& pseudo, const E& element, Engine&) {
  return element.matchPseudoClass(pseudo.pseudoClass);
}

template <SelectorElement E, class Engine>
bool matchesPart(const LanguageSelector& language, const E& element, Engine& engine) {
  std::optional<std::string_view> own = languageOf(element, engine.context().caches.inherited());
  return own && languageMatchesRange(*own, language.range);
}

template <SelectorElement E, class Engine>
bool matchesPart(const DirectionSelector& direction, const E& element, Engine& engine) {
  return direction.direction &&
         directionOf(element, engine.context().caches.inherited()) == *direction.direction;
}

template <SelectorElement E, class Engine>
bool matchesPart(const StructuralSelector& structural, const E& element, Engine& engine) {
  return matchesStructural(structural.kind, element, engine.context().caches);
}

template <SelectorElement E, class Engine>
bool matchesPart(const NthSelector& nth, const E& element, Engine& engine) {
  return matchesNth(nth, element, engine);
}

template <SelectorElement E, class Engine>
bool matchesPart(const LogicalSelector& logical, const E& element, Engine& engine) {
  bool any = engine.matchesAny(logical.arguments, element);
  return logical.kind == LogicalKind::Not ? !any : any;
}

template <SelectorElement E, class Engine>
bool matchesPart(const HasSelector& has, const E& element, Engine& engine) {
  return engine.matchesHas(has, element);
}

template <SelectorElement E, class Engine>
bool matchesPart(const RelativeAnchorComponent&, const E& element, Engine& engine) {
  return element.id() == engine.context().hasAnchor;
}

// Combinators separate compounds and are handled by the engines, never matched as a part.
template <SelectorElement E, class Engine>
bool matchesPart(const CombinatorComponent&, const E&, Engine&) {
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
template <SelectorElement E, class Engine>
bool matchesComponent(const Component& component, const E& element, Engine& engine) {
#define PARVANE_MATCH_CASE(Type)    \
  case ComponentIndex<Type>::value: \
    return matchesPart(*std::get_if<Type>(&component), element, engine);
  switch (component.index()) {
    PARVANE_MATCH_CASE(LocalNameSelector)
    PARVANE_MATCH_CASE(ClassSelector)
    PARVANE_MATCH_CASE(IdSelector)
    PARVANE_MATCH_CASE(NamespaceSelector)
    PARVANE_MATCH_CASE(AttributeSelector)
    PARVANE_MATCH_CASE(PseudoClassSelector)
    PARVANE_MATCH_CASE(LanguageSelector)
    PARVANE_MATCH_CASE(DirectionSelector)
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

// Matches the compound that starts at `position` against the element. Returns the position of
// the combinator that ends it (the size of the component list for the leftmost compound), or
// nothing when some part of the compound fails.
template <SelectorElement E, class Engine>
std::optional<std::size_t> matchCompound(const Selector& selector, std::size_t position,
                                         const E& element, Engine& engine) {
  const std::vector<Component>& components = selector.components;
  for (; position < components.size(); ++position) {
    if (std::holds_alternative<CombinatorComponent>(components[position])) break;
    if (!matchesComponent(components[position], element, engine)) return std::nullopt;
  }
  return position;
}

}  // namespace detail
}  // namespace parvane::selectors
