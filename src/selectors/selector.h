#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/atoms.h"
#include "selectors/an_plus_b.h"
#include "selectors/attribute_test.h"
#include "selectors/pseudo_class.h"
#include "selectors/specificity.h"

namespace parvane::selectors {

struct Selector;
using SelectorList = std::vector<Selector>;

enum class Combinator : std::uint8_t { Descendant, Child, NextSibling, SubsequentSibling };

// Separates two compounds; the compound after it (in matching order) is the one to its left in
// the source.
struct CombinatorComponent {
  Combinator combinator;
  // The row of the matcher's chain memo that remembers, per element, whether the compounds left
  // of a descendant or subsequent-sibling combinator match there or further along the chain; 0
  // when no row is assigned and nothing is remembered.
  std::uint32_t memoSlot = 0;
};

// A type selector. Both atoms are null when no element of the document carries the name.
struct LocalNameSelector {
  Atom name;       // as written, for elements that are not HTML elements
  Atom lowerName;  // ASCII-lowercased, for HTML elements in an HTML document
};

// The namespace of `ns|type`: `|type` asks for the empty namespace; `*|type` asks for nothing and
// compiles to no component at all.
struct NamespaceSelector {
  Atom url;
};

struct IdSelector {
  std::string name;
};

struct ClassSelector {
  std::string name;
};

enum class AttributeCase : std::uint8_t {
  CaseSensitive,         // no flag, or the `s` flag
  AsciiCaseInsensitive,  // the `i` flag
  // No flag, and the name is one of the HTML standard's legacy attributes: insensitive on HTML
  // elements in an HTML document, sensitive elsewhere.
  HtmlLegacy,
};

struct AttributeSelector {
  NamespaceConstraint ns;
  Atom name;       // as written
  Atom lowerName;  // ASCII-lowercased, for HTML elements in an HTML document
  AttributeOperator op = AttributeOperator::Exists;
  std::string value;
  AttributeCase valueCase = AttributeCase::CaseSensitive;
};

struct PseudoClassSelector {
  PseudoClass pseudoClass;
};

// :lang(range): the element's language, stated on it or inherited, falls under the range.
struct LanguageSelector {
  std::string range;
};

// :dir(ltr) and :dir(rtl); any other keyword is valid and matches nothing.
struct DirectionSelector {
  std::optional<Direction> direction;
};

// The tree-structural pseudo-classes that take no argument and are not nth forms.
enum class StructuralKind : std::uint8_t { Root, Empty, Scope, OnlyChild, OnlyOfType };

struct StructuralSelector {
  StructuralKind kind;
};

enum class NthKind : std::uint8_t { Child, LastChild, OfType, LastOfType };

// The nth family; :first-child and its kin compile to An+B = 0n+1.
struct NthSelector {
  NthKind kind;
  AnPlusB step;
  // The `of S` filter of :nth-child and :nth-last-child; empty when absent.
  SelectorList of;
  // The source text of S, which identifies S in the shared match caches across compilations.
  std::string ofKey;
};

enum class LogicalKind : std::uint8_t { Not, Is, Where };

struct LogicalSelector {
  LogicalKind kind;
  SelectorList arguments;  // may be empty for the forgiving :is() and :where()
};

// One argument of :has(): its components end with the leading combinator and a
// RelativeAnchorComponent, so that ordinary matching checks the relation to the :has() element.
struct RelativeSelector;

struct HasSelector {
  std::vector<RelativeSelector> arguments;
  // The source text of the argument list, which identifies it in the shared match caches.
  std::string key;
};

// Matches only the element whose :has() is being evaluated.
struct RelativeAnchorComponent {};

using Component = std::variant<CombinatorComponent, LocalNameSelector, NamespaceSelector,
                               IdSelector, ClassSelector, AttributeSelector, PseudoClassSelector,
                               LanguageSelector, DirectionSelector, StructuralSelector, NthSelector,
                               LogicalSelector, HasSelector, RelativeAnchorComponent>;

// One complex selector, stored for matching from the subject outward: the components of the
// rightmost compound, then a combinator, then the compound to its left, and so on.
struct Selector {
  std::vector<Component> components;
  Specificity specificity;
};

struct RelativeSelector {
  Selector selector;
  Combinator leading;
  // Whether the selector has a child or descendant combinator besides the leading one, so that a
  // match may lie below the elements the leading combinator reaches.
  bool reachesDescendants;
  // Whether it has a sibling combinator besides the leading one, so that after a leading "+" a
  // match may lie beyond the next sibling.
  bool reachesLaterSiblings;
};

}  // namespace parvane::selectors
