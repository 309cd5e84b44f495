#pragma once

// What became of a call's CSS, for the caller who asks: the rules and selectors that reach no
// style attribute and why, the declarations a browser ignores, and what was inlined and kept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parvane {

// Where a call's CSS comes from, in cascade order.
enum class CssSourceKind { StyleElement, LinkedStylesheet, ExtraCss, FragmentCss };

// The name JavaScript sees: "style", "link", "extraCss" or "css".
std::string_view sourceKindName(CssSourceKind kind);

// Where a rule of the report was written.
struct RuleSource {
  CssSourceKind kind;
  std::size_t styleIndex = 0;  // StyleElement only
  std::string href;            // LinkedStylesheet only, as written in the document
};

// Why a rule, or one selector of a rule's list, never reaches a style attribute.
enum class DropReason {
  AtRuleNotKept,           // an at-rule, and at-rules are not kept (statement at-rules never are)
  UnsupportedPseudoClass,  // the selector uses a pseudo-class the selector engine does not know
  PseudoElement,           // the selector names a pseudo-element, which no element matches
  InvalidSelector,         // the selector does not parse
  NestedRule,              // a rule or at-rule inside the block of a style rule
  // a ::before or ::after rule, with inlinePseudoElements, whose content is not text
  UnsupportedPseudoContent,
  NestingLimit,  // with resolveNesting, a nested rule past a limit; detail names it
};

// The name JavaScript sees, such as "at-rule-not-kept".
std::string_view dropReasonName(DropReason reason);

struct DroppedRule {
  // The at-rule's or nested rule's prelude, or the one selector of a list that was dropped.
  std::string text;
  DropReason reason;
  // The pseudo-class or pseudo-element name, or the offending token; may be empty.
  std::string detail;
  RuleSource source;
};

struct UnmatchedSelector {
  std::string selector;
  RuleSource source;
};

// A declaration a browser ignores: its value does not match its property's grammar, or its
// property is unknown. Found in the call's style rules and in every style attribute of the
// document, whether or not validateValues dropped it.
struct DeclarationProblem {
  enum class Kind { InvalidValue, UnknownProperty };
  Kind kind;
  std::string property;
  std::string value;  // trimmed
  // UnknownProperty: the known property nearest to the name, or empty when none is near.
  std::string suggestion;
  // Where it is written: a style rule's selector and source, or else the style attribute of the
  // element `elementIndex` (counting the document's elements from 0 in document order).
  bool inStyleAttribute = false;
  std::string selector;
  RuleSource source;
  std::string element;
  std::size_t elementIndex = 0;
};

std::string_view declarationProblemName(DeclarationProblem::Kind kind);

struct FeatureUse {
  std::string name;
  std::uint64_t uses = 0;
};

// What became of a call's CSS. Every list is in source order: the sources in cascade order, and
// within a source the order its text is written in.
// A declaration of a kept conditional rule whose order against what it meets on some elements
// no writing of !important lets the mail client's cascade give as the source's did.
struct UnpreservedCascade {
  std::string selector;
  std::string property;
  // The elements, counted from 0 in document order.
  std::vector<std::size_t> elements;
};

struct InlineReport {
  std::vector<DroppedRule> dropped;
  std::vector<UnmatchedSelector> unmatched;
  // Style rules' problems first, in source order, then the style attributes', in document order.
  std::vector<DeclarationProblem> declarations;
  // The properties written into style attributes from the CSS, each with the number of elements
  // it was written on; names in ASCII lower case except custom properties, in first-use order.
  std::vector<FeatureUse> properties;
  // The at-rules kept for the mail client, lower-case names, with the number of rules of each.
  std::vector<FeatureUse> atRules;
  // With preserveCascade: what it could not preserve.
  std::vector<UnpreservedCascade> cascade;
};

}  // namespace parvane
