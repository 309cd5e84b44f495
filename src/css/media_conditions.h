#pragma once

#include <string_view>

namespace parvane::css {

// What can be told of media query lists from their text alone, for a mail read on a screen: the
// media types "all" and "screen" are one, and of the media features only the widths bounded in
// pixels (min-/max-width, min-/max-device-width) are compared by value; any other feature only
// matches itself as written, and a query with "not" or an unknown form only an identical query.

// Whether every screen matches the list ("", "all", "screen", "only screen", "print, screen").
bool matchesEveryScreen(std::string_view mediaList);

// Whether every screen that matches list `a` certainly matches list `b` as well:
// "(max-width: 480px)" implies "only screen and (max-width: 600px)", but not the reverse.
bool mediaListImplies(std::string_view a, std::string_view b);

}  // namespace parvane::css
