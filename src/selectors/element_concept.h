#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/atoms.h"
#include "selectors/attribute_test.h"
#include "selectors/pseudo_class.h"

namespace parvane::selectors {

// What the matcher asks of an element. Every operation is read-only and must not allocate;
// `id` identifies the element in the match caches.
template <class E>
concept SelectorElement = std::copyable<E> &&
    requires(const E& element, Atom name, std::string_view text, CaseSensitivity caseSensitivity,
             const NamespaceConstraint& ns, const AttributeTest& test, PseudoClass pseudoClass) {
  { element.id() } -> std::convertible_to<std::size_t>;
  { element.parentElement() } -> std::same_as<std::optional<E>>;
  { element.previousSiblingElement() } -> std::same_as<std::optional<E>>;
  { element.nextSiblingElement() } -> std::same_as<std::optional<E>>;
  { element.firstElementChild() } -> std::same_as<std::optional<E>>;
  { element.isRoot() } -> std::same_as<bool>;
  { element.isEmpty() } -> std::same_as<bool>;
  { element.isHtmlElementInHtmlDocument() } -> std::same_as<bool>;
  { element.hasLocalName(name) } -> std::same_as<bool>;
  { element.hasNamespace(name) } -> std::same_as<bool>;
  { element.isSameType(element) } -> std::same_as<bool>;
  { element.hasId(text, caseSensitivity) } -> std::same_as<bool>;
  { element.hasClass(text, caseSensitivity) } -> std::same_as<bool>;
  { element.attributeMatches(ns, name, test) } -> std::same_as<bool>;
  { element.matchPseudoClass(pseudoClass) } -> std::same_as<bool>;
  // The language the element states by itself, and the one the document states for its root
  // elements; none where they state none.
  { element.ownLanguage() } -> std::same_as<std::optional<std::string_view>>;
  { element.documentLanguage() } -> std::same_as<std::optional<std::string_view>>;
  // The directionality the element has by itself, none where it takes its parent's.
  { element.ownDirection() } -> std::same_as<std::optional<Direction>>;
};

}  // namespace parvane::selectors
