#pragma once

#include <string_view>

namespace parvane::css {

// Whether declarations of two properties set some value in common, so that the cascade orders
// them against each other: the same property (ASCII case-insensitively; custom properties
// exactly), a shorthand and a longhand it sets or resets ("border-color", "border-top-color";
// "font", "font-kerning"), two shorthands sharing a longhand, or a logical and a physical
// property of one group ("margin-inline-start", "margin-left"), as the CSS definitions say.
// Of a name those do not define ("mso-line-height-rule"), a shorthand is told by its name: one
// that the other continues after a "-".
bool propertiesOverlap(std::string_view a, std::string_view b);

}  // namespace parvane::css
