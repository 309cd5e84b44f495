#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/atoms.h"
#include "html/document.h"

namespace parvane {

// The positions in a document's element list of the elements that carry each id, class name and
// local name, each list in element-list order. Ids and class names are filed ASCII-lowercased, so
// a list holds every element that could match under any case sensitivity, and the matcher makes
// the exact test.
class ElementIndex {
 public:
  explicit ElementIndex(const Document& document);

  std::span<const std::uint32_t> withId(std::string_view id);
  std::span<const std::uint32_t> withClass(std::string_view name);
  std::span<const std::uint32_t> withLocalName(Atom name) const;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  using TextLists =
      std::unordered_map<std::string, std::vector<std::uint32_t>, TextHash, std::equal_to<>>;

  void file(TextLists& lists, std::string_view key, std::uint32_t position);
  std::span<const std::uint32_t> find(const TextLists& lists, std::string_view key);
  std::string_view lowered(std::string_view text);

  TextLists ids_;
  TextLists classes_;
  std::unordered_map<const AtomEntry*, std::vector<std::uint32_t>> localNames_;
  std::string scratch_;
};

}  // namespace parvane
