#include "inline/sources/rule_starts.h"

#include <algorithm>

namespace parvane {

void RuleStarts::add(const css::ParsedStylesheet& sheet) {
  for (const css::StyleRule& rule : sheet.rules) {
    starts_.push_back(declarationCount_ + static_cast<std::uint32_t>(rule.declarationRange.start));
  }
  declarationCount_ += static_cast<std::uint32_t>(sheet.declarations.size());
}

std::span<const css::Declaration> RuleStarts::earlierInRule(const StyleItem& item) const {
  // The item's rule is the last to start at or before it.
  auto after = std::upper_bound(starts_.begin(), starts_.end(), item.sourceOrder);
  if (after == starts_.begin()) return {};
  std::uint32_t earlier = item.sourceOrder - *(after - 1);
  return {item.declaration - earlier, earlier};
}

}  // namespace parvane
