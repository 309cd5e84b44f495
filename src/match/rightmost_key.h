#pragma once

#include <cstdint>
#include <string_view>

#include "selectors/selector.h"

namespace parvane {

// What in a selector's rightmost compound the element index finds its candidates by: `:root`,
// which only the document's root elements can match, else an id, else the first class, else the
// type; none when the compound holds none of these.
struct RightmostKey {
  enum class Kind : std::uint8_t { None, Root, Id, Class, LocalName };
  Kind kind = Kind::None;
  // The id or class name, and its nameHash.
  std::string_view text;
  std::uint64_t hash = 0;
  const selectors::LocalNameSelector* type = nullptr;
  // The selector is `:root` or this one id, class or type selector alone, and a type selector's
  // name needs no lowercasing: every element the index files under the key matches, so matching
  // adds nothing.
  bool decidesMatch = false;
};

RightmostKey rightmostKey(const selectors::Selector& selector);

}  // namespace parvane
