#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>

namespace parvane::selectors {

// The three counts of Selectors Level 4 specificity, kept exact while a selector is parsed and
// capped only when encoded.
struct Specificity {
  std::uint32_t ids = 0;
  std::uint32_t classes = 0;  // classes, attributes and pseudo-classes
  std::uint32_t types = 0;

  static constexpr std::uint32_t kCountLimit = 1023;

  friend constexpr auto operator<=>(const Specificity&, const Specificity&) = default;

  constexpr Specificity& operator+=(const Specificity& other) {
    ids = saturatingAdd(ids, other.ids);
    classes = saturatingAdd(classes, other.classes);
    types = saturatingAdd(types, other.types);
    return *this;
  }

  // One number that compares like the counts: ids in bits 20-29, classes in bits 10-19, types in
  // bits 0-9, each count capped at 1023.
  constexpr std::uint32_t encoded() const {
    return std::min(ids, kCountLimit) << 20 | std::min(classes, kCountLimit) << 10 |
           std::min(types, kCountLimit);
  }

 private:
  static constexpr std::uint32_t saturatingAdd(std::uint32_t a, std::uint32_t b) {
    return a > UINT32_MAX - b ? UINT32_MAX : a + b;
  }
};

}  // namespace parvane::selectors
