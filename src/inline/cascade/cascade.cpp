/*
 * Settles each declaration of a rule against the element's current one of the same name, skipping
 * those flagged as excluded. Ties go to whichever is applied last, so rules must be applied in
 * source order.
 */
#include "inline/cascade/cascade.h"

#include <algorithm>

namespace parvane {

void applyDeclarations(StyleMap& styles, NodeId element, std::uint32_t specificity,
                       std::uint32_t firstSourceOrder,
                       std::span<const css::Declaration> declarations,
                       std::span<const unsigned char> excluded) {
  // A rule left with no declaration to give adds no style attribute.
  if (!excluded.empty() &&
      std::all_of(excluded.begin(), excluded.end(), [](unsigned char out) { return out != 0; })) {
    return;
  }
  ElementStyles elementStyles = styles.entryFor(element, declarations.size());
  std::uint32_t sourceOrder = firstSourceOrder;
  for (std::size_t i = 0; i < declarations.size(); ++i) {
    const css::Declaration& declaration = declarations[i];
    if (!excluded.empty() && excluded[i]) {
      // A skipped declaration still uses up its number: with a first order of 5 and the second of
      // three excluded, the others get 5 and 7.
      ++sourceOrder;
      continue;
    }
    // The item points at the declaration, which must therefore outlive its use in the style map.
    StyleItem candidate{&declaration, specificity, sourceOrder++};
    StyleItem* current = elementStyles.findOrAdd(candidate);
    if (!current) continue;
    const bool newImportant = css::isImportant(declaration.value);
    const bool oldImportant = css::isImportant(current->value());
    if (newImportant != oldImportant) {
      if (!newImportant) continue;
    } else if (current->specificity > specificity) {
      continue;
    }
    *current = candidate;
  }
}

}  // namespace parvane
