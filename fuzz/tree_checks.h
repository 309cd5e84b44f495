#pragma once

#include <cstdlib>
#include <vector>

#include "html/dom/document.h"

namespace parvane::fuzzing {

// Aborts unless every node reachable from the Document node is linked both ways to its parent and
// siblings and is reached once: a broken link is a fault the serializer might never show.
inline void checkTreeLinks(const Document& document) {
  std::vector<bool> seen(document.nodeCount(), false);
  std::vector<NodeId> pending{kDocumentNode};
  while (!pending.empty()) {
    NodeId parent = pending.back();
    pending.pop_back();
    NodeId previous = kNoNode;
    for (NodeId child : document.children(parent)) {
      const Node& node = document.node(child);
      if (seen[child] || node.parent != parent || node.previousSibling != previous) std::abort();
      seen[child] = true;
      previous = child;
      pending.push_back(child);
    }
    if (document.node(parent).lastChild() != previous) std::abort();
  }
}

}  // namespace parvane::fuzzing
