#include "inline/cascade/cascade.h"

namespace parvane {

void applyDeclarations(StyleMap& styles, NodeId element, std::uint32_t specificity,
                       std::uint32_t firstSourceOrder,
                       std::span<const css::Declaration> declarations) {
  ElementStyles elementStyles = styles.entryFor(element, declarations.size());
  std::uint32_t sourceOrder = firstSourceOrder;
  for (const css::Declaration& declaration : declarations) {
    StyleItem* current = elementStyles.find(declaration.name);
    StyleItem candidate{&declaration, specificity, sourceOrder++};
    if (!current) {
      elementStyles.add(candidate);
      continue;
    }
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
