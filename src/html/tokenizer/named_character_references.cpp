#include "html/tokenizer/named_character_references.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace parvane {

namespace {

constexpr std::uint16_t kNoReference = UINT16_MAX;

struct TrieNode {
  std::uint16_t firstEdge;
  std::uint8_t edgeCount;
  std::uint16_t reference;  // index into kNamedCharacterReferences, or kNoReference
};

struct TrieEdge {
  char byte;
  std::uint16_t target;
};

#include "html/tokenizer/named_character_references.inc"

static_assert(std::size(kNamedCharacterReferences) < kNoReference);
static_assert(std::size(kTrieEdges) <= UINT16_MAX);

}  // namespace

// One trie step per byte of `text`: the walk stops where no name continues, and the last node
// passed that ends a name is the longest match.
const NamedCharacterReference* longestNamedCharacterReference(std::string_view text) {
  const NamedCharacterReference* best = nullptr;
  const TrieNode* node = &kTrieNodes[0];
  for (char c : text) {
    const TrieEdge* first = kTrieEdges + node->firstEdge;
    const TrieEdge* last = first + node->edgeCount;
    const TrieEdge* edge = std::lower_bound(
        first, last, c, [](const TrieEdge& candidate, char byte) { return candidate.byte < byte; });
    if (edge == last || edge->byte != c) break;
    node = &kTrieNodes[edge->target];
    if (node->reference != kNoReference) best = &kNamedCharacterReferences[node->reference];
  }
  return best;
}

std::span<const NamedCharacterReference> namedCharacterReferences() {
  return kNamedCharacterReferences;
}

}  // namespace parvane
