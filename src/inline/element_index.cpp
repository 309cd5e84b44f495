/*
 * Walks the document's element list once and files each element's position under its id, class
 * names and local name, so that candidates come from a lookup instead of a scan. The queries
 * return views of these lists, empty for an unknown key, which must not outlive the index. Id and
 * class lookups lowercase the key into the shared scratch_, so two threads must not run them on
 * one index at once.
 */
#include "inline/element_index.h"

#include "base/ascii_case.h"

namespace parvane {

ElementIndex::ElementIndex(const Document& document) {
  const std::vector<NodeId>& elements = document.elements();
  for (std::uint32_t position = 0; position < elements.size(); ++position) {
    const ElementNodeData* node = document.node(elements[position]).asElement();
    if (!node) continue;
    const ElementData& element = node->element;
    localNames_[element.name.local.entry()].push_back(position);
    if (const std::string_view* id = element.attribute(atoms::id)) file(ids_, *id, position);
    std::string_view classes = element.classValue.value;
    std::size_t start = 0;
    while (start < classes.size()) {
      while (start < classes.size() && isAsciiWhitespace(classes[start])) ++start;
      std::size_t end = start;
      while (end < classes.size() && !isAsciiWhitespace(classes[end])) ++end;
      // Trailing white space leaves an empty run: "a b " files "a" and "b", then nothing.
      if (end > start) file(classes_, classes.substr(start, end - start), position);
      start = end;
    }
  }
}

std::span<const std::uint32_t> ElementIndex::withId(std::string_view id) {
  return find(ids_, id);
}

std::span<const std::uint32_t> ElementIndex::withClass(std::string_view name) {
  return find(classes_, name);
}

std::span<const std::uint32_t> ElementIndex::withLocalName(Atom name) const {
  auto found = localNames_.find(name.entry());
  return found == localNames_.end() ? std::span<const std::uint32_t>() : found->second;
}

void ElementIndex::file(TextLists& lists, std::string_view key, std::uint32_t position) {
  std::string_view lowerKey = lowered(key);
  auto found = lists.find(lowerKey);
  // lowerKey views scratch_, which the next lookup overwrites, so the new entry gets a string of
  // its own.
  if (found == lists.end()) found = lists.emplace(std::string(lowerKey), 0).first;
  // Positions arrive in ascending order, so the last entry alone shows a repeat; "Foo foo" gives
  // one key twice.
  std::vector<std::uint32_t>& list = found->second;
  // An element whose class attribute names a class twice is filed once.
  if (list.empty() || list.back() != position) list.push_back(position);
}

std::span<const std::uint32_t> ElementIndex::find(const TextLists& lists, std::string_view key) {
  auto found = lists.find(lowered(key));
  return found == lists.end() ? std::span<const std::uint32_t>() : found->second;
}

std::string_view ElementIndex::lowered(std::string_view text) {
  scratch_.assign(text);
  for (char& c : scratch_) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return scratch_;
}

}  // namespace parvane
