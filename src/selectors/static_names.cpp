/*
 * Walks a selector list recursively and answers true only when each type and attribute name found
 * on the way is a static atom. The list overload takes one selector at a time, the selector
 * overload visits its components with ComponentNames, and that visitor calls back into the two
 * overloads for selectors nested in nth filters, logical pseudo-classes and :has().
 */
#include "selectors/static_names.h"

#include <algorithm>
#include <variant>

namespace parvane::selectors {
namespace {

bool isStatic(Atom atom) {
  // The null test comes first because a null atom marks a name the table lacks.
  return atom && findStaticAtom(atom.view()) == atom;
}

bool namesAreStatic(const Selector& selector);

struct ComponentNames {
  bool operator()(const LocalNameSelector& type) const {
    return isStatic(type.name) && isStatic(type.lowerName);
  }
  bool operator()(const AttributeSelector& attribute) const {
    return isStatic(attribute.name) && isStatic(attribute.lowerName);
  }
  // Without an `of` filter the list is empty, and all_of over nothing gives true.
  bool operator()(const NthSelector& nth) const { return namesAreStatic(nth.of); }
  bool operator()(const LogicalSelector& logical) const {
    return namesAreStatic(logical.arguments);
  }
  bool operator()(const HasSelector& has) const {
    return std::ranges::all_of(has.arguments, [](const RelativeSelector& relative) {
      return namesAreStatic(relative.selector);
    });
  }
  // The other components name nothing, or only a namespace, which is always static.
  template <class Other>
  bool operator()(const Other&) const {
    return true;
  }
};

bool namesAreStatic(const Selector& selector) {
  return std::ranges::all_of(selector.components, [](const Component& component) {
    return std::visit(ComponentNames{}, component);
  });
}

}  // namespace

bool namesAreStatic(const SelectorList& list) {
  return std::ranges::all_of(list,
                             [](const Selector& selector) { return namesAreStatic(selector); });
}

}  // namespace parvane::selectors
