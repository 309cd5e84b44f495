#pragma once

#include <limits>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "html/serializer.h"
#include "inline/cascade/pseudo_elements.h"
#include "inline/cascade/style_map.h"
#include "inline/custom_properties/custom_properties_substitution.h"
#include "inline/emit/style_attribute.h"
#include "inline/sources/rule_starts.h"
#include "inline/sources/style_sources.h"
#include "parvane/errors.h"

namespace parvane {

struct StyleEmissionOptions {
  const std::string* keptAtRules = nullptr;  // at-rule text to open every head with, if any
  // The length the output may reach, and the inputs' length its error names.
  std::size_t outputLimit = std::numeric_limits<std::size_t>::max();
  std::size_t inputBytes = 0;
  // Once a stop is requested, the writing ends with an error.
  std::stop_token stop;
  bool keepStyleTags = false;
  bool keepLinkTags = false;
  bool minifyCss = false;
  bool keepInvalidStyleAttributes = false;
  // What the parse learnt: here, the elements that data-parvane opts out of styling.
  const StyleSources* sources = nullptr;
  // Write before each declaration the earlier ones of its name in its rule, found here.
  const RuleStarts* fallbacks = nullptr;
  // Write width, height, bgcolor, align and valign attributes from the styles (mail_attributes.h).
  bool applyAttributes = false;
  // Resolve var() in the written declarations and leave custom properties out.
  bool resolveCssVariables = false;
  // Leave out the own declarations of a style attribute whose values a browser would reject.
  bool validateValues = false;
  // Write the important declarations merged into a style attribute with their !important, so
  // that they keep beating the kept rules' important declarations.
  bool keepImportant = false;
  // The call's stylesheets with their declarations' texts formatted for `minifyCss`.
  std::span<const FormattedSource> formattedSources;
  // XHTML or ASCII-only markup instead of plain HTML.
  OutputForm form;
  // With inlinePseudoElements: ::before and ::after to write as <span> elements, taken as they
  // are written.
  PseudoElementStyles* pseudoElements = nullptr;
};

// What the inliner changes while a document is written: each element's computed declarations
// go into its style attribute, style elements and stylesheet links are left out unless kept, and
// the kept at-rules open the head.
class StyleEmission final : public SerializerHooks {
 public:
  StyleEmission(const Document& document, StyleMap styles, const StyleEmissionOptions& options);

  bool leavesOut(const ElementData& element) override;
  bool writeAttributes(std::string& out, NodeId id, const ElementNodeData& element) override;
  void afterHeadStartTag(std::string& out) override;
  bool writesElementContent() const override { return options_.pseudoElements != nullptr; }
  void afterStartTag(std::string& out, NodeId id) override;
  void beforeEndTag(std::string& out, NodeId id) override;

  // Why the walk stopped, once writeAttributes returned false.
  Result<void> takeError() { return std::move(error_); }

 private:
  // Writes the style attribute, merged with the element's own when it has one; false on a
  // failed merge. `Declaration` is StyleItem or CascadedDeclaration.
  template <class Declaration>
  bool writeStyledAttributes(std::string& out, const ElementNodeData& data,
                             std::span<const Declaration> declarations, bool rewriteOwn);

  const Document& document_;
  StyleMap styles_;
  const StyleEmissionOptions& options_;
  Result<void> error_;
  // The element's declarations as they are written, reused from element to element.
  std::vector<CascadedDeclaration> declarations_;
  StyleMergeScratch mergeScratch_;
  DeclarationTexts texts_;
  std::optional<CustomPropertySubstitution> variables_;
  std::string styleValue_;
  std::size_t elementsWritten_ = 0;

  // Writes the element's ::before or ::after as a <span>, when its content is text.
  void writePseudoElement(std::string& out, NodeId id, css::GeneratedPseudo pseudo);
};

// Writes the document with its computed styles.
Result<void> serializeWithStyles(const Document& document, StyleMap styles,
                                 const StyleEmissionOptions& options, std::string& out);

}  // namespace parvane
