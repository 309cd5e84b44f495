/*
 * Merges one rule's declarations into an element's styles, keeping one winner per property name.
 * Importance decides first, then specificity, and a tie goes to the newcomer. Source order is
 * stored but not compared, so calls must come in source order.
 */
#include "inline/cascade.h"

namespace parvane {

void applyDeclarations(StyleMap& styles, NodeId element, std::uint32_t specificity,
                       std::uint64_t firstSourceOrder,
                       std::span<const css::Declaration> declarations) {
  ElementStyles elementStyles = styles.entryFor(element, declarations.size());
  std::uint64_t sourceOrder = firstSourceOrder;
  for (std::size_t index = 0; index < declarations.size(); ++index) {
    const css::Declaration& declaration = declarations[index];
    std::string_view name = declaration.name;
    StyleEntry* current = elementStyles.find(name);
    // The number advances even if the candidate loses, and the entry also keeps the span of
    // declarations before it.
    StyleEntry candidate{specificity, declaration.value, sourceOrder++, declarations.first(index)};
    if (!current) {
      elementStyles.add(name, candidate);
      continue;
    }
    const bool newImportant = css::isImportant(declaration.value);
    const bool oldImportant = css::isImportant(current->value);
    if (newImportant != oldImportant) {
      if (!newImportant) continue;
    } else if (current->specificity > specificity) {
      continue;
    }
    *current = candidate;
  }
}

}  // namespace parvane
