#pragma once

#include <string_view>

namespace parvane::selectors {

// Whether an element's language falls under the range of :lang(range), as Chromium decides: the
// language must be well formed (a subtag of 1 to 8 letters, then any number of "-" and a subtag of
// 1 to 8 letters and digits), and equal the range or start with it followed by "-", ASCII
// case-insensitively. So "en" takes "en-US" but not "english" or "en-", and "de-DE" takes
// "de-DE-1996" but not "de-Latn-DE".
bool languageMatchesRange(std::string_view language, std::string_view range);

}  // namespace parvane::selectors
