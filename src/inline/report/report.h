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
#include "parvane/report.h"
#include "selectors/parse_error.h"

namespace parvane {

class StyleSources;

// One of a call's CSS sources, as the pipeline hands it over: cheap to make on every call.
struct CssSourceRef {
  using Kind = CssSourceKind;
  Kind kind;
  // StyleElement: the position among the document's style elements; LinkedStylesheet: the
  // position among the distinct hrefs in the order they are loaded.
  std::size_t index = 0;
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
  void finish(const Document& document, const StyleSources& sources, const StyleMap& styles);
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
