#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/atoms.h"
#include "html/dom/document.h"
#include "match/name_hash.h"

namespace parvane {

// An id or class name with its nameHash, worked out once with the selector it comes from.
struct HashedName {
  std::string_view text;
  std::uint64_t hash;
};

// The ids and class names that the rightmost compounds of some selectors look up; the texts view
// the selectors.
struct IndexKeys {
  std::vector<HashedName> ids;
  std::vector<HashedName> classes;
  // Some selector asks names of its subject's ancestors.
  bool asksOfAncestors = false;
};

class AncestorFilter;

// The positions in a document's element list of the elements that carry each id, class name and
// local name, and of the root elements, each list in element-list order. Ids and class names are
// filed under the document's case rule (ASCII case-insensitive in quirks mode, exact otherwise), so
// a list holds exactly the elements that an id or class selector of that text matches. The lists
// live in two arrays, filled after counting the entries of each key: building allocates per index,
// never per key or element.
class ElementIndex {
 public:
  // Files every id and class name of the document.
  explicit ElementIndex(const Document& document);
  // Files only the ids and class names that the key sets name; the sets' texts must outlive the
  // index. When given the ancestor filter, works out every element's path on the same pass, which
  // reads each element's names once for both.
  ElementIndex(const Document& document, std::span<const IndexKeys* const> keys,
               AncestorFilter* ancestors);

  // The elements with this id or class, or none when the key was not filed; the hash is the
  // name's nameHash.
  std::optional<std::span<const std::uint32_t>> withId(HashedName id) const;
  std::optional<std::span<const std::uint32_t>> withClass(HashedName name) const;
  std::span<const std::uint32_t> withLocalName(Atom name) const;
  // The elements that are children of the document node: those that `:root` matches.
  std::span<const std::uint32_t> roots() const { return rootPositions_; }

 private:
  // Open addressing; a key's ordinal numbers its run in the position arrays.
  // 24 bytes: a stylesheet of hundreds of thousands of class selectors files as many keys.
  struct TextSlot {
    const char* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t hash = 0;
    std::uint32_t ordinal = kFree;
    NameKind kind = NameKind::Id;
    std::string_view text() const { return std::string_view(data, size); }
  };
  struct NameSlot {
    const AtomEntry* name = nullptr;
    std::uint32_t ordinal = kFree;
  };
  struct Entry {
    std::uint32_t ordinal;
    std::uint32_t position;
  };
  static constexpr std::uint32_t kFree = ~std::uint32_t{0};

  void build(const Document& document, AncestorFilter* ancestors);
  // The table's share of a nameHash, which hashes case variants alike: a slot's text is compared
  // under the document's case rule.
  static std::uint32_t slotHash(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
  }
  std::size_t findTextSlot(NameKind kind, std::string_view text, std::uint32_t hash) const;
  std::size_t findNameSlot(const AtomEntry* name) const;
  std::uint32_t addText(NameKind kind, std::string_view text, std::uint32_t hash);
  std::uint32_t addName(const AtomEntry* name);
  void file(std::vector<Entry>& entries, NameKind kind, std::string_view text, std::uint32_t hash,
            std::uint32_t position);
  std::optional<std::span<const std::uint32_t>> find(NameKind kind, HashedName name) const;

  bool caseInsensitive_;
  // Whether a key that was not filed is one that no element carries.
  bool filesEveryText_;
  std::vector<TextSlot> texts_;
  std::uint32_t textCount_ = 0;
  std::vector<NameSlot> names_;
  std::uint32_t nameCount_ = 0;
  // Per ordinal, where its run starts; one more than there are keys, so that a run ends where the
  // next begins.
  std::vector<std::uint32_t> textStarts_;
  std::vector<std::uint32_t> nameStarts_;
  std::vector<std::uint32_t> textPositions_;
  std::vector<std::uint32_t> namePositions_;
  std::vector<std::uint32_t> rootPositions_;
  // Per ordinal, the last position filed under it, while the index is built.
  std::vector<std::uint32_t> lastFiled_;
  // Per local name ordinal, the nameHash of the name, while the index is built.
  std::vector<std::uint64_t> nameHashes_;
};

}  // namespace parvane
