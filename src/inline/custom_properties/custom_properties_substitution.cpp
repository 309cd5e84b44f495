/*
 * Substitutes var() references in the declarations of one element at a time and drops those that
 * cannot be resolved. enterElement() feeds the custom properties of the stylesheet and the style
 * attribute into the scope, has them resolved, then filters and rewrites the computed declarations
 * in place. When it returns true, the merge passes the attribute's declarations through rewrite()
 * before the next element enters. Both paths take their result strings from values_, whose slots
 * are reused from element to element.
 */
#include "inline/custom_properties/custom_properties_substitution.h"

#include <algorithm>

#include "base/ascii_case.h"
#include "css/declarations.h"

namespace parvane {
namespace {

bool isCustomProperty(std::string_view name) {
  return name.starts_with("--");
}

void assignLowerCase(std::string& out, std::string_view text) {
  out.assign(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
}

CustomPropertyScope::Origin originOf(std::string_view value, bool fromAttribute) {
  using Origin = CustomPropertyScope::Origin;
  if (css::isImportant(value)) {
    return fromAttribute ? Origin::ImportantAttribute : Origin::ImportantStylesheet;
  }
  return fromAttribute ? Origin::Attribute : Origin::Stylesheet;
}

}  // namespace

bool CustomPropertySubstitution::enterElement(NodeId element, NodeId parent,
                                              std::span<CascadedDeclaration>& computed,
                                              const std::string_view* styleAttribute) {
  scope_.enter(element, parent);
  // Hands the slots of values_ back, so views given out for the previous element must no longer be
  // read.
  valuesUsed_ = 0;
  invalidOwnNames_.clear();
  for (const CascadedDeclaration& item : computed) {
    if (isCustomProperty(item.name)) {
      scope_.declare(item.name, item.value, originOf(item.value, false));
    }
  }

  bool rewritable = false;
  if (styleAttribute) {
    // The names of the attribute's custom properties are kept by the scope, their values view
    // the attribute, which outlives the element's time in scope.
    bool parsed = true;
    css::DeclarationParser parser = css::parseDeclarations(*styleAttribute);
    while (std::optional<css::DeclarationItem> item = parser.next()) {
      const css::Declaration* declaration = std::get_if<css::Declaration>(&*item);
      if (!declaration) {
        // A declaration dropped for its value is written back as it is; anything else that
        // does not parse leaves the attribute unparsed.
        if (std::get<css::DeclarationError>(*item).kind !=
            css::DeclarationError::Kind::InvalidValue) {
          parsed = false;
        }
        continue;
      }
      if (isCustomProperty(declaration->name)) {
        scope_.declare(declaration->name, declaration->value, originOf(declaration->value, true));
        // A custom property alone is enough: "--a: 1" holds no reference, yet rewrite() has to
        // take it out.
        rewritable = true;
      } else if (containsVarReference(declaration->value)) {
        rewritable = true;
      }
    }
    rewritable = rewritable && parsed;
  }
  // Both sources have to be declared by now, since an attribute declaration can replace a
  // stylesheet one and the substitutions below read the resolved values.
  scope_.resolveOwn();

  if (rewritable) {
    // The attribute's declarations that will turn out invalid are found now, before the
    // computed ones they override are written.
    css::DeclarationParser parser = css::parseDeclarations(*styleAttribute);
    while (std::optional<css::DeclarationItem> item = parser.next()) {
      const css::Declaration* declaration = std::get_if<css::Declaration>(&*item);
      if (!declaration || isCustomProperty(declaration->name) ||
          !containsVarReference(declaration->value)) {
        continue;
      }
      if (!substituted(declaration->value)) {
        assignLowerCase(invalidOwnNames_.emplace_back(), declaration->name);
      }
    }
    // Sorted, so that each computed declaration is looked up by halving rather than a scan.
    std::ranges::sort(invalidOwnNames_);
    // The pass above only had to learn which substitutions fail; its texts are released before
    // rewriteComputed() stores views that have to last.
    valuesUsed_ = 0;
  }
  rewriteComputed(computed);
  return rewritable;
}

void CustomPropertySubstitution::rewriteComputed(std::span<CascadedDeclaration>& computed) {
  std::string lowerName;
  auto kept = std::remove_if(computed.begin(), computed.end(), [&](CascadedDeclaration& item) {
    if (isCustomProperty(item.name)) return true;
    // The merge sees a dropped attribute declaration as absent and would write the stylesheet's
    // value in its place, so the normal computed one goes too: "Color: var(--none)", with no
    // --none in scope and no fallback, removes a computed "color: red".
    if (!invalidOwnNames_.empty() && !css::isImportant(item.value)) {
      assignLowerCase(lowerName, item.name);
      if (std::ranges::binary_search(invalidOwnNames_, lowerName)) return true;
    }
    if (!containsVarReference(item.value)) return false;
    std::optional<std::string_view> value = substituted(item.value);
    if (!value) return true;
    item.value = *value;
    return false;
  });
  computed = computed.first(static_cast<std::size_t>(kept - computed.begin()));
}

std::optional<std::string_view> CustomPropertySubstitution::rewrite(std::string_view name,
                                                                    std::string_view value) {
  // An empty result makes the merge skip the declaration.
  if (isCustomProperty(name)) return std::nullopt;
  if (!containsVarReference(value)) return value;
  return substituted(value);
}

std::optional<std::string_view> CustomPropertySubstitution::substituted(std::string_view value) {
  if (valuesUsed_ == values_.size()) values_.emplace_back();
  std::string& out = values_[valuesUsed_++];
  // A reused slot still holds an earlier text. A failed substitution keeps its slot taken until
  // valuesUsed_ is reset.
  out.clear();
  if (!substituteVarReferences(value, scope_, out)) return std::nullopt;
  return std::string_view(out);
}

}  // namespace parvane
