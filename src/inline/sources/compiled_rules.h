#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "css/stylesheet.h"
#include "match/element_index.h"
#include "match/selection.h"
#include "selectors/parse_error.h"
#include "selectors/selector.h"

namespace parvane {

// One complex selector of a style rule's selector list, compiled ahead of any document.
struct CompiledSelector {
  // The rule's index in the stylesheet it was compiled from.
  std::uint32_t rule;
  // The selector's text, to compile again for a document when `needsDocumentNames` is set.
  std::string_view text;
  // Compiled with only the static names known, and its chain memo rows assigned.
  selectors::SelectorList selectors;
  // One per selector, in list order: what a selection would otherwise work out on every call.
  std::vector<SelectorPlan> plans;
  std::uint32_t memoRows;
  // A name that is not static compiled to the null atom here: only the document's own atom
  // table can say what it stands for.
  bool needsDocumentNames;
  // Why the selector does not compile, against any document; the others are then empty.
  std::optional<selectors::SelectorParseError> error;
};

// The selectors of every style rule, rule after rule and in the order each list writes them;
// one that does not compile carries its error, as it would fail against any document.
std::vector<CompiledSelector> compileRuleSelectors(const css::ParsedStylesheet& stylesheet);

// The ids and classes that the compiled selectors' rightmost compounds look the element index up
// by, and whether any selector asks names of ancestors; a selector compiled again for a
// document's names looks up the same texts. The texts view the selectors, which must not move.
IndexKeys indexKeysOf(const std::vector<CompiledSelector>& compiled);

}  // namespace parvane
