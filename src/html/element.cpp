/*
 * Narrows a node id to an element view, with nullopt for other nodes.
 */
#include "html/element.h"

namespace parvane {

std::optional<ElementView> Document::asElement(NodeId id) const {
  if (const ElementNodeData* element = node(id).asElement()) {
    return ElementView(*this, id, element->element);
  }
  return std::nullopt;
}

}  // namespace parvane
