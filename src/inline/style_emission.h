#pragma once

#include <string>
#include <vector>

#include "html/serializer.h"
#include "inline/result.h"
#include "inline/style_attribute.h"
#include "inline/style_map.h"

namespace parvane {

struct StyleEmissionOptions {
  const std::string* keptAtRules = nullptr;  // at-rule text to open every head with, if any
  bool keepStyleTags = false;
  bool keepLinkTags = false;
  bool minifyCss = false;
  bool keepInvalidStyleAttributes = false;
  bool keepFallbacks = false;
};

// What the inliner changes while a document is written: each element's computed declarations
// go into its style attribute, style elements and stylesheet links are left out unless kept, and
// the kept at-rules open the head.
class StyleEmission final : public SerializerHooks {
 public:
  StyleEmission(StyleMap styles, const StyleEmissionOptions& options)
      : styles_(std::move(styles)), options_(options) {}

  bool leavesOut(const ElementData& element) override;
  bool writeAttributes(std::string& out, NodeId id, const ElementNodeData& element) override;
  void afterHeadStartTag(std::string& out) override;

  // Why the walk stopped, once writeAttributes returned false.
  Result<void> takeError() { return std::move(error_); }

 private:
  StyleMap styles_;
  const StyleEmissionOptions& options_;
  Result<void> error_;
  StyleMergeScratch mergeScratch_;
};

// Writes the document with its computed styles.
Result<void> serializeWithStyles(const Document& document, StyleMap styles,
                                 const StyleEmissionOptions& options, std::string& out);

}  // namespace parvane
