#include "html/named_character_references.h"

#include <algorithm>
#include <iterator>

namespace parvane {

namespace {
constexpr NamedCharacterReference kNamedCharacterReferences[] = {
#include "html/named_character_references.inc"
};
}  // namespace

// The table is sorted, so the names sharing the first k bytes of `text` form one range; each
// further byte narrows it, and a name exactly k+1 bytes long sorts first in its range.
const NamedCharacterReference* longestNamedCharacterReference(std::string_view text) {
  const NamedCharacterReference* low = std::begin(kNamedCharacterReferences);
  const NamedCharacterReference* high = std::end(kNamedCharacterReferences);
  const NamedCharacterReference* best = nullptr;
  for (std::size_t k = 0; k < text.size() && low != high; ++k) {
    char c = text[k];
    low = std::lower_bound(low, high, c, [k](const NamedCharacterReference& entry, char byte) {
      return entry.name.size() <= k || entry.name[k] < byte;
    });
    high = std::upper_bound(low, high, c, [k](char byte, const NamedCharacterReference& entry) {
      return byte < entry.name[k];
    });
    if (low != high && low->name.size() == k + 1) best = low;
  }
  return best;
}

}  // namespace parvane
