#pragma once

#include <string>
#include <vector>

#include "html/document.h"
#include "lib/result.h"
#include "lib/style_map.h"

namespace parvane {

struct SerializerOptions {
  const std::string* keptAtRules = nullptr;  // at-rule text to open every head with, if any
  bool keepStyleTags = false;
  bool keepLinkTags = false;
  bool minifyCss = false;
  bool fragmentMode = false;
};

// One open element of the walk.
struct ElemInfo {
  Atom htmlLocalName;             // null outside the HTML namespace
  bool suppressChildren = false;  // void elements and everything below them write no tags
};

// The state of one serialization walk.
class HtmlSerializer {
 public:
  HtmlSerializer(std::string& writer, StyleMap styles) : writer(writer), styles(std::move(styles)) {
    elementStack.reserve(8);
    elementStack.push_back(ElemInfo{});
  }

  std::string& writer;
  std::vector<ElemInfo> elementStack;
  StyleMap styles;
  // Scratch buffers of the style attribute merge, reused from element to element.
  std::vector<std::string> declarationBuffers;
};

// Writes `root` and everything below it. The walk keeps its own stack, so document depth is
// bounded by memory, not by the call stack.
Result<void> serialize(const Document& document, NodeId root, const SerializerOptions& options,
                       HtmlSerializer& state);

}  // namespace parvane
