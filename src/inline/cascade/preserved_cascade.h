#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/declarations.h"
#include "html/dom/document.h"
#include "inline/cascade/style_map.h"

namespace parvane {

// A kept at-rule of the call's kept text: where it starts, and its place in cascade order, as
// the number of the call's declarations before it (StyleItem::sourceOrder counts the same way).
struct KeptRulePlace {
  std::size_t textStart = 0;
  std::uint64_t declarationsBefore = 0;
};

// A kept style rule whose declaration of `property` no writing lets the reader's cascade order as
// the source's did against what it meets on `elements`.
struct CascadeConflict {
  std::string selector;
  std::string property;
  std::vector<NodeId> elements;
};

struct PreservedCascade {
  // The kept text with " !important" added where the kept declarations need it.
  std::string keptText;
  // The inlined declarations made important, which the style map's items now point to.
  std::deque<css::Declaration> promoted;
  std::deque<std::string> promotedValues;
  std::vector<CascadeConflict> conflicts;
};

// Matches the style rules inside the kept conditional rules (@media, @supports, @container, and
// those nested in them) against the document, compares each of their declarations with the
// inlined winners of the same property on the elements it matches, as the source's cascade
// orders them, and decides which of both are written !important so that the reader's cascade
// (where any style attribute declaration beats a normal stylesheet one, and an important one
// every stylesheet one) orders each pair alike. `places` are in text order.
PreservedCascade preserveCascade(const Document& document, StyleMap& styles,
                                 std::string_view keptText, std::span<const KeptRulePlace> places);

}  // namespace parvane
