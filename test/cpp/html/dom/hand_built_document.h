/*
 * Builds a tree from the top down: each call pushes a node, appends it as the last child of the
 * given parent and returns its id for use as a later parent. All nodes and names go into the one
 * Document held here, which document() hands out by reference.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "html/dom/document.h"

namespace parvane::testing {

// Builds documents through the arena API, for tests that must not depend on the HTML parser.
class HandBuiltDocument {
 public:
  struct Attr {
    std::string name;
    std::string value;
    Atom ns = ns::none;
  };

  HandBuiltDocument() : document_(Document::withCapacity(16)) {}

  NodeId element(NodeId parent, std::string_view local, std::vector<Attr> attributes = {},
                 Atom elementNs = ns::html) {
    std::vector<ElementAttribute> list;
    for (Attr& attribute : attributes) {
      std::string_view name = attribute.name;
      Atom prefix;
      // A prefix is split off only for an attribute with a namespace: xlink:href becomes prefix
      // xlink and local name href. Without a namespace the colon stays in the local name.
      if (auto colon = name.find(':');
          colon != std::string_view::npos && attribute.ns != ns::none) {
        prefix = document_.atoms().intern(name.substr(0, colon));
        name = name.substr(colon + 1);
      }
      list.push_back(
          {QualifiedName{attribute.ns, document_.atoms().intern(name), prefix}, attribute.value});
    }
    QualifiedName qualified{elementNs, document_.atoms().intern(local), Atom()};
    NodeId id = document_.pushElement(qualified, list);
    document_.recordElement(id);
    // kNoNode leaves the element outside the tree.
    if (parent != kNoNode) document_.append(parent, id);
    return id;
  }

  NodeId text(NodeId parent, std::string_view text) {
    NodeId id = document_.pushText(text);
    document_.append(parent, id);
    return id;
  }

  NodeId comment(NodeId parent, std::string_view text) {
    NodeId id = document_.pushComment(text);
    document_.append(parent, id);
    return id;
  }

  Document& document() { return document_; }

 private:
  Document document_;
};

}  // namespace parvane::testing
