#pragma once

#include <string>
#include <string_view>

namespace parvane::css {

// The style sheet text `css` as it applies under the media query list `mediaList` (a <style>
// or <link> element's media attribute): each run of its top-level style rules is written inside
// "@media mediaList { ... }", and its at-rules stand as they are between the runs, so that the
// text stays one level deep.
std::string mediaScopedText(std::string_view css, std::string_view mediaList);

}  // namespace parvane::css
