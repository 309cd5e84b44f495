#pragma once

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inline/custom_properties/custom_properties_scope.h"
#include "inline/emit/style_attribute.h"

namespace parvane {

// Resolves var() in the declarations written into style attributes, element by element in
// document order, and leaves the custom property declarations themselves out. A declaration
// whose reference resolves to nothing, with no fallback, is invalid at computed-value time; a
// browser then treats the property as unset, so it is left out, and so are the stylesheet's
// normal declarations of that property that it won over.
class CustomPropertySubstitution final : public OwnDeclarationRewrite {
 public:
  // Makes `element`, a child of `parent`, the current element: declares its custom properties
  // from the computed declarations and from its style attribute, resolves them, and rewrites
  // `computed`, leaving out what it drops. An attribute that does not parse still declares the
  // custom properties that do, as a browser does, but is not rewritten. True when the attribute
  // parsed and has declarations to rewrite; it is then to be merged through rewrite().
  bool enterElement(NodeId element, NodeId parent, std::span<CascadedDeclaration>& computed,
                    const std::string_view* styleAttribute);

  std::optional<std::string_view> rewrite(std::string_view name, std::string_view value) override;

 private:
  // `value` with its references substituted, in storage that lasts until the next element.
  std::optional<std::string_view> substituted(std::string_view value);
  void rewriteComputed(std::span<CascadedDeclaration>& computed);

  CustomPropertyScope scope_;
  // Substituted values of the current element; a deque, so that views into earlier strings
  // survive adding more, and reused from element to element.
  std::deque<std::string> values_;
  std::size_t valuesUsed_ = 0;
  // Lower-cased names of the attribute's declarations that are invalid at computed-value time,
  // sorted.
  std::vector<std::string> invalidOwnNames_;
};

}  // namespace parvane
