#include "inline/sources/compiled_rules.h"

#include <algorithm>
#include <span>
#include <utility>

#include "base/atoms.h"
#include "css/selector_text.h"
#include "match/ancestor_filter.h"
#include "match/rightmost_key.h"
#include "selectors/list_validity.h"
#include "selectors/matcher.h"
#include "selectors/parser.h"
#include "selectors/static_names.h"

namespace parvane {

namespace {

// A selector list one of whose selectors a browser rejects is dropped whole, as the browser drops
// it: each selector then carries that error.
void dropListOnBrowserError(std::span<CompiledSelector> list) {
  auto rejected = std::find_if(list.begin(), list.end(), [](const CompiledSelector& selector) {
    return selector.error && selectors::dropsTheWholeList(*selector.error);
  });
  if (rejected == list.end()) return;
  selectors::SelectorParseError error = *rejected->error;
  for (CompiledSelector& selector : list) {
    if (selector.error) continue;
    selector = CompiledSelector{selector.rule, selector.text, {}, {}, 0, false, error};
  }
}

}  // namespace

std::vector<CompiledSelector> compileRuleSelectors(const css::ParsedStylesheet& stylesheet) {
  // Compiling never adds to the table, and an empty one knows the static names alone.
  const AtomTable staticNamesOnly;
  std::vector<CompiledSelector> compiled;
  // One entry per selector of every list, counted first: a rule may list hundreds of thousands,
  // and a vector grown to them by doubling holds up to twice as many entries.
  std::size_t selectorCount = 0;
  for (const css::StyleRule& rule : stylesheet.rules) {
    css::forEachSelectorSegment(rule.selectorText, [&](std::string_view) { ++selectorCount; });
  }
  compiled.reserve(selectorCount);
  for (std::uint32_t rule = 0; rule < stylesheet.rules.size(); ++rule) {
    std::size_t firstOfRule = compiled.size();
    css::forEachSelectorSegment(stylesheet.rules[rule].selectorText, [&](std::string_view text) {
      auto list = selectors::parseSelectorList(text, staticNamesOnly);
      if (!list) {
        compiled.push_back(CompiledSelector{rule, text, {}, {}, 0, false, std::move(list).error()});
        return;
      }
      selectors::SelectorList selectors = std::move(list).value();
      std::uint32_t memoRows = selectors::assignMemoSlots(selectors);
      bool needsDocumentNames = !selectors::namesAreStatic(selectors);
      // The plans view the selectors' names, which stay where they are when the list moves.
      std::vector<SelectorPlan> plans;
      plans.reserve(selectors.size());
      for (const selectors::Selector& selector : selectors) plans.push_back(planOf(selector));
      compiled.push_back(CompiledSelector{
          rule, text, std::move(selectors), std::move(plans), memoRows, needsDocumentNames, {}});
    });
    dropListOnBrowserError(std::span(compiled).subspan(firstOfRule));
  }
  return compiled;
}

IndexKeys indexKeysOf(const std::vector<CompiledSelector>& compiled) {
  IndexKeys keys;
  for (const CompiledSelector& entry : compiled) {
    for (const SelectorPlan& plan : entry.plans) {
      HashedName name{plan.key.text, plan.key.hash};
      if (plan.key.kind == RightmostKey::Kind::Id) keys.ids.push_back(name);
      if (plan.key.kind == RightmostKey::Kind::Class) keys.classes.push_back(name);
      if (!plan.requiredOfAncestors.empty()) keys.asksOfAncestors = true;
    }
  }
  return keys;
}

}  // namespace parvane
