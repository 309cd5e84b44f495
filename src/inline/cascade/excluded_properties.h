#pragma once

#include <span>
#include <string>
#include <vector>

#include "css/declarations.h"

namespace parvane {

// For each of `declarations`, 1 when its property is one of `names`, which the caller keeps out
// of the style attributes, else 0. Property names match ASCII case-insensitively, custom
// property names ("--x") only as written.
std::vector<unsigned char> excludedDeclarations(std::span<const css::Declaration> declarations,
                                                std::span<const std::string> names);

}  // namespace parvane
