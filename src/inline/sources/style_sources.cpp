/*
 * Gathers a document's CSS sources and opted-out elements from the events of its parsing.
 * elementCreated() appends sources in creation order, and elementCopied() only carries an opt-out
 * over to the copy. treeFinished() must come last: when creation order may differ from tree order,
 * it rebuilds the list by walking the tree. Until then the list may hold elements that are not
 * part of the document.
 */
#include "inline/sources/style_sources.h"

#include <algorithm>

namespace parvane {
namespace {

bool isOptOut(const QualifiedName& name, std::span<const ElementAttribute> attributes) {
  for (const ElementAttribute& attribute : attributes) {
    if (attribute.name.local != atoms::data_parvane) continue;
    if (attribute.value == "ignore") return true;
    // "embed" settles the answer at once, and on anything but an HTML style element it opts out
    // nothing. Other values are passed over.
    if (attribute.value == "embed") return name.ns == ns::html && name.local == atoms::style;
  }
  return false;
}

// The two attributes may come in either order, so each is remembered until both are seen.
bool isStylesheetLink(std::span<const ElementAttribute> attributes) {
  bool stylesheet = false;
  bool href = false;
  for (const ElementAttribute& attribute : attributes) {
    if (attribute.name.local == atoms::rel && attribute.value == "stylesheet") stylesheet = true;
    if (attribute.name.local == atoms::href && !attribute.value.empty()) href = true;
    if (stylesheet && href) return true;
  }
  return false;
}

}  // namespace

void StyleSources::elementCreated(const Document& document, NodeId element) {
  // The class attribute, held apart from the list, is none of the attributes looked at here.
  const ElementData& data = document.node(element).asElement()->element;
  // Tested ahead of the namespace, so elements outside HTML can be opted out too; an opted-out
  // style or link never becomes a source.
  if (isOptOut(data.name, data.attributes)) return optOut(element);
  if (data.name.ns != ns::html) return;
  if (data.name.local == atoms::template_) {
    // Styles inside the template will be listed like others as they are created; the flag makes
    // treeFinished() drop them.
    reordered_ = true;
  } else if (data.name.local == atoms::style) {
    sources_.push_back({StyleSource::Kind::StyleElement, element});
  } else if (data.name.local == atoms::link && isStylesheetLink(data.attributes)) {
    sources_.push_back({StyleSource::Kind::StylesheetLink, element});
  }
}

void StyleSources::elementCopied(const Document&, NodeId original, NodeId copy) {
  if (optedOut(original)) optOut(copy);
}

void StyleSources::treeFinished(const Document& document) {
  if (!reordered_ || sources_.empty()) return;
  // The sources were listed as made, so by ascending id; a walk of the tree, passing over the
  // templates' contents, finds those still in the document in the order it holds them.
  auto byElement = [](const StyleSource& source, NodeId element) {
    return source.element < element;
  };
  std::vector<StyleSource> inTreeOrder;
  inTreeOrder.reserve(sources_.size());
  // Follows the node links rather than recursing, so deep nesting costs no stack.
  NodeId id = document.node(kDocumentNode).firstChild();
  while (id != kNoNode) {
    const Node& node = document.node(id);
    bool descend = true;
    if (const ElementNodeData* element = node.asElement()) {
      const QualifiedName& name = element->element.name;
      if (name.ns == ns::html && name.local == atoms::template_) {
        descend = false;
      } else if (name.ns == ns::html && (name.local == atoms::style || name.local == atoms::link)) {
        // The exact id is checked because a style or link met here may be no source, such as a
        // link without href.
        auto found = std::lower_bound(sources_.begin(), sources_.end(), id, byElement);
        if (found != sources_.end() && found->element == id) inTreeOrder.push_back(*found);
      }
    }
    if (descend && node.firstChild() != kNoNode) {
      id = node.firstChild();
      continue;
    }
    while (id != kNoNode && document.node(id).nextSibling == kNoNode) id = document.node(id).parent;
    // With no child to enter, the walk climbs to the nearest node that has a next sibling: after
    // the last child of a paragraph comes whatever follows the paragraph. Climbing past the root
    // leaves kNoNode, which ends the loop.
    if (id != kNoNode) id = document.node(id).nextSibling;
  }
  // Sources the walk never reached, in templates or detached from the tree, are dropped here.
  sources_ = std::move(inTreeOrder);
}

void StyleSources::optOut(NodeId element) {
  // Opting out element 7 first grows the vector to 8 entries, the new ones zero; opting out
  // element 3 later only sets its byte.
  if (element >= optedOut_.size()) optedOut_.resize(element + 1);
  optedOut_[element] = 1;
}

}  // namespace parvane
