#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "css/declarations.h"
#include "css/stylesheet.h"
#include "inline/cascade/style_map.h"

namespace parvane {

// Where each rule of a call's stylesheets begins, numbered in the source order the cascade
// gives declarations: the stylesheets in cascade order, each one's declarations after the last
// one's. A StyleItem leaves out its rule to stay small; this finds it again for the few options
// that write a winner's rule-mates.
class RuleStarts {
 public:
  // Adds the stylesheet that comes next in cascade order.
  void add(const css::ParsedStylesheet& sheet);

  // The declarations of the item's rule before the item's: those of the same name are the
  // fallbacks a client that rejects the winning value would use.
  std::span<const css::Declaration> earlierInRule(const StyleItem& item) const;

 private:
  // Ascending: rules are read in order and each rule's declarations are contiguous.
  std::vector<std::uint32_t> starts_;
  std::uint32_t declarationCount_ = 0;
};

}  // namespace parvane
