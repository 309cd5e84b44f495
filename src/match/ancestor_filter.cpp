/*
 * Gathers element names into small bit sets and compares them with the bits a selector asks for. A
 * name sets the same bits on both sides, so one required bit missing from an ancestor path rules
 * the element out, while a full cover means only that a match is possible. Paths are worked out on
 * demand and kept, each built on its parent's, so later climbs stop at the first known one.
 */
#include "match/ancestor_filter.h"

#include <variant>

#include "base/ascii_case.h"

namespace parvane {

bool AncestorFilter::Names::covers(const Names& required) const {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if ((words_[i] & required.words_[i]) != required.words_[i]) return false;
  }
  return true;
}

AncestorFilter::AncestorFilter(const Document& document)
    : document_(&document), pathSlots_(document.nodeCount(), kUnknown) {
  paths_.reserve(document.elements().size());
  pending_.reserve(64);
}

AncestorFilter::Names AncestorFilter::requiredOfAncestors(const selectors::Selector& selector) {
  Names required;
  bool pastSubject = false;
  for (const selectors::Component& component : selector.components) {
    if (const auto* combinator = std::get_if<selectors::CombinatorComponent>(&component)) {
      // Names beyond a sibling combinator belong to a sibling, not to an ancestor, so asking for
      // them would turn down real matches. In ".x + .b p", read from p, .b is required and .x is
      // not.
      if (combinator->combinator == selectors::Combinator::NextSibling ||
          combinator->combinator == selectors::Combinator::SubsequentSibling) {
        break;
      }
      pastSubject = true;
    } else if (!pastSubject) {
      continue;
    } else if (const auto* id = std::get_if<selectors::IdSelector>(&component)) {
      required.add(NameKind::Id, id->name);
    } else if (const auto* name = std::get_if<selectors::ClassSelector>(&component)) {
      required.add(NameKind::Class, name->name);
    } else if (const auto* type = std::get_if<selectors::LocalNameSelector>(&component)) {
      // Both atoms lowercase to the same text; a null one means no element carries it.
      required.add(NameKind::LocalName, (type->lowerName ? type->lowerName : type->name).view());
    }
  }
  return required;
}

// Climbs to the nearest ancestor whose path is known, then files the paths on the way back down.
std::uint32_t AncestorFilter::workOutPath(NodeId node) {
  pending_.clear();
  NodeId current = node;
  while (current != kNoNode && pathSlots_[current] == kUnknown) {
    const Node& record = document_->node(current);
    const ElementNodeData* data = record.asElement();
    // A node that is not an element keeps kUnknown in its slot, so the loop condition alone would
    // not stop here.
    if (!data) break;
    pending_.push_back(Pending{current, &data->element});
    current = record.parent;
  }
  if (pending_.empty()) return kNoPath;
  // The climb ends at a known path, or above the elements.
  Names path;
  // Slots hold the place plus one: slot 1 means paths_[0]. With no known path above, the set
  // starts empty.
  if (current != kNoNode && pathSlots_[current] != kUnknown) path = paths_[pathSlots_[current] - 1];
  // Runs from the topmost pending element down, so each stored copy holds the element's own names
  // and those of its ancestors.
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
    const ElementData& data = *it->element;
    path.add(NameKind::LocalName, data.name.local.view());
    if (const std::string_view* id = data.attribute(atoms::id)) path.add(NameKind::Id, *id);
    std::string_view classes = data.classAttributeValue();
    for (std::size_t start = 0; start < classes.size();) {
      while (start < classes.size() && isAsciiWhitespace(classes[start])) ++start;
      std::size_t end = start;
      while (end < classes.size() && !isAsciiWhitespace(classes[end])) ++end;
      if (end > start) path.add(NameKind::Class, classes.substr(start, end - start));
      start = end;
    }
    pathSlots_[it->id] = addPath(path);
  }
  // The node was the first one pushed, so it is filed last and its slot is known by now.
  return pathSlots_[node] - 1;
}

}  // namespace parvane
