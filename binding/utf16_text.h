#pragma once

#include <cstddef>
#include <string_view>

namespace parvane::binding {

// Writes the UTF-16 form of `text`, which must be valid UTF-8, to `out`, which holds at least
// text.size() units (no character takes more UTF-16 units than UTF-8 bytes); returns the number
// of units written. A sequence cut short by the end of the text becomes U+FFFD.
std::size_t utf8ToUtf16(std::string_view text, char16_t* out);

}  // namespace parvane::binding
