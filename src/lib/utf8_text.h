#pragma once

#include <string>
#include <string_view>

namespace parvane {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, one replacement per maximal
// subpart of a sequence, as the Unicode Standard recommends and the WHATWG decoder does.
std::string utf8Lossy(std::string bytes);

}  // namespace parvane
