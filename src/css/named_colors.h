#pragma once

#include <string_view>

namespace parvane {

// Whether `name` is one of the named colours of CSS Color, ASCII case-insensitively. These are
// the names the legacy colour parser of HTML attributes such as bgcolor reads as well.
bool isNamedColor(std::string_view name);

}  // namespace parvane
