#pragma once

#include <string_view>

#include "base/atoms.h"

namespace parvane {

// The camel-case SVG element name for a lowercased tag name, or the name itself.
std::string_view adjustSvgTagName(std::string_view name);
// The camel-case SVG attribute name for a lowercased attribute name, or the name itself.
std::string_view adjustSvgAttributeName(std::string_view name);

// "Adjust foreign attributes": xlink:*, xml:* and xmlns attributes get a namespace and a prefix.
struct ForeignAttributeName {
  Atom prefix;
  std::string_view local;
  Atom ns;
};
// Whether `name` is one of the adjusted foreign attributes; fills `out` when it is.
bool adjustForeignAttributeName(std::string_view name, ForeignAttributeName& out);

}  // namespace parvane
