#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/at_rule_names.h"
#include "css/nesting.h"
#include "html/dom/document.h"
#include "inline/cascade/preserved_cascade.h"
#include "inline/cascade/style_map.h"
#include "selectors/parse_error.h"

namespace parvane {

// One of a call's CSS sources, as the pipeline hands it over: cheap to make on every call.
struct CssSourceRef {
  enum class Kind { StyleElement, LinkedStylesheet, ExtraCss, FragmentCss };
  Kind kind;
  // StyleElement: the position among the document's style elements; LinkedStylesheet: the
  // position among the distinct hrefs in the order they are loaded.
  std::size_t index = 0;
};

// The name JavaScript sees: "style", "link", "extraCss" or "css".
std::string_view sourceKindName(CssSourceRef::Kind kind);

// Where a rule of the report was written.
struct RuleSource {
  CssSourceRef::Kind kind;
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

// Collects the report while the pipeline runs: the sources as they are parsed, then the fate of
// each selector, then the inlined properties.
class ReportRecorder {
 public:
  // What the call keeps decides what counts as dropped.
  struct Kept {
    bool atRules = false;
    // With atRules: the names of those kept.
    css::AtRuleNames atRuleNames{};
    bool imports = false;
    bool uninlinable = false;
    bool nestedRules = false;
  };
  explicit ReportRecorder(Kept kept) : kept_(std::move(kept)) {}

  // `css` is the text the parse views; `rulesBefore` is the number of style rules of the call's
  // earlier sources.
  // `skipped` are the nested rules that a limit of nesting skipped.
  void addSource(CssSourceRef source, std::string_view css, std::size_t rulesBefore,
                 std::span<const css::SkippedNestedRule> skipped = {});
  // One selector of the list of the call's rule `ruleIndex`, which did not compile.
  void uncompiled(std::size_t ruleIndex, std::string_view selector,
                  const selectors::SelectorParseError& error);
  // One selector of the list of the call's rule `ruleIndex`, and whether it matched any element.
  void selected(std::size_t ruleIndex, std::string_view selector, bool matchedAny);
  // One selector of the list of the call's rule `ruleIndex`, of a ::before or ::after whose
  // `content` value is not text, so that the rule is left as it is.
  void unsupportedPseudoContent(std::size_t ruleIndex, std::string_view selector,
                                std::string_view content);
  // Counts what is inlined and names the linked sources; ends the recording.
  void finish(const Document& document, const StyleMap& styles);
  void unpreservedCascade(const Document& document, std::span<const CascadeConflict> conflicts);

  InlineReport takeReport() { return std::move(report_); }

 private:
  struct Source {
    CssSourceRef ref;
    std::string_view css;
    std::size_t rulesBefore;
  };
  // An entry's place: its source, then its offset in the source's text.
  struct Place {
    std::size_t source;
    std::size_t offset;
  };

  template <class Entry>
  struct Placed {
    Place place;
    Entry entry;
  };

  std::size_t sourceOfRule(std::size_t ruleIndex) const;
  Place placeOf(std::size_t source, std::string_view text) const;
  void drop(std::size_t source, std::string_view text, DropReason reason, std::string detail);
  // The problems of the declarations of one source's style rules.
  void lintRules(std::size_t source);
  void lintStyleAttributes(const Document& document);
  RuleSource describe(std::size_t source, const std::vector<std::string_view>& hrefs) const;
  void countProperties(const StyleMap& styles);

  Kept kept_;
  std::vector<Source> sources_;
  std::vector<Placed<DroppedRule>> dropped_;
  std::vector<Placed<UnmatchedSelector>> unmatched_;
  std::vector<Placed<DeclarationProblem>> declarationProblems_;
  std::vector<FeatureUse> atRules_;
  InlineReport report_;
};

}  // namespace parvane
