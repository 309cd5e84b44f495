#pragma once

#include <cstddef>
#include <string_view>

namespace parvane::binding {

// Texts up to this many UTF-16 units cross between JavaScript and the add-on through a UTF-16
// copy that the code here transcodes, which is faster than V8's own UTF-8 reading and writing.
// Larger ones are left to V8, which needs no copy beside the string: for them the copy would cost
// more memory than the transcoding saves time.
inline constexpr std::size_t kTranscodedUnits = std::size_t{1} << 20;

// The calling thread's buffer for such a copy, with room for `units` units, kept from one call to
// the next: what it holds is good until the next request for it.
char16_t* threadUtf16Room(std::size_t units);

// Writes the UTF-16 form of `text`, which must be valid UTF-8, to `out`, which holds at least
// text.size() units (no character takes more UTF-16 units than UTF-8 bytes); returns the number
// of units written. A sequence cut short by the end of the text becomes U+FFFD.
std::size_t utf8ToUtf16(std::string_view text, char16_t* out);

// Writes the UTF-8 form of `units`, a JavaScript string's UTF-16 code units, to `out`, which holds
// at least 3 * units.size() bytes; returns the number of bytes written. A lone surrogate becomes
// U+FFFD, as V8's own UTF-8 writing makes it.
std::size_t utf16ToUtf8(std::u16string_view units, char* out);

}  // namespace parvane::binding
