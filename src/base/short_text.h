#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace parvane {

// Equality of texts that are mostly a few bytes long, such as tag and attribute names: compared
// a byte at a time up to sixteen bytes, where a call to memcmp and its dispatch on the size cost
// more than the comparison itself.
inline bool equalsShortText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() > 16) return std::memcmp(a.data(), b.data(), a.size()) == 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace parvane
